// Waiting for a worker thread on the UI thread without freezing a window: the wait hands the
// window's queued messages on while it waits. The queue belongs to the UI layer, which
// installs its MessagePump at start-up; until it does, the wait only waits for the thread.
//
// Thread: the pump is installed once, before any wait; WaitThreadPumping runs on the thread
// whose queue the pump serves (the UI thread) or, with no window, on any thread.
#pragma once

#include "core/threads/ThreadHandle.h"
#include "platform/base/WinTypes.h"

// One queued window message, as the pump shows it to the wait.
struct PumpMessage {
  HWND window = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// The window messages that end a wait (their Windows values).
inline constexpr UINT kPumpNullMessage = 0x0000;
inline constexpr UINT kPumpCloseMessage = 0x0010;
inline constexpr UINT kPumpQuitMessage = 0x0012;

// The calling thread's message queue, as the UI layer offers it to waits.
class MessagePump {
 public:
  virtual ~MessagePump() = default;
  // The next message queued for `window` or its children, left in the queue; false when none.
  virtual bool Peek(HWND window, PumpMessage& next) = 0;
  // Takes that next message of `window` out of the queue.
  virtual void Remove(HWND window) = 0;
  // Translates and dispatches a message taken out of the queue.
  virtual void Dispatch(const PumpMessage& message) = 0;
};

// Installs the pump (not owned; null removes it).
void SetMessagePump(MessagePump* pump);
MessagePump* GetMessagePump();

// What WaitThreadPumping returns when a closing message for the window cut the wait short.
inline constexpr DWORD kWaitAborted = static_cast<DWORD>(-1);

// Waits until the thread has ended and returns its exit code (0 for an invalid handle).
// With a window and an installed pump, the window's messages are dispatched meanwhile; a
// WM_NULL, WM_CLOSE or WM_QUIT for it ends the wait with kWaitAborted and stays queued, so
// that the caller can shut down. With `discard` every message is dropped instead and the
// wait goes on. `reserved` is ignored.
DWORD WaitThreadPumping(const ThreadHandle& thread, HWND window, DWORD reserved, BOOL discard);
