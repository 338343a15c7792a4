#include "platform/sys/NamedEvent.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>

namespace platform::sys {
namespace {

// Longest sleep before a cancellable wait looks at its flag again on its own.
constexpr DWORD kCancelCheckMs = 200;

// The word is in a shared mapping, so the futex calls are the process-shared kind.
void FutexWait(std::uint32_t* word, std::uint32_t expected, DWORD timeoutMs) {
  timespec timeout{static_cast<time_t>(timeoutMs / 1000), static_cast<long>(timeoutMs % 1000) * 1000000L};
  syscall(SYS_futex, word, FUTEX_WAIT, expected, &timeout, nullptr, 0);
}

void FutexWake(std::uint32_t* word, int count) { syscall(SYS_futex, word, FUTEX_WAKE, count, nullptr, nullptr, 0); }

}  // namespace

Result<NamedEvent> NamedEvent::Open(std::string_view win32Name) {
  Result<SharedMemory> memory = SharedMemory::Open(win32Name, sizeof(std::uint32_t));
  if (!memory) return Unexpected{memory.error()};
  return NamedEvent(std::move(*memory));
}

std::atomic_ref<std::uint32_t> NamedEvent::Word() const {
  return std::atomic_ref<std::uint32_t>(*static_cast<std::uint32_t*>(m_memory.Data()));
}

void NamedEvent::Set() {
  Word().store(1);
  FutexWake(static_cast<std::uint32_t*>(m_memory.Data()), 1);
}

void NamedEvent::WakeWaiters() { FutexWake(static_cast<std::uint32_t*>(m_memory.Data()), INT_MAX); }

EventWait NamedEvent::Wait(DWORD timeoutMs, const std::atomic<bool>* cancel) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto word = Word();
  for (;;) {
    if (cancel != nullptr && cancel->load()) return EventWait::Cancelled;
    std::uint32_t expected = 1;
    if (word.compare_exchange_strong(expected, 0)) return EventWait::Signalled;

    DWORD slice = INFINITE;
    if (timeoutMs != INFINITE) {
      const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
      if (spent >= static_cast<long long>(timeoutMs)) return EventWait::TimedOut;
      slice = timeoutMs - static_cast<DWORD>(spent);
    }
    // Without a cancel flag a long sleep is fine; the futex call needs a bound either way.
    slice = std::min<DWORD>(slice, cancel != nullptr ? kCancelCheckMs : 60000);
    FutexWait(static_cast<std::uint32_t*>(m_memory.Data()), 0, slice);
  }
}

}  // namespace platform::sys
