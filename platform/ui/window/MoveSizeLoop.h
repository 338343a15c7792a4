// Moving and sizing a window with the mouse by the layer's own loop. A window that asks for it
// hears WM_MOVING (lParam: the proposed RECT in screen coordinates) while it is dragged and
// WM_SIZING (wParam: the edge, lParam: the proposed RECT) while an edge or corner is, and may
// change the rectangle, e.g. to stay inside an area; the window manager's move would report
// nothing to change. Windows move whole while dragged: SPI_GETDRAGFULLWINDOWS answers TRUE,
// and SPI_SETDRAGFULLWINDOWS is accepted without changing anything.
// Thread: the UI thread.
#pragma once

#include "platform/base/WinTypes.h"

inline constexpr UINT WM_SIZING = 0x0214;
// WM_SIZING's wParam: the edge or corner being dragged.
inline constexpr WPARAM WMSZ_LEFT = 1;
inline constexpr WPARAM WMSZ_RIGHT = 2;
inline constexpr WPARAM WMSZ_TOP = 3;
inline constexpr WPARAM WMSZ_TOPLEFT = 4;
inline constexpr WPARAM WMSZ_TOPRIGHT = 5;
inline constexpr WPARAM WMSZ_BOTTOM = 6;
inline constexpr WPARAM WMSZ_BOTTOMLEFT = 7;
inline constexpr WPARAM WMSZ_BOTTOMRIGHT = 8;

inline constexpr UINT SPI_SETDRAGFULLWINDOWS = 0x0025;
inline constexpr UINT SPI_GETDRAGFULLWINDOWS = 0x0026;

namespace platform::ui {
// The window is moved and sized by the layer's loop from now on, also where a window manager
// could do it. FALSE when the window does not exist.
BOOL UseOwnMoveSizeLoop(HWND hwnd);
}  // namespace platform::ui
