// Mouse input: routing by WM_NCHITTEST, capture, double clicks, hover and leave tracking,
// the wheel, and moving or sizing a window with the mouse.
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include "platform/base/Tick.h"
#include "platform/ui/window/MoveSizeLoop.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/window/UiRuntime.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/impl/ScrollBarState.h"
#include "platform/ui/impl/DeviceScale.h"
#include "platform/ui/impl/Dispatch.h"
#include "platform/ui/impl/PointerDevicePixels.h"
#include "platform/ui/impl/InputState.h"
#include "platform/ui/impl/Runtime.h"
#include "platform/ui/impl/WndInternals.h"
#include "platform/ui/impl/WndWidget.h"

namespace platform::ui::detail {
namespace {

struct TrackedArea {
  DWORD flags = 0;  // TME_HOVER, TME_LEAVE
  DWORD hoverTime = 0;
};

struct MouseState {
  HWND capture = nullptr;
  QPointer<QWidget> widget;  // under the mouse
  QPoint position;
  // Where the mouse is as the layer last saw it: window and area.
  HWND over = nullptr;
  bool overNonClient = false;
  LRESULT overHit = HTNOWHERE;
  // TrackMouseEvent requests, for the window the mouse is over.
  HWND tracked = nullptr;
  TrackedArea client;
  TrackedArea nonClient;
  QPoint hoverAnchor;
  // The last button press, for double clicks.
  HWND lastDown = nullptr;
  int lastButton = 0;
  bool lastNonClient = false;
  DWORD lastTime = 0;
  QPoint lastPosition;
  // A move or size that the layer runs itself (no window manager to do it).
  HWND dragging = nullptr;
  LRESULT dragHit = HTNOWHERE;
  QPoint dragStart;
  QRect dragRect;
  MINMAXINFO dragLimits{};
};

MouseState& Mouse() {
  static MouseState state;
  return state;
}

QTimer* HoverTimer();

enum Button { kNone = 0, kLeft, kRight, kMiddle, kX1, kX2 };

Button ButtonOf(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return kLeft;
    case Qt::RightButton: return kRight;
    case Qt::MiddleButton: return kMiddle;
    case Qt::BackButton: return kX1;
    case Qt::ForwardButton: return kX2;
    default: return kNone;
  }
}

int VirtualKeyOf(Button b) {
  switch (b) {
    case kLeft: return VK_LBUTTON;
    case kRight: return VK_RBUTTON;
    case kMiddle: return VK_MBUTTON;
    case kX1: return VK_XBUTTON1;
    case kX2: return VK_XBUTTON2;
    default: return 0;
  }
}

UINT MessageFor(Button b, int kind, bool nonClient) {
  // kind: 0 down, 1 up, 2 double click
  static const UINT client[5][3] = {{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
                                    {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK},
                                    {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK},
                                    {WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK},
                                    {WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK}};
  static const UINT frame[3][3] = {{WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, WM_NCLBUTTONDBLCLK},
                                   {WM_NCRBUTTONDOWN, WM_NCRBUTTONUP, WM_NCRBUTTONDBLCLK},
                                   {WM_NCMBUTTONDOWN, WM_NCMBUTTONUP, WM_NCMBUTTONDBLCLK}};
  if (nonClient) return b >= kLeft && b <= kMiddle ? frame[b - 1][kind] : 0;
  return client[b - 1][kind];
}

WORD KeyFlags() {
  WORD flags = 0;
  if (IsKeyDown(VK_LBUTTON)) flags |= MK_LBUTTON;
  if (IsKeyDown(VK_RBUTTON)) flags |= MK_RBUTTON;
  if (IsKeyDown(VK_MBUTTON)) flags |= MK_MBUTTON;
  if (IsKeyDown(VK_XBUTTON1)) flags |= MK_XBUTTON1;
  if (IsKeyDown(VK_XBUTTON2)) flags |= MK_XBUTTON2;
  if (IsKeyDown(VK_SHIFT)) flags |= MK_SHIFT;
  if (IsKeyDown(VK_CONTROL)) flags |= MK_CONTROL;
  return flags;
}

LPARAM ClientLParam(const WndState* state, QPoint screen) {
  return MakePointLParam(POINT{screen.x() - ClientOriginOnScreen(state).x(), screen.y() - ClientOriginOnScreen(state).y()});
}

void StartHoverTimer(DWORD ms) {
  HoverTimer()->start(static_cast<int>(ms));
  Mouse().hoverAnchor = Mouse().position;
}

// The mouse is now over this window and area; a tracked area it left hears of it.
void MouseOver(HWND hwnd, bool nonClient, LRESULT hit) {
  MouseState& m = Mouse();
  m.overHit = hit;
  if (hwnd == m.over && nonClient == m.overNonClient) return;
  const HWND left = m.over;
  const bool leftNonClient = m.overNonClient;
  m.over = hwnd;
  m.overNonClient = nonClient;
  if (!left || m.tracked != left) return;
  TrackedArea& area = leftNonClient ? m.nonClient : m.client;
  const bool notify = (area.flags & TME_LEAVE) != 0;
  area = TrackedArea{};
  if (!(m.client.flags || m.nonClient.flags)) {
    m.tracked = nullptr;
    HoverTimer()->stop();
  }
  if (notify) ::PostMessage(left, leftNonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
}

void HoverElapsed() {
  MouseState& m = Mouse();
  if (!m.tracked || m.tracked != m.over) return;
  TrackedArea& area = m.overNonClient ? m.nonClient : m.client;
  if (!(area.flags & TME_HOVER)) return;
  area.flags &= ~TME_HOVER;
  const WndState* state = StateOf(m.over);
  if (!state) return;
  if (m.overNonClient) {
    ::PostMessage(m.over, WM_NCMOUSEHOVER, static_cast<WPARAM>(m.overHit), MakePointLParam(POINT{m.position.x(), m.position.y()}));
  } else {
    ::PostMessage(m.over, WM_MOUSEHOVER, KeyFlags(), ClientLParam(state, m.position));
  }
}

QTimer* HoverTimer() {
  static QTimer* timer = nullptr;
  if (!timer) {
    timer = new QTimer;
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, [] { HoverElapsed(); });
    AtRuntimeStop([] {
      delete timer;
      timer = nullptr;
    });
  }
  return timer;
}

void RestartHoverIfMoved() {
  MouseState& m = Mouse();
  if (m.tracked != m.over) return;
  const TrackedArea& area = m.overNonClient ? m.nonClient : m.client;
  if (!(area.flags & TME_HOVER)) return;
  const QPoint d = m.position - m.hoverAnchor;
  if (std::abs(d.x()) > 2 || std::abs(d.y()) > 2) StartHoverTimer(area.hoverTime);
}

bool IsDoubleClick(HWND hwnd, Button button, bool nonClient) {
  MouseState& m = Mouse();
  const DWORD now = GetTickCount();
  const QPoint d = m.position - m.lastPosition;
  const bool twice = m.lastDown == hwnd && m.lastButton == button && m.lastNonClient == nonClient &&
                     now - m.lastTime <= GetDoubleClickTime() &&
                     std::abs(d.x()) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                     std::abs(d.y()) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  if (twice) {
    m.lastDown = nullptr;  // a third click starts again
  } else {
    m.lastDown = hwnd;
    m.lastButton = button;
    m.lastNonClient = nonClient;
    m.lastTime = now;
    m.lastPosition = m.position;
  }
  return twice;
}

WPARAM SizingEdgeFor(LRESULT hit) {
  switch (hit) {
    case HTLEFT: return WMSZ_LEFT;
    case HTRIGHT: return WMSZ_RIGHT;
    case HTTOP: return WMSZ_TOP;
    case HTTOPLEFT: return WMSZ_TOPLEFT;
    case HTTOPRIGHT: return WMSZ_TOPRIGHT;
    case HTBOTTOM: return WMSZ_BOTTOM;
    case HTBOTTOMLEFT: return WMSZ_BOTTOMLEFT;
    default: return WMSZ_BOTTOMRIGHT;
  }
}

void DragTo(QPoint screen, bool released) {
  MouseState& m = Mouse();
  WndState* state = StateOf(m.dragging);
  if (!state) {
    m.dragging = nullptr;
    return;
  }
  const QPoint d = screen - m.dragStart;
  QRect r = m.dragRect;
  const MINMAXINFO& lim = m.dragLimits;
  const int minW = lim.ptMinTrackSize.x, maxW = std::max(lim.ptMinTrackSize.x, lim.ptMaxTrackSize.x);
  const int minH = lim.ptMinTrackSize.y, maxH = std::max(lim.ptMinTrackSize.y, lim.ptMaxTrackSize.y);
  const LRESULT hit = m.dragHit;
  const HWND hwnd = m.dragging;
  if (hit == HTCAPTION) {
    r.translate(d);
  } else {
    if (hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT) {
      r.setLeft(std::clamp(r.left() + d.x(), r.right() + 1 - maxW, r.right() + 1 - minW));
    }
    if (hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT) {
      r.setWidth(std::clamp(r.width() + d.x(), minW, maxW));
    }
    if (hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT) {
      r.setTop(std::clamp(r.top() + d.y(), r.bottom() + 1 - maxH, r.bottom() + 1 - minH));
    }
    if (hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT) {
      r.setHeight(std::clamp(r.height() + d.y(), minH, maxH));
    }
  }
  if (state->ownMoveSizeLoop) {
    // The window may change the proposed rectangle, e.g. to keep itself inside an area.
    RECT proposed{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    const LPARAM lp = reinterpret_cast<LPARAM>(&proposed);
    if (hit == HTCAPTION) SendToWindow(hwnd, WM_MOVING, 0, lp);
    else SendToWindow(hwnd, WM_SIZING, SizingEdgeFor(hit), lp);
    state = StateOf(hwnd);
    if (!state) {
      m.dragging = nullptr;
      return;
    }
    r = QRect(QPoint(proposed.left, proposed.top), QPoint(proposed.right - 1, proposed.bottom - 1));
  }
  SetWindowPosImpl(state, nullptr, r.x(), r.y(), r.width(), r.height(), SWP_NOZORDER | SWP_NOACTIVATE);
  if (released) {
    m.dragging = nullptr;
    SendToWindow(hwnd, WM_EXITSIZEMOVE, 0, 0);
  }
}

Qt::Edges EdgesFor(LRESULT hit) {
  switch (hit) {
    case HTLEFT: return Qt::LeftEdge;
    case HTRIGHT: return Qt::RightEdge;
    case HTTOP: return Qt::TopEdge;
    case HTBOTTOM: return Qt::BottomEdge;
    case HTTOPLEFT: return Qt::TopEdge | Qt::LeftEdge;
    case HTTOPRIGHT: return Qt::TopEdge | Qt::RightEdge;
    case HTBOTTOMLEFT: return Qt::BottomEdge | Qt::LeftEdge;
    case HTBOTTOMRIGHT: return Qt::BottomEdge | Qt::RightEdge;
    default: return {};
  }
}

}  // namespace

bool DeliverInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg;
  msg.hwnd = hwnd;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.pt = POINT{Mouse().position.x(), Mouse().position.y()};
  return DeliverQueued(msg);
}

bool AcceptsInput(HWND hwnd) {
  for (const WndState* state = StateOf(hwnd); state; state = state->IsChild() ? StateOf(state->parent) : nullptr) {
    if (state->style & WS_DISABLED) return false;
  }
  return StateOf(hwnd) != nullptr;
}

QWidget* WidgetUnderMouse() { return Mouse().widget; }
QPoint LastMousePosition() { return Mouse().position; }
void SetLastMousePosition(QPoint screen) { Mouse().position = screen; }

bool MouseIsSynthetic() { return HeadlessPlatform(); }

void StartSystemMoveOrSize(WndState* state, LRESULT hit) {
  const MINMAXINFO limits = QueryMinMaxInfo(state);
  if (!StateOf(state->hwnd)) return;
  QWidget* widget = state->widget;
  QWindow* window = widget && !state->IsChild() ? widget->windowHandle() : nullptr;
  if (window && !MouseIsSynthetic() && !state->ownMoveSizeLoop) {
    if (hit == HTCAPTION && window->startSystemMove()) return;
    if (hit != HTCAPTION) {
      widget->setMinimumSize(limits.ptMinTrackSize.x, limits.ptMinTrackSize.y);
      widget->setMaximumSize(std::max(limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x),
                             std::max(limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y));
      if (window->startSystemResize(EdgesFor(hit))) return;
    }
  }
  // No window manager to do it: the layer follows the mouse until the button goes up.
  MouseState& m = Mouse();
  m.dragging = state->hwnd;
  m.dragHit = hit;
  m.dragStart = m.position;
  m.dragRect = state->rect;
  m.dragLimits = limits;
  SendToWindow(state->hwnd, WM_ENTERSIZEMOVE, 0, 0);
}

// The logical screen point under the mouse. Past a device-pixel ratio of 1 the toolkit's
// positions are rounded to whole logical pixels; the server's own event tells the device
// pixel, and the point is the logical pixel that the window's mapping draws there.
namespace {
QPoint ScreenPointOf(const QWidget* widget, const QInputEvent* event, const QPointF& global) {
  if (!widget || RatioOf(widget) == 1.0) return global.toPoint();
  return LogicalPointerOf(widget, event->timestamp()).value_or(global.toPoint());
}
}  // namespace

void WidgetMouse(HWND hwnd, QWidget* widget, QMouseEvent* event) {
  MouseState& m = Mouse();
  const QPoint screen = ScreenPointOf(widget, event, event->globalPosition());
  m.position = screen;
  const Button button = ButtonOf(event->button());
  const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
  const bool release = event->type() == QEvent::MouseButtonRelease;
  if ((press || release) && button != kNone) SetKeyDown(VirtualKeyOf(button), press);
  SyncModifierKeys(event->modifiers());
  if (m.dragging) {
    if (!press) DragTo(screen, release && button == kLeft);
    return;
  }
  // A pressed scroll bar follows the mouse until the left button goes up.
  if (ScrollTrackingActive()) {
    if (!press && (!release || button == kLeft)) ScrollTrackMouse(screen, release);
    return;
  }

  const HWND capture = StateOf(m.capture) ? m.capture : nullptr;
  HWND target = capture ? capture : hwnd;
  if (!capture && !AcceptsInput(target)) return;
  m.widget = capture ? QPointer<QWidget>(StateOf(capture)->widget.data()) : QPointer<QWidget>(widget);
  const UINT mouseMessage = press ? MessageFor(button == kNone ? kLeft : button, 0, false) : WM_MOUSEMOVE;

  LRESULT hit = HTCLIENT;
  if (!capture) {
    hit = SendToWindow(target, WM_NCHITTEST, 0, MakePointLParam(POINT{screen.x(), screen.y()}));
    // A transparent child lets its parent take the mouse.
    while (hit == HTTRANSPARENT) {
      const WndState* state = StateOf(target);
      if (!state || !state->IsChild()) return;
      target = state->parent;
      hit = SendToWindow(target, WM_NCHITTEST, 0, MakePointLParam(POINT{screen.x(), screen.y()}));
    }
    if (!StateOf(target) || hit == HTNOWHERE) return;
  }
  const bool nonClient = hit != HTCLIENT;
  MouseOver(target, nonClient, hit);
  if (!capture && !release) {
    SendToWindow(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                 MAKELPARAM(static_cast<WORD>(static_cast<short>(hit)), static_cast<WORD>(mouseMessage)));
    if (!StateOf(target)) return;
  }
  if (press) {
    // A click activates its window, as the window manager (or Windows) does.
    const HWND top = TopLevelOf(target);
    const WndState* topState = StateOf(top);
    if (topState && top != ActiveWindow() && !(topState->exStyle & WS_EX_NOACTIVATE)) {
      ActivateImpl(top, WA_CLICKACTIVE);
      if (!StateOf(target)) return;
    }
  }
  const WndState* state = StateOf(target);
  const LPARAM lParam = nonClient ? MakePointLParam(POINT{screen.x(), screen.y()}) : ClientLParam(state, screen);
  WPARAM wParam = nonClient ? static_cast<WPARAM>(hit) : KeyFlags();
  UINT message = WM_MOUSEMOVE;
  if (nonClient && !press && !release) message = WM_NCMOUSEMOVE;
  if ((press || release) && button != kNone) {
    int kind = release ? 1 : 0;
    if (press && IsDoubleClick(target, button, nonClient) && (nonClient || (state->cls.style & CS_DBLCLKS))) kind = 2;
    message = MessageFor(button, kind, nonClient);
    if (!message) return;
    if (!nonClient && (button == kX1 || button == kX2)) wParam = MAKEWPARAM(KeyFlags(), button == kX1 ? 1 : 2);
  }
  DeliverInput(target, message, wParam, lParam);
  if (!press && !release) RestartHoverIfMoved();
}

void WidgetWheel(HWND hwnd, QWidget* widget, QWheelEvent* event) {
  MouseState& m = Mouse();
  m.position = ScreenPointOf(widget, event, event->globalPosition());
  SyncModifierKeys(event->modifiers());
  const HWND target = StateOf(m.capture) ? m.capture : hwnd;
  if (!AcceptsInput(target)) return;
  const QPoint delta = event->angleDelta();
  const LPARAM lParam = MakePointLParam(POINT{m.position.x(), m.position.y()});
  if (delta.y() != 0) DeliverInput(target, WM_MOUSEWHEEL, MAKEWPARAM(KeyFlags(), static_cast<WORD>(delta.y())), lParam);
  if (delta.x() != 0 && StateOf(target)) {
    DeliverInput(target, WM_MOUSEHWHEEL, MAKEWPARAM(KeyFlags(), static_cast<WORD>(delta.x())), lParam);
  }
  event->accept();
}

void WidgetLeave(HWND hwnd) {
  MouseState& m = Mouse();
  if (m.over == hwnd && !m.capture) MouseOver(nullptr, false, HTNOWHERE);
}

void ForgetWindowInput(HWND hwnd) {
  MouseState& m = Mouse();
  if (m.capture == hwnd) {
    m.capture = nullptr;
    SendToWindow(hwnd, WM_CAPTURECHANGED, 0, 0);
  }
  if (m.tracked == hwnd) {
    m.tracked = nullptr;
    m.client = TrackedArea{};
    m.nonClient = TrackedArea{};
  }
  if (m.over == hwnd) m.over = nullptr;
  if (m.lastDown == hwnd) m.lastDown = nullptr;
  if (m.dragging == hwnd) m.dragging = nullptr;
}

}  // namespace platform::ui::detail

