// What the input code knows about the mouse, for cursors and tests. Only platform/ui
// includes this header. Thread: the UI thread.
#pragma once

#include <QPoint>
#include <QWidget>

#include "platform/base/WinTypes.h"

namespace platform::ui::detail {

// The widget the mouse was last seen over (or the capture window's), for SetCursor.
QWidget* WidgetUnderMouse();
// The screen position of the last mouse event the layer handled.
QPoint LastMousePosition();
void SetLastMousePosition(QPoint screen);
// True where the platform has no real mouse (the offscreen test platform): the position of
// the last event is then the only truth.
bool MouseIsSynthetic();

// The key state table (Keyboard.cpp); mouse buttons are keys too (VK_LBUTTON ...).
void SetKeyDown(int virtualKey, bool down);
bool IsKeyDown(int virtualKey);
// Shift, Control and Alt as the toolkit last reported them.
void SyncModifierKeys(Qt::KeyboardModifiers modifiers);

// An input message on its way: the queue path (PreTranslateMessage first), with the mouse
// position (Input.cpp); true when PreTranslateMessage took it.
bool DeliverInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// A key-down that PreTranslateMessage took is still translated into characters when the
// taker dispatched it on as a translated key (the dialog manager does).
void MarkKeyTranslated();
// Whether the window and every parent are enabled.
bool AcceptsInput(HWND hwnd);

}  // namespace platform::ui::detail
