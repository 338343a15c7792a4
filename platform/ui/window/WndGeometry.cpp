// Window geometry: rectangles, coordinate mapping, moving, sizing, showing and stacking.
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <vector>

#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/impl/Dispatch.h"
#include "platform/ui/impl/VideoWindows.h"
#include "platform/ui/impl/WindowRegistry.h"
#include "platform/ui/impl/WndInternals.h"
#include "platform/ui/impl/WndWidget.h"

namespace platform::ui::detail {
namespace {

// SetWindowPos flag of the layer's own: the toolkit already moved the widget.
constexpr UINT kFromToolkit = 0x80000000u;

RECT ToRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

class GeometryGuard {
 public:
  explicit GeometryGuard(WndState* state) : m_state(state) { m_state->applyingGeometry = true; }
  ~GeometryGuard() { m_state->applyingGeometry = false; }

 private:
  WndState* m_state;
};

void SetTopmostFlag(WndState* state, bool topmost) {
  const bool was = (state->exStyle & WS_EX_TOPMOST) != 0;
  if (was == topmost) return;
  if (topmost) state->exStyle |= WS_EX_TOPMOST;
  else state->exStyle &= ~WS_EX_TOPMOST;
  if (!state->widget) return;
  // Changing a window flag makes the toolkit hide the window; show it again.
  const bool visible = state->widget->isVisible();
  GeometryGuard guard(state);
  state->widget->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
  ApplyGeometryToWidget(state);
  if (visible) state->widget->show();
}

void ApplyZOrder(WndState* state, HWND insertAfter) {
  auto& registry = WindowRegistry::Instance();
  QWidget* widget = state->widget;
  const bool topLevel = !state->IsChild();
  if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
    if (!topLevel) return;
    SetTopmostFlag(state, insertAfter == HWND_TOPMOST);
    registry.RaiseTopLevel(state->hwnd);
    RaiseWidget(state);
  } else if (insertAfter == HWND_TOP) {
    if (topLevel) registry.RaiseTopLevel(state->hwnd);
    RaiseWidget(state);
  } else if (insertAfter == HWND_BOTTOM) {
    if (topLevel) registry.LowerTopLevel(state->hwnd);
    if (widget && (!topLevel || !HeadlessPlatform())) widget->lower();
  } else if (WndState* above = StateOf(insertAfter)) {
    if (topLevel) registry.PlaceTopLevelBelow(state->hwnd, insertAfter);
    if (widget && above->widget && (!topLevel || !HeadlessPlatform())) widget->stackUnder(above->widget);
  }
}

void ShowNow(WndState* state, bool activate) {
  const HWND hwnd = state->hwnd;
  if (!(state->style & WS_VISIBLE)) {
    SendToWindow(state->wnd, WM_SHOWWINDOW, TRUE, 0);
    if (!(state = StateOf(hwnd))) return;
    state->style |= WS_VISIBLE;
    InvalidateClientRegion(state, QRegion(QRect(QPoint(0, 0), state->client.size())), true);
    InvalidateFrame(state);
    if (!state->IsChild()) WindowRegistry::Instance().RaiseTopLevel(hwnd);
    if (state->widget) {
      GeometryGuard guard(state);
      // The toolkit activates a window it shows unless told otherwise; SW_SHOWNA must leave
      // the active window as it is (an overlay shown over the frame would take its focus).
      const bool neverActive = (state->exStyle & WS_EX_NOACTIVATE) != 0;
      state->widget->setAttribute(Qt::WA_ShowWithoutActivating, neverActive || !activate);
      state->widget->show();
      state->widget->setAttribute(Qt::WA_ShowWithoutActivating, neverActive);
      if (!state->IsChild()) RaiseWidget(state);
      FaultInStoreAhead(state);
    }
  }
  if (!activate || state->IsChild() || (state->exStyle & WS_EX_NOACTIVATE)) return;
  if (ActiveWindow() == hwnd) {
    // Made active while hidden (focus set before the show): the window system could not be
    // told then, and would go on reporting another window as active.
    if (state->widget && !HeadlessPlatform()) state->widget->activateWindow();
    return;
  }
  ActivateImpl(hwnd, WA_ACTIVE);
}

bool HideNow(WndState* state) {
  const HWND hwnd = state->hwnd;
  if (!(state->style & WS_VISIBLE)) return false;
  SendToWindow(state->wnd, WM_SHOWWINDOW, FALSE, 0);
  if (!(state = StateOf(hwnd))) return true;
  state->style &= ~WS_VISIBLE;
  if (state->widget) state->widget->hide();
  ChildPlaceChanged(state, state->rect);
  // Focus and activation cannot stay in a hidden window.
  const HWND focus = FocusWindow();
  if (focus && (focus == hwnd || ::IsChild(hwnd, focus))) SetFocusImpl(state->IsChild() ? state->parent : nullptr);
  if (ActiveWindow() == hwnd) ActivateImpl(nullptr, WA_INACTIVE);
  return true;
}

}  // namespace

