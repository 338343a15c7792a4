// A connection to the sound server with its own event thread, for the source list, volume and
// record streams of this folder. Requests are made with the event loop locked (LoopLock) and
// waited for with Wait. Thread: any, one at a time per connection; the server's callbacks run
// on the connection's event thread.
#pragma once

#include <pulse/pulseaudio.h>

#include <memory>
#include <string>

#include "platform/base/Result.h"

namespace platform::av {

class PulseSourceContext {
 public:
  // Never starts a sound server of its own: without one running, the answer is an error.
  static Result<std::unique_ptr<PulseSourceContext>> Connect(const char* clientName);
  ~PulseSourceContext();
  PulseSourceContext(const PulseSourceContext&) = delete;
  PulseSourceContext& operator=(const PulseSourceContext&) = delete;

  pa_context* Context() { return m_context; }
  pa_threaded_mainloop* Loop() { return m_loop; }

  // Waits (with the loop locked) until the request has finished; false when it was cancelled
  // because the connection broke. Takes the request's reference.
  bool Wait(pa_operation* operation);
  // The server's text for the connection's last error.
  std::string LastError();

  class LoopLock {
   public:
    explicit LoopLock(PulseSourceContext& c) : m_loop(c.m_loop) { pa_threaded_mainloop_lock(m_loop); }
    ~LoopLock() { pa_threaded_mainloop_unlock(m_loop); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

   private:
    pa_threaded_mainloop* m_loop;
  };

 private:
  PulseSourceContext() = default;
  static void OnStateChange(pa_context* context, void* self);

  pa_threaded_mainloop* m_loop = nullptr;
  pa_context* m_context = nullptr;
};

// Wakes whoever waits on the connection's loop; the server's callbacks end with this.
void SignalLoop(pa_threaded_mainloop* loop);

// The result of a request that only succeeds or fails: OnPulseSuccess is its callback, with
// the outcome as user data.
struct PulseOutcome {
  bool success = false;
  PulseSourceContext* connection = nullptr;
};
void OnPulseSuccess(pa_context* context, int success, void* outcome);

}  // namespace platform::av
