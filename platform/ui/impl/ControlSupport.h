// What the layer's control classes share: asking the parent for colours, the control's font,
// telling the parent through WM_COMMAND. Only platform/ui includes this header.
// Thread: the UI thread only.
#pragma once

#include <string>

#include "platform/ui/window/Wnd.h"

class CDC;

namespace platform::ui::detail {

// Asks the parent for the control's brush and text colours (WM_CTLCOLOR* = message) on
// `dc`; the system's answer when the control has no parent or the parent gives no brush.
HBRUSH ControlColors(HWND hwnd, UINT message, CDC& dc);
// The same question asked of a given window (a pop-up list asks the parent of its combo box).
HBRUSH ControlColors(HWND parent, HWND hwnd, UINT message, CDC& dc);
// A control that keeps its own colours (a rich edit) is not asked of its parent: these answer
// instead, until they are cleared when the control goes.
void SetOwnControlColors(HWND hwnd, COLORREF text, COLORREF back);
void ClearOwnControlColors(HWND hwnd);
// The system's colours for a control nobody colours (DefWindowProc's answer).
HBRUSH DefaultControlColors(UINT message, CDC* dc);
// Selects the control's font (WM_GETFONT) into the DC when it has one.
void SelectControlFont(HWND hwnd, CDC& dc);
// The height of a line in the control's font (at least 1).
int ControlFontHeight(HWND hwnd);
// An item's text asked with a list's length and text messages (LB_ or CB_); empty for a
// wrong index.
std::string ItemTextByMessages(HWND hwnd, UINT lengthMessage, UINT textMessage, int index);
// WM_DRAWITEM to the parent for the whole of an owner-drawn control.
void AskParentToDraw(HWND hwnd, UINT ctlType, HDC hdc, const RECT& rect, UINT itemState);
// WM_COMMAND (id, code) to the parent. The parent may destroy the control meanwhile.
void NotifyParent(HWND hwnd, UINT code);

}  // namespace platform::ui::detail
