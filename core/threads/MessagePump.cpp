#include "core/threads/MessagePump.h"

#include <atomic>

namespace {

std::atomic<MessagePump*> s_pump{nullptr};

// Without a wake-up on new input, the queue is looked at this often while the thread runs.
constexpr DWORD kPumpIntervalMs = 10;
// Dropping is cheap; after this many the thread gets another look before the queue does.
constexpr int kDropBatch = 10;

bool EndsWait(UINT message) {
  return message == kPumpNullMessage || message == kPumpCloseMessage || message == kPumpQuitMessage;
}

}  // namespace

void SetMessagePump(MessagePump* pump) { s_pump.store(pump); }

MessagePump* GetMessagePump() { return s_pump.load(); }

DWORD WaitThreadPumping(const ThreadHandle& thread, HWND window, DWORD /*reserved*/, BOOL discard) {
  if (!thread.IsValid()) return 0;
  MessagePump* pump = window ? GetMessagePump() : nullptr;
  for (;;) {
    if (thread.WaitFor(pump ? kPumpIntervalMs : INFINITE)) return thread.ExitCode().value_or(0);
    int dropped = 0;
    PumpMessage next;
    while (pump->Peek(window, next)) {
      if (EndsWait(next.message) && !discard) return kWaitAborted;
      pump->Remove(window);
      if (EndsWait(next.message)) continue;
      if (!discard) {
        pump->Dispatch(next);
      } else if (++dropped > kDropBatch) {
        break;
      }
    }
  }
}
