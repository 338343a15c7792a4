// A started thread that others can wait for with a time limit, join, ask to stop or let go,
// the way the program's code uses thread handles. Copies share the one thread, so a waiter
// can keep its own copy while the owner starts the next thread. When the last copy goes
// away, a thread that is still held is asked to stop and joined.
//
// Thread: any; copies may be used on different threads at once.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string_view>
#include <thread>

#include "platform/base/WinTypes.h"

class ThreadHandle {
 public:
  // The body returns the thread's exit code and watches the token where it can take long.
  using Body = std::function<DWORD(std::stop_token)>;

  ThreadHandle() = default;
  // Starts a named thread (at most 15 characters). The handle is invalid when the system
  // gives no thread.
  static ThreadHandle Start(std::string_view name, Body body);

  bool IsValid() const { return m_shared != nullptr; }
  // True when the body has returned, waiting at most `milliseconds` (INFINITE: no limit).
  // An invalid handle counts as ended.
  bool WaitFor(DWORD milliseconds) const;
  // The body's result once it has returned.
  std::optional<DWORD> ExitCode() const;
  // The thread's id; a default id for an invalid handle.
  std::thread::id Id() const;
  void RequestStop() const;
  // Waits for the thread and reclaims it. Called on the thread itself it returns at once.
  void Join() const;
  // Lets the thread finish on its own; no copy waits for it any more when it goes away.
  void Detach() const;
  // Drops this copy; the handle becomes invalid.
  void Close() { m_shared.reset(); }

 private:
  struct Shared;
  std::shared_ptr<Shared> m_shared;
};
