// The pieces of window behaviour that the window files share. Only platform/ui includes
// this header. Thread: the UI thread only.
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <optional>
#include <vector>

#include "platform/ui/window/Wnd.h"
#include "platform/ui/impl/WndState.h"

namespace platform::ui::detail {

// ---- lifecycle (WndLifecycle.cpp) ----
bool CreateWindowFor(CWnd* window, CREATESTRUCT& cs);
void DestroyWindowOf(CWnd* window);
// Children of a window, top of the stacking order first.
std::vector<HWND> ChildrenOf(HWND hwnd);
HWND TopLevelOf(HWND hwnd);

// ---- attributes (WndAttributes.cpp) ----
// Applies a style change to the widget: visibility, layering, input transparency.
void StyleChanged(WndState* state, DWORD oldStyle, DWORD oldExStyle);
// The window procedure that SetWindowLongPtr(GWL_WNDPROC) hands back: the object's own.
LRESULT ObjectWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// ---- geometry (WndGeometry.cpp) ----
// The offscreen test platform: no window manager, no real mouse, no stacking of its own.
bool HeadlessPlatform();
// Raises the widget; top-level windows only where the window system stacks them.
void RaiseWidget(WndState* state);
QPoint WindowOriginOnScreen(const WndState* state);
QPoint ClientOriginOnScreen(const WndState* state);
// Places the widget where the window rectangle says.
void ApplyGeometryToWidget(WndState* state);
// Asks the window for its client area (WM_NCCALCSIZE) and moves children along with it.
void RecalcNonClient(WndState* state, bool calcValidRects);
bool SetWindowPosImpl(WndState* state, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
bool ShowWindowImpl(WndState* state, int cmd);
// Sizes a top-level window to its maximised place, keeping the rectangle to restore to; shows
// nothing.
void Maximize(WndState* state);
// The defaults the system fills in before WM_GETMINMAXINFO, then the window's answer.
MINMAXINFO QueryMinMaxInfo(WndState* state);
QRect WorkAreaFor(const WndState* state);

// ---- painting (WndPaint.cpp) ----
void ResizeSurface(WndState* state, QSize size);
// Gives a window whose surface is still shared (the blank of its size) a copy of its own,
// before drawing into it: the toolkit's own copy on the first write takes fresh heap memory,
// a page fault for every 4 KiB of a screen's worth.
void OwnSurface(WndState* state);
void InvalidateClientRegion(WndState* state, const QRegion& clientRegion, bool erase);
void InvalidateFrame(WndState* state);
// Runs WM_NCPAINT and WM_PAINT for what is pending. May destroy the window.
void RunPaintMessages(HWND hwnd);
// Shows a changed part of the surface (window coordinates) on screen.
void SurfaceChanged(WndState* state, const QRect& windowRect);
// A large top-level window shown or sized while a start makes pixels ahead: the toolkit's
// store is made at its size now and its memory faulted in beside the work before its paint.
void FaultInStoreAhead(WndState* state);
// Layered windows: recomputes which pixels take part in painting and input.
void UpdateVisibleMask(WndState* state, const QRect& windowRect);
// The shape that the window region and the layered pixels make; none for a plain window.
std::optional<QRegion> ShapeOf(const WndState* state);
// Gives the widget that shape.
void ApplyShape(WndState* state);
// A child was moved, sized or hidden: its layered top-level's key test looks at that place
// again (its old rectangle, parent client coordinates).
void ChildPlaceChanged(WndState* child, const QRect& oldRect);
// The colour key that the pixels of a window are tested against: its layered top-level's.
std::optional<QRgb> PresentedKey(const WndState* state);

// ---- focus and activation (WndFocus.cpp) ----
HWND SetFocusImpl(HWND hwnd);
HWND FocusWindow();
void ActivateImpl(HWND hwnd, UINT how);
HWND ActiveWindow();
// Called before a window goes: focus, activation, capture, tracking and timers let go of it.
void ForgetWindow(HWND hwnd);

// ---- input (Input*.cpp) ----
void ForgetWindowInput(HWND hwnd);
// The window moves or sizes itself with the mouse (caption and edge hit codes).
void StartSystemMoveOrSize(WndState* state, LRESULT hitTest);

// ---- timers (Timers.cpp) ----
void KillTimersOf(HWND hwnd);

// ---- the system's own frame for windows that do not draw theirs (SystemFrame.cpp) ----
QMargins SystemFrameInsets(DWORD style, DWORD exStyle, bool isChild);
LRESULT SystemHitTest(const WndState* state, QPoint windowPoint);
void PaintSystemFrame(WndState* state, bool active);

}  // namespace platform::ui::detail
