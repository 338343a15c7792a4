// The layer's side of windows' scroll bars: the room they take from the client area, hit
// testing, painting, and following the mouse while one is pressed. Only platform/ui
// includes this header. Thread: the UI thread only.
#pragma once

#include <QMargins>
#include <QPoint>

#include "platform/base/WinTypes.h"

namespace platform::ui::detail {

struct WndState;

// What the bars of a window with this style take from the inside of its frame.
QMargins ScrollBarInsets(DWORD style);
// HTVSCROLL, HTHSCROLL, or HTNOWHERE; window coordinates.
LRESULT ScrollBarHitTest(const WndState* state, QPoint windowPoint);
void PaintScrollBars(WndState* state);
// A press on a bar (hit HTVSCROLL or HTHSCROLL) at a screen point: the bar follows the mouse
// until the left button goes up.
void StartScrollTracking(HWND hwnd, LRESULT hit, QPoint screen);
bool ScrollTrackingActive();
void ScrollTrackMouse(QPoint screen, bool released);
// The window goes: its bars and any press on them go too.
void ForgetScrollBars(HWND hwnd);

}  // namespace platform::ui::detail
