// What the combo box needs of the list box it drops down: the list, a pop-up of the class
// "ListBox", draws its items for the combo box's parent (ODT_COMBOBOX, the combo box's id and
// handle, WM_CTLCOLORLISTBOX to that parent) and tells nobody of changes, since the combo box
// drives it. Only platform/ui includes this header. Thread: the UI thread only.
#pragma once

#include <string>

#include "platform/base/WinTypes.h"

namespace platform::ui::detail {

// The next list box created belongs to this combo box (set just before creating it).
void NextListBelongsTo(HWND combo);
// An item's text as the list keeps it (empty for a wrong index or an owner-drawn list
// without texts).
std::string ListItemText(HWND list, int index);
// Draws one item of the list the way the list box does, into `hdc` at `rect`, for the
// owner that `asker` names (a list box or a combo box): owner draw through the asker's
// parent, else the text with the highlight when selected. -1 draws an empty item.
void DrawListItem(HWND list, HWND asker, UINT ctlType, HDC hdc, const RECT& rect, int index, UINT state);

}  // namespace platform::ui::detail
