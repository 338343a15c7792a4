// The toolkit widget behind a window. It owns nothing of the window: every event is handed
// to the layer by handle, so an event that arrives after the window is gone does nothing.
// Only platform/ui includes this header. Thread: the UI thread only.
#pragma once

#include <QWidget>

#include "platform/base/WinTypes.h"

namespace platform::ui::detail {

class WndWidget : public QWidget {
 public:
  WndWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags);
  ~WndWidget() override;

  HWND Hwnd() const { return m_hwnd; }
  // The window is gone: later events are dropped.
  void Detach() { m_hwnd = nullptr; }

  // Widgets alive (deleted ones included only until the loop runs their deletion).
  static int LiveCount();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  HWND m_hwnd;
  // The last press handed on, so that a double click the toolkit also reported as a press is
  // not taken twice.
  ulong m_lastPressTime = 0;
  Qt::MouseButton m_lastPressButton = Qt::NoButton;
};

// The layer's side of the widget events, implemented beside the window code they touch.
void WidgetPaint(HWND hwnd, QWidget* widget, QPaintEvent* event);
void WidgetGeometryChanged(HWND hwnd);
void WidgetMouse(HWND hwnd, QWidget* widget, QMouseEvent* event);
void WidgetWheel(HWND hwnd, QWidget* widget, QWheelEvent* event);
void WidgetLeave(HWND hwnd);
void WidgetKey(HWND hwnd, QKeyEvent* event);
void WidgetInputMethod(HWND hwnd, QInputMethodEvent* event);
QVariant WidgetInputMethodQuery(HWND hwnd, Qt::InputMethodQuery query);
void WidgetActivationChanged(HWND hwnd, bool active);
void WidgetCloseRequested(HWND hwnd);
void WidgetWindowStateChanged(HWND hwnd);

}  // namespace platform::ui::detail
