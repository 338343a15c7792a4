// A named auto-reset event shared by the processes of this user: Set leaves it signalled until
// one wait takes the signal (and resets it); setting it again before then changes nothing. It
// starts not signalled and ends with its last holder, like the Windows object.
//
// Backed by one futex word in named shared memory, so a process that dies in any state leaves
// nothing locked. Thread: any; one object may be waited on and set from several threads.
#pragma once

#include <atomic>
#include <string_view>

#include "platform/base/Result.h"
#include "platform/base/WinTypes.h"
#include "platform/sys/SharedMemory.h"

namespace platform::sys {

enum class EventWait { Signalled, TimedOut, Cancelled };

class NamedEvent {
 public:
  static Result<NamedEvent> Open(std::string_view win32Name);

  void Set();
  // Waits until the event is signalled (taking the signal), timeoutMs pass (INFINITE allowed),
  // or `cancel` becomes true. A canceller sets its flag and then calls WakeWaiters; a wait
  // that misses that wake still notices the flag within a fraction of a second.
  EventWait Wait(DWORD timeoutMs, const std::atomic<bool>* cancel = nullptr);
  // Wakes every waiter without signalling; they look at their cancel flags and wait on.
  void WakeWaiters();

 private:
  explicit NamedEvent(SharedMemory memory) : m_memory(std::move(memory)) {}
  std::atomic_ref<std::uint32_t> Word() const;

  SharedMemory m_memory;
};

}  // namespace platform::sys
