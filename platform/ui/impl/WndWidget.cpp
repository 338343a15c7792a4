#include "platform/ui/impl/WndWidget.h"

#include <QCloseEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "platform/ui/impl/Dispatch.h"
#include "platform/ui/impl/NativeShape.h"
#include "platform/ui/impl/PointerDevicePixels.h"
#include "platform/ui/impl/ScreenCover.h"

namespace platform::ui::detail {
namespace {
int g_liveWidgets = 0;
}

WndWidget::WndWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), m_hwnd(hwnd) {
  ++g_liveWidgets;
  FollowPointerDevicePixels();
  // The window paints every pixel of itself from its surface.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_InputMethodEnabled);
  setMouseTracking(true);
  // Focus moves only when the code asks for it (SetFocus), as on Windows.
  setFocusPolicy(Qt::NoFocus);
}

WndWidget::~WndWidget() { --g_liveWidgets; }

int WndWidget::LiveCount() { return g_liveWidgets; }

bool WndWidget::event(QEvent* event) {
  // The toolkit hands a window's activation on to every child widget; only top-level
  // windows are activated.
  switch (event->type()) {
    case QEvent::WindowActivate:
      if (m_hwnd && isWindow()) WidgetActivationChanged(m_hwnd, true);
      break;
    case QEvent::WindowDeactivate:
      if (m_hwnd && isWindow()) WidgetActivationChanged(m_hwnd, false);
      break;
    case QEvent::ScreenChangeInternal:
      // Moved to a screen of another ratio: the shape goes out at its device pixels, and
      // everything is painted at them.
      if (m_hwnd && isWindow()) {
        if (WndState* state = StateOf(m_hwnd)) SetNativeShape(state);
        update();
      }
      break;
    case QEvent::Show:
      // The toolkit sends this before it maps the window: the last moment to describe it.
      if (m_hwnd && isWindow()) ApplyScreenCoverState(StateOf(m_hwnd));
      break;
    default:
      break;
  }
  // What a key or a click starts (a recording's end, say) happened when the teacher pressed,
  // not when a loaded machine came round to it.
  if (!event->isInputEvent()) return QWidget::event(event);
  const MessageTimeScope time(TickOfEventTime(static_cast<QInputEvent*>(event)->timestamp()));
  return QWidget::event(event);
}

void WndWidget::paintEvent(QPaintEvent* event) { WidgetPaint(m_hwnd, this, event); }

void WndWidget::resizeEvent(QResizeEvent*) {
  if (m_hwnd) WidgetGeometryChanged(m_hwnd);
}

void WndWidget::moveEvent(QMoveEvent*) {
  if (m_hwnd) WidgetGeometryChanged(m_hwnd);
}

void WndWidget::mousePressEvent(QMouseEvent* event) {
  m_lastPressTime = event->timestamp();
  m_lastPressButton = event->button();
  if (m_hwnd) WidgetMouse(m_hwnd, this, event);
}

void WndWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (m_hwnd) WidgetMouse(m_hwnd, this, event);
}

// The layer tells double clicks apart itself, from the presses. Input from the window system
// reaches a widget with the second press of a double click as a double click only (the toolkit
// drops that press), so it is handed on as the press it is; one also reported as a press
// before is not.
void WndWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  const bool reported = m_lastPressTime != 0 && event->timestamp() == m_lastPressTime &&
                        event->button() == m_lastPressButton;
  m_lastPressTime = 0;
  if (!reported && m_hwnd) WidgetMouse(m_hwnd, this, event);
}

void WndWidget::mouseMoveEvent(QMouseEvent* event) {
  if (m_hwnd) WidgetMouse(m_hwnd, this, event);
}

void WndWidget::wheelEvent(QWheelEvent* event) {
  if (m_hwnd) WidgetWheel(m_hwnd, this, event);
}

void WndWidget::leaveEvent(QEvent*) {
  if (m_hwnd) WidgetLeave(m_hwnd);
}

void WndWidget::keyPressEvent(QKeyEvent* event) {
  if (m_hwnd) WidgetKey(m_hwnd, event);
}

void WndWidget::keyReleaseEvent(QKeyEvent* event) {
  if (m_hwnd) WidgetKey(m_hwnd, event);
}

void WndWidget::inputMethodEvent(QInputMethodEvent* event) {
  if (m_hwnd) WidgetInputMethod(m_hwnd, event);
}

QVariant WndWidget::inputMethodQuery(Qt::InputMethodQuery query) const {
  return m_hwnd ? WidgetInputMethodQuery(m_hwnd, query) : QWidget::inputMethodQuery(query);
}

// Focus is the layer's own state; the toolkit's focus events only follow it.
void WndWidget::focusInEvent(QFocusEvent*) {}
void WndWidget::focusOutEvent(QFocusEvent*) {}

void WndWidget::closeEvent(QCloseEvent* event) {
  // The window manager's close button or shortcut: the window decides (WM_SYSCOMMAND).
  event->ignore();
  if (m_hwnd) WidgetCloseRequested(m_hwnd);
}

void WndWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange && m_hwnd) WidgetWindowStateChanged(m_hwnd);
  QWidget::changeEvent(event);
}

}  // namespace platform::ui::detail
