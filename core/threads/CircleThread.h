// A re-triggerable worker: Start runs the callback on a pass thread; a Start while a pass
// runs asks for one more pass, however often it is called. After its passes the thread
// lingers 100 ms for new work and then ends; the next Start makes a fresh thread. The first
// thread of an object does not linger.
//
// Thread: Start, Stop and SetArgument from any thread, also from inside the callback
// (Start there asks for one more pass; Stop there only forbids further passes). The callback
// runs on the pass thread without any lock of this class held; what it shares with the
// owner, the owner guards. The object must not be destroyed from its own callback, and a
// subclass whose callback reaches its members calls Stop in its own destructor.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "core/threads/ThreadHandle.h"
#include "platform/base/WinTypes.h"

class CPJCircleThread {
 public:
  using Callback = void (*)(void* userData, DWORD argument);

  CPJCircleThread(Callback callback, void* userData);
  // Stops (waiting for a running pass) before anything is torn down.
  virtual ~CPJCircleThread();
  CPJCircleThread(const CPJCircleThread&) = delete;
  CPJCircleThread& operator=(const CPJCircleThread&) = delete;

  // TRUE when a pass thread exists afterwards.
  BOOL Start();
  // Forbids further passes for good and waits until the pass thread has ended, dispatching
  // the messages of `window` meanwhile (see WaitThreadPumping). A closing message for the
  // window ends the wait early; the thread then ends on its own.
  void Stop(HWND window = nullptr, BOOL discard = FALSE);
  // The second argument of the callback; 0 until set.
  void SetArgument(DWORD argument) { m_argument = argument; }

 private:
  static DWORD CircleThreadEntry(CPJCircleThread* self);
  void Run();

  const Callback m_callback;
  void* const m_userData;
  std::atomic<DWORD> m_argument{0};
  std::atomic<bool> m_quit{false};      // set by Stop, never cleared
  std::atomic<bool> m_resignal{false};  // another pass is wanted

  std::mutex m_lock;
  std::condition_variable m_wake;
  // Guarded by m_lock:
  bool m_running = false;  // a pass thread exists and has not decided to end
  bool m_released = true;  // a semaphore of at most one count, released at first
  ThreadHandle m_thread;   // the current or last pass thread
};
