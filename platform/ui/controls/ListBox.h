// CListBox: a window of the system class "ListBox": a column of items (a text and a value
// each), one of them selected, scrolled by its vertical bar (WS_VSCROLL), the wheel and the
// keys. LBS_SORT keeps the texts in the order of the system's case-insensitive compare.
// Owner-drawn boxes (LBS_OWNERDRAWFIXED) ask their parent for the item height once
// (WM_MEASUREITEM) and for every item's picture (WM_DRAWITEM, ODT_LISTBOX); without
// LBS_HASSTRINGS such a box keeps the value given in place of a text as the item's data. It
// paints in the colours its parent gives (WM_CTLCOLORLISTBOX). The parent hears through
// WM_COMMAND: LBN_SELCHANGE and LBN_DBLCLK from the user (with LBS_NOTIFY), LBN_SETFOCUS and
// LBN_KILLFOCUS. Texts are UTF-8; a text's length counts bytes (the buffer it needs, without
// the terminator). Thread: the UI thread only.
#pragma once

#include <string>

#include "platform/ui/window/Wnd.h"

constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_NOREDRAW = 0x0004;
constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020;
constexpr DWORD LBS_HASSTRINGS = 0x0040;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
constexpr DWORD LBS_WANTKEYBOARDINPUT = 0x0400;
constexpr DWORD LBS_DISABLENOSCROLL = 0x1000;
constexpr DWORD LBS_NOSEL = 0x4000;
constexpr DWORD LBS_STANDARD = LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER;

constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETSEL = 0x0187;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_SELECTSTRING = 0x018C;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_FINDSTRING = 0x018F;
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_GETITEMRECT = 0x0198;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr UINT LB_SETCARETINDEX = 0x019E;
constexpr UINT LB_GETCARETINDEX = 0x019F;
constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
constexpr UINT LB_ITEMFROMPOINT = 0x01A9;

constexpr LRESULT LB_OKAY = 0;
constexpr LRESULT LB_ERR = -1;
constexpr LRESULT LB_ERRSPACE = -2;

constexpr UINT LBN_ERRSPACE = static_cast<UINT>(-2);
constexpr UINT LBN_SELCHANGE = 1;
constexpr UINT LBN_DBLCLK = 2;
constexpr UINT LBN_SELCANCEL = 3;
constexpr UINT LBN_SETFOCUS = 4;
constexpr UINT LBN_KILLFOCUS = 5;

class CListBox : public CWnd {
 public:
  // A child window of the class "ListBox".
  virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // The index the item got (sorted boxes place it by its text), or LB_ERR.
  int AddString(const char* text);
  // At `index` (-1: at the end), never sorted.
  int InsertString(int index, const char* text);
  // How many items are left, or LB_ERR for a wrong index.
  int DeleteString(UINT index);
  void ResetContent();
  int GetCount() const;
  int GetCurSel() const;
  // -1 clears the selection; LB_ERR then, and for a wrong index.
  int SetCurSel(int index);
  int GetSel(int index) const;
  int GetText(int index, char* buffer) const;
  void GetText(int index, std::string& text) const;
  int GetTextLen(int index) const;
  // The first item after `startAfter` (-1: from the top, wrapping round) whose text begins
  // with `text`, case aside; FindStringExact wants the whole text.
  int FindString(int startAfter, const char* text) const;
  int FindStringExact(int startAfter, const char* text) const;
  int SelectString(int startAfter, const char* text);
  DWORD_PTR GetItemData(int index) const;
  int SetItemData(int index, DWORD_PTR data);
  void* GetItemDataPtr(int index) const;
  int SetItemDataPtr(int index, void* data);
  int GetItemHeight(int index) const;
  int SetItemHeight(int index, UINT height);
  int GetItemRect(int index, LPRECT rect) const;
  int GetTopIndex() const;
  int SetTopIndex(int index);
  int GetCaretIndex() const;
  // The item nearest a client point (low word) and 1 in the high word when the point lies
  // outside the items.
  UINT ItemFromPoint(CPoint point, BOOL& outside) const;

  // Owner draw: the parent hands WM_DRAWITEM and WM_MEASUREITEM back here when it does not
  // handle them itself.
  virtual void DrawItem(LPDRAWITEMSTRUCT item);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT item);

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