void Maximize(WndState* state) {
  const HWND hwnd = state->hwnd;
  if (state->IsChild()) return;
  const MINMAXINFO info = QueryMinMaxInfo(state);
  if (!(state = StateOf(hwnd))) return;
  if (!(state->style & (WS_MAXIMIZE | WS_MINIMIZE))) state->restoreRect = state->rect;
  if (state->style & WS_MINIMIZE) {
    state->style &= ~WS_MINIMIZE;
    if (state->widget) state->widget->showNormal();
  }
  state->style |= WS_MAXIMIZE;
  const QRect work = WorkAreaFor(state);
  const QRect target(work.topLeft() + QPoint(info.ptMaxPosition.x, info.ptMaxPosition.y),
                     QSize(info.ptMaxSize.x, info.ptMaxSize.y));
  SetWindowPosImpl(state, nullptr, target.x(), target.y(), target.width(), target.height(),
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

namespace {

void Minimize(WndState* state) {
  if (state->IsChild() || (state->style & WS_MINIMIZE)) return;
  const HWND hwnd = state->hwnd;
  ShowNow(state, false);
  if (!(state = StateOf(hwnd))) return;
  state->style |= WS_MINIMIZE;
  if (state->widget) state->widget->showMinimized();
  if (ActiveWindow() == hwnd) ActivateImpl(nullptr, WA_INACTIVE);
  if (!(state = StateOf(hwnd))) return;
  SendToWindow(state->wnd, WM_SIZE, SIZE_MINIMIZED, 0);
}

void Restore(WndState* state) {
  const HWND hwnd = state->hwnd;
  if (state->style & WS_MINIMIZE) {
    state->style &= ~WS_MINIMIZE;
    if (state->widget) state->widget->showNormal();
    const UINT kind = (state->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    SendToWindow(state->wnd, WM_SIZE, kind,
                 MAKELPARAM(static_cast<WORD>(state->client.width()), static_cast<WORD>(state->client.height())));
    return;
  }
  if (!(state->style & WS_MAXIMIZE)) return;
  state->style &= ~WS_MAXIMIZE;
  const QRect r = state->restoreRect.isValid() ? state->restoreRect : state->rect;
  SetWindowPosImpl(state, nullptr, r.x(), r.y(), r.width(), r.height(),
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  (void)hwnd;
}

}  // namespace

bool HeadlessPlatform() {
  const QString platform = QGuiApplication::platformName();
  return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

namespace {

bool OwnedBy(const WndState* state, HWND owner) {
  for (int depth = 0; state && state->owner && depth < 32; ++depth) {
    if (state->owner == owner) return true;
    state = StateOf(state->owner);
  }
  return false;
}

}  // namespace

void RaiseWidget(WndState* state) {
  if (!state->widget) return;
  if (state->IsChild()) {
    state->widget->raise();
    return;
  }
  // The test platform has no stacking and says so on every try; the layer keeps the order.
  if (HeadlessPlatform()) return;
  state->widget->raise();
  // Owned and topmost windows stay above a raised window. A window manager keeps them there
  // from their hints; without one (a kiosk session, a bare X server) the raised frame would
  // cover its own drop-downs and overlays, so they are raised again after it, in their order.
  const HWND raised = state->hwnd;
  const bool raisedTopmost = (state->exStyle & WS_EX_TOPMOST) != 0;
  const std::vector<HWND> order = WindowRegistry::Instance().TopLevels();
  for (HWND hwnd : order) {
    WndState* other = StateOf(hwnd);
    if (hwnd == raised || !other || !other->widget || !other->widget->isVisible()) continue;
    const bool topmostAbove = !raisedTopmost && (other->exStyle & WS_EX_TOPMOST);
    if (!topmostAbove && !OwnedBy(other, raised)) continue;
    if (!topmostAbove) WindowRegistry::Instance().RaiseTopLevel(hwnd);
    other->widget->raise();
  }
}

QPoint WindowOriginOnScreen(const WndState* state) {
  if (!state->IsChild()) return state->rect.topLeft();
  const WndState* parent = StateOf(state->parent);
  return (parent ? ClientOriginOnScreen(parent) : QPoint()) + state->rect.topLeft();
}

QPoint ClientOriginOnScreen(const WndState* state) { return WindowOriginOnScreen(state) + state->client.topLeft(); }

void ApplyGeometryToWidget(WndState* state) {
  if (!state->widget) return;
  GeometryGuard guard(state);
  QRect target = state->rect;
  if (state->IsChild()) {
    const WndState* parent = StateOf(state->parent);
    if (parent) target.translate(parent->client.topLeft());
  }
  // A window whose size only the program changes says so to the window manager: a fixed size
  // (least = most) makes a tiling manager float it at the size given, where it would lay it out
  // as a tile. A frame the user drags keeps its sizes free; a tool window floats already by its
  // type, and there a tiling manager keeps the place given, which it does not for a fixed size.
  const QSize size = target.size();
  const bool fixedSize = !state->IsChild() && !state->messageOnly && !(state->style & WS_THICKFRAME) &&
                         !(state->exStyle & WS_EX_TOOLWINDOW) && size.width() > 0 && size.height() > 0;
  QWidget* widget = state->widget;
  if (fixedSize && (widget->minimumSize() != size || widget->maximumSize() != size)) {
    // Freed first, so that neither the toolkit nor the manager holds the new size to the old.
    widget->setMinimumSize(0, 0);
    widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (widget->geometry() != target) widget->setGeometry(target);
    widget->setMinimumSize(size);
    widget->setMaximumSize(size);
    state->fixedSizeHints = true;
    return;
  }
  if (!fixedSize && state->fixedSizeHints) {
    // A frame that became sizable, or a window now of no size.
    state->fixedSizeHints = false;
    widget->setMinimumSize(0, 0);
    widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  if (widget->geometry() != target) widget->setGeometry(target);
}

void RecalcNonClient(WndState* state, bool calcValidRects) {
  const HWND hwnd = state->hwnd;
  const QPoint oldOrigin = state->client.topLeft();
  NCCALCSIZE_PARAMS params;
  WINDOWPOS pos{hwnd, nullptr, state->rect.x(), state->rect.y(), state->rect.width(), state->rect.height(), 0};
  params.rgrc[0] = ToRect(state->rect);
  params.rgrc[1] = ToRect(state->rect);
  params.rgrc[2] = ToRect(state->client.translated(state->rect.topLeft()));
  params.lppos = &pos;
  SendToWindow(state->wnd, WM_NCCALCSIZE, calcValidRects ? TRUE : FALSE, reinterpret_cast<LPARAM>(&params));
  if (!(state = StateOf(hwnd))) return;
  const RECT& r = params.rgrc[0];
  QRect client(QPoint(r.left, r.top) - state->rect.topLeft(), QSize(std::max<LONG>(0, r.right - r.left),
                                                                   std::max<LONG>(0, r.bottom - r.top)));
  client = client.intersected(state->WindowRectLocal());
  if (client.isEmpty()) client = QRect(state->WindowRectLocal().topLeft(), QSize(0, 0));
  state->client = client;
  if (client.topLeft() != oldOrigin) {
    for (HWND child : ChildrenOf(hwnd)) {
      if (WndState* c = StateOf(child)) ApplyGeometryToWidget(c);
    }
  }
}

QRect WorkAreaFor(const WndState* state) {
  QScreen* screen = nullptr;
  if (state) screen = QGuiApplication::screenAt(WindowOriginOnScreen(state) + QPoint(state->rect.width() / 2, state->rect.height() / 2));
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

MINMAXINFO QueryMinMaxInfo(WndState* state) {
  const QRect work = WorkAreaFor(state);
  MINMAXINFO info;
  info.ptMaxSize = POINT{work.width(), work.height()};
  info.ptMaxPosition = POINT{0, 0};
  info.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  info.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  SendToWindow(state->wnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  return info;
}

bool SetWindowPosImpl(WndState* state, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  const HWND hwnd = state->hwnd;
  const bool fromToolkit = (flags & kFromToolkit) != 0;
  flags &= ~kFromToolkit;
  WINDOWPOS pos{hwnd, insertAfter, x, y, cx, cy, flags};
  if (flags & SWP_NOMOVE) {
    pos.x = state->rect.x();
    pos.y = state->rect.y();
  }
  if (flags & SWP_NOSIZE) {
    pos.cx = state->rect.width();
    pos.cy = state->rect.height();
  }
  if (!(flags & SWP_NOSENDCHANGING) && !fromToolkit) {
    SendToWindow(state->wnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    if (!(state = StateOf(hwnd))) return false;
  }
  pos.cx = std::max(pos.cx, 0);
  pos.cy = std::max(pos.cy, 0);
  const QRect oldRect = state->rect;
  const QRect newRect(pos.x, pos.y, pos.cx, pos.cy);
  const bool moved = newRect.topLeft() != oldRect.topLeft();
  const bool sized = newRect.size() != oldRect.size();
  const bool frameChanged = (pos.flags & SWP_FRAMECHANGED) != 0;
  if (moved || sized || frameChanged) {
    const QRect oldClient = state->client;
    state->rect = newRect;
    if (sized || frameChanged) {
      ResizeSurface(state, newRect.size());
      RecalcNonClient(state, true);
      if (!(state = StateOf(hwnd))) return false;
      if (!(pos.flags & SWP_NOREDRAW)) {
        const QRect client(QPoint(0, 0), state->client.size());
        QRegion dirty(client);
        const bool redrawAll = (state->cls.style & (CS_HREDRAW | CS_VREDRAW)) ||
                               oldClient.topLeft() != state->client.topLeft();
        if (!redrawAll) dirty -= QRegion(QRect(QPoint(0, 0), oldClient.size()));
        InvalidateClientRegion(state, dirty, true);
        InvalidateFrame(state);
      }
      if (state->client.size() != oldClient.size()) {
        VideoWindowResized(hwnd);
        if (!(state = StateOf(hwnd))) return false;
      }
    }
    if (!fromToolkit) ApplyGeometryToWidget(state);
    if (sized) FaultInStoreAhead(state);
    ChildPlaceChanged(state, oldRect);
  }
  if (!(pos.flags & SWP_NOZORDER)) ApplyZOrder(state, pos.hwndInsertAfter);
  if (pos.flags & SWP_SHOWWINDOW) {
    state->style |= WS_VISIBLE;
    if (state->widget) {
      GeometryGuard guard(state);
      // SWP_NOACTIVATE: as SW_SHOWNA above.
      const bool neverActive = (state->exStyle & WS_EX_NOACTIVATE) != 0;
      state->widget->setAttribute(Qt::WA_ShowWithoutActivating, neverActive || (pos.flags & SWP_NOACTIVATE));
      state->widget->show();
      state->widget->setAttribute(Qt::WA_ShowWithoutActivating, neverActive);
      FaultInStoreAhead(state);
    }
    InvalidateClientRegion(state, QRegion(QRect(QPoint(0, 0), state->client.size())), true);
    InvalidateFrame(state);
  } else if (pos.flags & SWP_HIDEWINDOW) {
    state->style &= ~WS_VISIBLE;
    if (state->widget) state->widget->hide();
    ChildPlaceChanged(state, state->rect);
  }
  if (!state->IsChild() && !fromToolkit && !(pos.flags & SWP_NOACTIVATE) && (state->style & WS_VISIBLE) &&
      !(state->exStyle & WS_EX_NOACTIVATE)) {
    ActivateImpl(hwnd, WA_ACTIVE);
    if (!(state = StateOf(hwnd))) return false;
  }
  WINDOWPOS changed = pos;
  changed.x = state->rect.x();
  changed.y = state->rect.y();
  changed.cx = state->rect.width();
  changed.cy = state->rect.height();
  if (!moved) changed.flags |= SWP_NOMOVE;
  if (!sized) changed.flags |= SWP_NOSIZE;
  SendToWindow(state->wnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&changed));
  return StateOf(hwnd) != nullptr;
}

bool ShowWindowImpl(WndState* state, int cmd) {
  if (state->messageOnly) return false;
  const bool wasVisible = (state->style & WS_VISIBLE) != 0;
  const HWND hwnd = state->hwnd;
  switch (cmd) {
    case SW_HIDE:
      HideNow(state);
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
      Minimize(state);
      break;
    case SW_SHOWMAXIMIZED:
      Maximize(state);
      if ((state = StateOf(hwnd))) ShowNow(state, true);
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
      Restore(state);
      if ((state = StateOf(hwnd))) ShowNow(state, true);
      break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
      ShowNow(state, false);
      break;
    default:
      ShowNow(state, true);
      break;
  }
  return wasVisible;
}

void WidgetGeometryChanged(HWND hwnd) {
  WndState* state = StateOf(hwnd);
  if (!state || state->applyingGeometry || !state->widget) return;
  QRect now = state->widget->geometry();
  if (state->IsChild()) {
    if (const WndState* parent = StateOf(state->parent)) now.translate(-parent->client.topLeft());
  }
  if (now == state->rect) return;
  // The window manager moved or sized the window (a drag, a maximize of its own).
  SetWindowPosImpl(state, nullptr, now.x(), now.y(), now.width(), now.height(),
                   SWP_NOZORDER | SWP_NOACTIVATE | kFromToolkit);
}

void WidgetWindowStateChanged(HWND hwnd) {
  WndState* state = StateOf(hwnd);
  if (!state || !state->widget || state->IsChild()) return;
  const bool minimized = state->widget->isMinimized();
  if (minimized == ((state->style & WS_MINIMIZE) != 0)) return;
  if (minimized) {
    state->style |= WS_MINIMIZE;
    SendToWindow(state->wnd, WM_SIZE, SIZE_MINIMIZED, 0);
  } else {
    state->style &= ~WS_MINIMIZE;
    InvalidateClientRegion(state, QRegion(QRect(QPoint(0, 0), state->client.size())), true);
    InvalidateFrame(state);
    SendToWindow(state->wnd, WM_SIZE, (state->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED,
                 MAKELPARAM(static_cast<WORD>(state->client.width()), static_cast<WORD>(state->client.height())));
  }
}

}  // namespace platform::ui::detail

using platform::ui::detail::StateOf;
using platform::ui::detail::WndState;

void CWnd::GetWindowRect(LPRECT rect) const {
  const WndState* state = StateOf(this);
  if (!rect) return;
  if (!state) {
    *rect = RECT{};
    return;
  }
  const QPoint origin = platform::ui::detail::WindowOriginOnScreen(state);
  *rect = RECT{origin.x(), origin.y(), origin.x() + state->rect.width(), origin.y() + state->rect.height()};
}

void CWnd::GetClientRect(LPRECT rect) const {
  const WndState* state = StateOf(this);
  if (!rect) return;
  *rect = state ? RECT{0, 0, state->client.width(), state->client.height()} : RECT{};
}

void CWnd::ClientToScreen(LPPOINT point) const {
  const WndState* state = StateOf(this);
  if (!state || !point) return;
  const QPoint origin = platform::ui::detail::ClientOriginOnScreen(state);
  point->x += origin.x();
  point->y += origin.y();
}

void CWnd::ClientToScreen(LPRECT rect) const {
  if (!rect) return;
  ClientToScreen(reinterpret_cast<LPPOINT>(&rect->left));
  ClientToScreen(reinterpret_cast<LPPOINT>(&rect->right));
}

void CWnd::ScreenToClient(LPPOINT point) const {
  const WndState* state = StateOf(this);
  if (!state || !point) return;
  const QPoint origin = platform::ui::detail::ClientOriginOnScreen(state);
  point->x -= origin.x();
  point->y -= origin.y();
}

void CWnd::ScreenToClient(LPRECT rect) const {
  if (!rect) return;
  ScreenToClient(reinterpret_cast<LPPOINT>(&rect->left));
  ScreenToClient(reinterpret_cast<LPPOINT>(&rect->right));
}

void CWnd::MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const {
  ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, points, count);
}

void CWnd::MapWindowPoints(CWnd* to, LPRECT rect) const {
  ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, reinterpret_cast<LPPOINT>(rect), 2);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
  WndState* state = StateOf(this);
  if (!state) return FALSE;
  return platform::ui::detail::SetWindowPosImpl(state, insertAfter ? insertAfter->m_hWnd : HWND_TOP, x, y, cx, cy,
                                                 flags & ~0x80000000u);
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  SetWindowPos(nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) {
  if (!rect) return;
  const CRect r(*rect);
  MoveWindow(r.left, r.top, r.Width(), r.Height(), repaint);
}

BOOL CWnd::ShowWindow(int cmd) {
  WndState* state = StateOf(this);
  return state ? platform::ui::detail::ShowWindowImpl(state, cmd) : FALSE;
}

BOOL CWnd::BringWindowToTop() { return SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

void CWnd::CenterWindow(CWnd* alternateOwner) {
  WndState* state = StateOf(this);
  if (!state) return;
  CRect area;
  CWnd* center = alternateOwner ? alternateOwner : GetParent();
  if (state->IsChild()) {
    if (CWnd* parent = GetParent()) parent->GetClientRect(&area);
  } else if (center && center->IsWindowVisible() && !center->IsIconic()) {
    center->GetWindowRect(&area);
  } else {
    const QRect work = platform::ui::detail::WorkAreaFor(state);
    area = CRect(work.left(), work.top(), work.left() + work.width(), work.top() + work.height());
  }
  const int x = area.left + (area.Width() - state->rect.width()) / 2;
  const int y = area.top + (area.Height() - state->rect.height()) / 2;
  SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::IsZoomed() const {
  const WndState* state = StateOf(this);
  return state && (state->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL CWnd::IsIconic() const {
  const WndState* state = StateOf(this);
  return state && (state->style & WS_MINIMIZE) ? TRUE : FALSE;
}
