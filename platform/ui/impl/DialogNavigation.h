// What the dialog code shares about a dialog's controls: their order and moving the focus
// among them. Only platform/ui includes this header. Thread: the UI thread only.
#pragma once

#include <vector>

#include "platform/base/WinTypes.h"

namespace platform::ui::detail {

// The controls of a dialog in tab order (the stacking order of its children, the top one
// first); the controls of a child with WS_EX_CONTROLPARENT take its place.
std::vector<HWND> DialogControls(HWND dialog);
// Every control of the group the control is in (from the control with WS_GROUP that starts
// it to the next one), hidden and disabled ones too.
std::vector<HWND> GroupOf(HWND dialog, HWND control);
// Visible, enabled and a tab stop.
bool IsTabStop(HWND control);
// The focus goes to the control as the dialog keys move it: an edit control's text is
// selected on the way in.
void FocusDialogControl(HWND control);

}  // namespace platform::ui::detail
