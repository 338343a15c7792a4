// How messages reach windows on the UI thread. Only platform/ui includes this header.
#pragma once

#include "platform/ui/window/Wnd.h"

namespace platform::ui::detail {

// Calls the window procedure with the message as the current one (for CWnd::Default).
LRESULT SendToWindow(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendToWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// A message that came through the queue (posted, timer, input): offered to the application
// and the windows' PreTranslateMessage first, then dispatched; true when one of them took it.
bool DeliverQueued(const MSG& msg);

// The system default window procedure for a live window.
LRESULT SystemDefWindowProc(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform::ui::detail
