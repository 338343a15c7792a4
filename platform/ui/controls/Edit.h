// CEdit: a window of the system class "Edit": one line (or many, ES_MULTILINE) of text that
// the user types, selects with keys and mouse, cuts, copies, pastes and undoes (one level;
// undoing again redoes). The layer paints it in the colours its parent gives
// (WM_CTLCOLOREDIT; WM_CTLCOLORSTATIC when read-only or disabled). Typed characters arrive as
// WM_CHAR through the window's procedure before they are inserted, so a subclass filters
// them and calls the default for the ones it keeps. Positions count characters (a character
// beyond U+FFFF is one); texts are UTF-8; a multi-line text breaks lines with "\r\n". The
// parent hears of changes through WM_COMMAND: EN_UPDATE, then EN_CHANGE after every change
// (SetWindowText too), EN_MAXTEXT when text is refused for its length, EN_SETFOCUS,
// EN_KILLFOCUS. Thread: the UI thread only.
#pragma once

#include <string>

#include "platform/ui/window/Wnd.h"

constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;

constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_GETRECT = 0x00B2;
constexpr UINT EM_LINESCROLL = 0x00B6;
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_LINEINDEX = 0x00BB;
constexpr UINT EM_LINELENGTH = 0x00C1;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_GETLINE = 0x00C4;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT EM_CANUNDO = 0x00C6;
constexpr UINT EM_UNDO = 0x00C7;
constexpr UINT EM_LINEFROMCHAR = 0x00C9;
constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;
constexpr UINT EM_SETMARGINS = 0x00D3;
constexpr UINT EM_GETMARGINS = 0x00D4;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;
constexpr UINT EM_POSFROMCHAR = 0x00D6;
constexpr UINT EM_CHARFROMPOS = 0x00D7;

constexpr WPARAM EC_LEFTMARGIN = 0x0001;
constexpr WPARAM EC_RIGHTMARGIN = 0x0002;

constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT EN_UPDATE = 0x0400;
constexpr UINT EN_MAXTEXT = 0x0501;
constexpr UINT EN_HSCROLL = 0x0601;
constexpr UINT EN_VSCROLL = 0x0602;

class CEdit : public CWnd {
 public:
  // A child window of the class "Edit".
  virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // The selection from start to end (end may come first: the caret stands at end); -1 as
  // start removes the selection, -1 as end means the end of the text.
  void SetSel(int start, int end, BOOL noScroll = FALSE);
  void SetSel(DWORD selection, BOOL noScroll = FALSE);
  void GetSel(int& start, int& end) const;
  DWORD GetSel() const;
  void ReplaceSel(const char* text, BOOL canUndo = FALSE);
  // The most characters the control takes; 0 means as many as it can.
  void LimitText(int chars = 0);
  void SetLimitText(UINT chars) { LimitText(static_cast<int>(chars)); }
  UINT GetLimitText() const;
  BOOL CanUndo() const;
  BOOL Undo();
  void EmptyUndoBuffer();
  void Cut();
  void Copy();
  void Paste();
  void Clear();
  BOOL SetReadOnly(BOOL readOnly = TRUE);
  BOOL GetModify() const;
  void SetModify(BOOL modified = TRUE);
  int GetLineCount() const;
  int LineIndex(int line = -1) const;
  int LineLength(int charIndex = -1) const;
  int LineFromChar(int charIndex = -1) const;
  std::string GetLine(int line) const;
  int GetFirstVisibleLine() const;
  void LineScroll(int lines, int chars = 0);
  void SetPasswordChar(char32_t c);
  char32_t GetPasswordChar() const;
  void SetMargins(UINT left, UINT right);
  // Client coordinates of a character's top left; and the character (low word) and line
  // (high word) nearest a client point.
  CPoint PosFromChar(UINT charIndex) const;
  int CharFromPos(CPoint point) const;
  void GetRect(LPRECT rect) const;
};
