// The layer's side of the caret: drawing it and the text being composed over a window's
// picture, and telling the input method where it is. Only platform/ui includes this header.
// Thread: the UI thread only.
#pragma once

#include <QRect>
#include <QString>

#include "platform/base/WinTypes.h"

class QPainter;

namespace platform::ui::detail {

// The caret's rectangle in the owner's window coordinates; empty when hwnd does not own it.
QRect CaretRectInWindow(HWND hwnd);
// Draws the caret (when shown and lit) and the text being composed for this window.
void PaintCaretOverlay(HWND hwnd, QPainter& painter);
// The input method's text being composed for a window (empty: none); cursor in characters.
void SetPreedit(HWND hwnd, const QString& text, int cursor);
QString PreeditOf(HWND hwnd);
// The window goes: the caret and the composed text go with it.
void ForgetCaret(HWND hwnd);

}  // namespace platform::ui::detail
