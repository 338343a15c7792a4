// CComboBox: a window of the system class "ComboBox": a selection field with a button that
// drops down a list of items. CBS_DROPDOWNLIST shows the selected item's text in the field;
// CBS_DROPDOWN puts an edit ("Edit", a CEdit) in the field, whose text the user types.
// The list holds the items as a list box does (CBS_SORT, CBS_HASSTRINGS, owner draw with
// CBS_OWNERDRAWFIXED: WM_MEASUREITEM and WM_DRAWITEM with ODT_COMBOBOX; the field is drawn
// with ODS_COMBOBOXEDIT). The window is as tall as its field; the given height is not used,
// the list shows up to 30 items and scrolls the rest.
//
// The dropped list is a pop-up that closes when the user picks an item (CBN_SELENDOK,
// CBN_CLOSEUP, then CBN_SELCHANGE when the selection changed), and on a click outside it,
// Esc, or the focus leaving the combo box (CBN_SELENDCANCEL, CBN_CLOSEUP; the selection
// stays what it was). Other notifications to the parent (WM_COMMAND): CBN_DROPDOWN before
// the list shows, CBN_SELCHANGE for a selection changed with the keys, CBN_EDITUPDATE and
// CBN_EDITCHANGE as the user changes the edit's text, CBN_SETFOCUS, CBN_KILLFOCUS.
// Texts are UTF-8; lengths count bytes. Thread: the UI thread only.
#pragma once

#include <string>

#include "platform/ui/window/Wnd.h"

constexpr DWORD CBS_SIMPLE = 0x0001;
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x0020;
constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
constexpr DWORD CBS_SORT = 0x0100;
constexpr DWORD CBS_HASSTRINGS = 0x0200;
constexpr DWORD CBS_NOINTEGRALHEIGHT = 0x0400;
constexpr DWORD CBS_DISABLENOSCROLL = 0x0800;

constexpr UINT CB_GETEDITSEL = 0x0140;
constexpr UINT CB_LIMITTEXT = 0x0141;
constexpr UINT CB_SETEDITSEL = 0x0142;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;
constexpr UINT CB_SELECTSTRING = 0x014D;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_GETDROPPEDCONTROLRECT = 0x0152;
constexpr UINT CB_SETITEMHEIGHT = 0x0153;
constexpr UINT CB_GETITEMHEIGHT = 0x0154;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
constexpr UINT CB_GETTOPINDEX = 0x015B;
constexpr UINT CB_SETTOPINDEX = 0x015C;
constexpr UINT CB_GETDROPPEDWIDTH = 0x015F;
constexpr UINT CB_SETDROPPEDWIDTH = 0x0160;

constexpr LRESULT CB_OKAY = 0;
constexpr LRESULT CB_ERR = -1;
constexpr LRESULT CB_ERRSPACE = -2;

constexpr UINT CBN_ERRSPACE = static_cast<UINT>(-1);
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_DBLCLK = 2;
constexpr UINT CBN_SETFOCUS = 3;
constexpr UINT CBN_KILLFOCUS = 4;
constexpr UINT CBN_EDITCHANGE = 5;
constexpr UINT CBN_EDITUPDATE = 6;
constexpr UINT CBN_DROPDOWN = 7;
constexpr UINT CBN_CLOSEUP = 8;
constexpr UINT CBN_SELENDOK = 9;
constexpr UINT CBN_SELENDCANCEL = 10;

class CComboBox : public CWnd {
 public:
  // A child window of the class "ComboBox".
  virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // The index the item got (sorted boxes place it by its text), or CB_ERR.
  int AddString(const char* text);
  // At `index` (-1: at the end), never sorted.
  int InsertString(int index, const char* text);
  // How many items are left, or CB_ERR for a wrong index.
  int DeleteString(UINT index);
  void ResetContent();
  int GetCount() const;
  int GetCurSel() const;
  // -1 clears the selection (and returns CB_ERR, as a wrong index does).
  int SetCurSel(int index);
  int GetLBText(int index, char* buffer) const;
  void GetLBText(int index, std::string& text) const;
  int GetLBTextLen(int index) const;
  // The first item after `startAfter` (-1: from the top, wrapping round) whose text begins
  // with `text`, case aside; FindStringExact wants the whole text. SelectString selects it.
  int FindString(int startAfter, const char* text) const;
  int FindStringExact(int startAfter, const char* text) const;
  int SelectString(int startAfter, const char* text);
  DWORD_PTR GetItemData(int index) const;
  int SetItemData(int index, DWORD_PTR data);
  void* GetItemDataPtr(int index) const;
  int SetItemDataPtr(int index, void* data);
  // -1: the selection field; else the list's items.
  int GetItemHeight(int index) const;
  int SetItemHeight(int index, UINT height);
  int GetTopIndex() const;
  int SetTopIndex(int index);
  void ShowDropDown(BOOL show = TRUE);
  BOOL GetDroppedState() const;
  // The dropped list's rectangle in screen coordinates.
  void GetDroppedControlRect(LPRECT rect) const;
  int GetDroppedWidth() const;
  // The list is at least this wide (never narrower than the combo box).
  int SetDroppedWidth(UINT width);
  // The edit of a CBS_DROPDOWN box: its selection (start in the low word) and text limit.
  DWORD GetEditSel() const;
  BOOL SetEditSel(int start, int end);
  BOOL LimitText(int chars);

  // Owner draw: the parent hands WM_DRAWITEM and WM_MEASUREITEM back here when it does not
  // handle them itself.
  virtual void DrawItem(LPDRAWITEMSTRUCT item);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT item);

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