using namespace platform::ui::detail;

HWND SetCapture(HWND hwnd) {
  MouseState& m = Mouse();
  const HWND previous = StateOf(m.capture) ? m.capture : nullptr;
  if (!StateOf(hwnd) || hwnd == previous) return previous;
  m.capture = hwnd;
  if (previous) SendToWindow(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return previous;
}

BOOL ReleaseCapture() {
  MouseState& m = Mouse();
  const HWND previous = m.capture;
  m.capture = nullptr;
  if (StateOf(previous)) SendToWindow(previous, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return StateOf(Mouse().capture) ? Mouse().capture : nullptr; }

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) {
  if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT)) return FALSE;
  MouseState& m = Mouse();
  const bool nonClient = (track->dwFlags & TME_NONCLIENT) != 0;
  if (track->dwFlags & TME_QUERY) {
    const TrackedArea& area = m.overNonClient ? m.nonClient : m.client;
    track->hwndTrack = m.tracked;
    track->dwFlags = m.tracked ? area.flags | (m.overNonClient ? TME_NONCLIENT : 0) : 0;
    track->dwHoverTime = area.hoverTime;
    return TRUE;
  }
  const HWND hwnd = track->hwndTrack;
  if (!StateOf(hwnd)) return FALSE;
  if (track->dwFlags & TME_CANCEL) {
    if (m.tracked == hwnd) (nonClient ? m.nonClient : m.client).flags &= ~(track->dwFlags & (TME_HOVER | TME_LEAVE));
    return TRUE;
  }
  if (m.over != hwnd || m.overNonClient != nonClient) {
    // The mouse is elsewhere already: the leave comes at once.
    if (track->dwFlags & TME_LEAVE) ::PostMessage(hwnd, nonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
    return TRUE;
  }
  if (m.tracked != hwnd) {
    m.tracked = hwnd;
    m.client = TrackedArea{};
    m.nonClient = TrackedArea{};
  }
  TrackedArea& area = nonClient ? m.nonClient : m.client;
  area.flags |= track->dwFlags & (TME_HOVER | TME_LEAVE);
  if (track->dwFlags & TME_HOVER) {
    area.hoverTime = track->dwHoverTime == HOVER_DEFAULT ? GetMouseHoverTime() : track->dwHoverTime;
    StartHoverTimer(area.hoverTime);
  }
  return TRUE;
}

CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
