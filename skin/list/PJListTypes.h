// The records of the owner-drawn list control: columns, cells and items, and the list
// notification the control sends its parent. Plain data; any thread.
#pragma once

#include <string>
#include <unordered_map>

#include "platform/ui/controls/ListViewNotify.h"

// Frees a cell value or an item's data; stored beside the value it frees.
using PJLIST_FREE_ROUTINE = void (*)(ULONG_PTR value);

struct PJLISTCTRL_DATA_COL {
  std::string title;
  int width = 0;
  int minWidth = 0;      // never negative
  int columnNumber = 0;  // unique in the control, never reused: cells are keyed by it
  int rightEdge = 0;     // client x of the right edge, from the last header paint
  int drawn = 0;         // painted in the last header paint
  int initialWidth = 0;
  int bestWidth = 0;     // widest text reported since the last header paint, 0 for none
  UINT textFormat = 0x48034;  // DT_VCENTER | DT_WORDBREAK | DT_SINGLELINE | DT_END_ELLIPSIS | DT_WORD_ELLIPSIS
  int visible = 1;
};

struct PJLISTCTRL_DATA_SUBITEM {
  std::string text;
  ULONG_PTR value = 0;
  PJLIST_FREE_ROUTINE freeRoutine = nullptr;
};

struct PJLISTCTRL_DATA_ITEM {
  UINT state = 0;  // 1 focused, 2 selected
  int height = 0;  // 0 or less: the control's row height
  ULONG_PTR data = 0;
  PJLIST_FREE_ROUTINE freeData = nullptr;
  RECT rect{0, 0, 0, 0};  // client coordinates, from the last paint
  int visible = 0;
  int mark = 0;  // set by clicks, toggled by Ctrl+click; never painted by the base
  std::unordered_map<int, PJLISTCTRL_DATA_SUBITEM> cells;  // by column number
};

constexpr UINT PJLIST_STATE_FOCUSED = 1;
constexpr UINT PJLIST_STATE_SELECTED = 2;

constexpr UINT WM_PJLIST_SELECTITEM = 0x155C;
constexpr UINT WM_PJLIST_FIRSTPAINT = 0x1DB5;
