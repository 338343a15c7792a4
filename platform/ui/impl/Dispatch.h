// How messages reach windows on the UI thread. Only platform/ui includes this header.
#pragma once

#include <cstdint>

#include "platform/ui/window/Wnd.h"

namespace platform::ui::detail {

// Calls the window procedure with the message as the current one (for CWnd::Default).
LRESULT SendToWindow(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendToWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// A message that came through the queue (posted, timer, input): offered to the application
// and the windows' PreTranslateMessage first, then dispatched; true when one of them took it.
bool DeliverQueued(const MSG& msg);

// While it lives, GetMessageTime gives `tick`: the time of the queued message or the input event
// being handled. Outside every such scope there is no message, and GetMessageTime gives now (a
// time left from the last message would be any age). UI thread only.
class MessageTimeScope {
 public:
  explicit MessageTimeScope(DWORD tick);
  ~MessageTimeScope();
  MessageTimeScope(const MessageTimeScope&) = delete;
  MessageTimeScope& operator=(const MessageTimeScope&) = delete;

 private:
  DWORD m_outer;
};
// A display server's event time (milliseconds of the same monotonic clock as GetTickCount, as
// X servers and Wayland compositors stamp their events) as a tick; now when the stamp cannot
// be one (none, from another clock, or older than an event can wait).
DWORD TickOfEventTime(std::uint64_t eventTime);
// PostMessage with the time the message stands for (an input event's, see TickOfEventTime).
BOOL PostMessageAt(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD tick);

// The system default window procedure for a live window.
LRESULT SystemDefWindowProc(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform::ui::detail
