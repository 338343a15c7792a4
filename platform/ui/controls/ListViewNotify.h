// The list-view notification record and codes, for list controls that tell their parent
// about selection changes the system list view's way. Plain definitions; any thread.
#pragma once

#include "platform/ui/window/WinMessages.h"

constexpr UINT LVN_FIRST = static_cast<UINT>(-100);
constexpr UINT LVN_ITEMCHANGED = LVN_FIRST - 1;
constexpr UINT LVIF_STATE = 0x0008;

struct NMLISTVIEW {
  NMHDR hdr;
  int iItem = 0;
  int iSubItem = 0;
  UINT uNewState = 0;
  UINT uOldState = 0;
  UINT uChanged = 0;
  POINT ptAction{0, 0};
  LPARAM lParam = 0;
};
using LPNMLISTVIEW = NMLISTVIEW*;

