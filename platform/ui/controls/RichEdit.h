// CRichEditCtrl: a window of the class "RICHEDIT50W": the edit control's typing, selection,
// undo and clipboard, with a background colour of its own (EM_SETBKGNDCOLOR), one character
// format for the whole text (EM_SETCHARFORMAT with SCF_ALL: colour, bold, italic,
// underline), selections as CHARRANGE (EM_EXGETSEL, EM_EXSETSEL), and vertical text
// (ES_VERTICAL: characters top to bottom, lines as columns from right to left, the caret
// and a click placed in that layout). The parent hears EN_CHANGE after every change and
// EN_IMECHANGE whenever the input method's composition changes. Thread: the UI thread only.
#pragma once

#include "platform/ui/controls/Edit.h"

constexpr DWORD ES_VERTICAL = 0x00400000;

constexpr UINT EM_EXGETSEL = 0x0434;
constexpr UINT EM_EXSETSEL = 0x0437;
constexpr UINT EM_SETBKGNDCOLOR = 0x0443;
constexpr UINT EM_SETCHARFORMAT = 0x0444;

constexpr UINT EN_IMECHANGE = 0x0707;

constexpr WPARAM SCF_DEFAULT = 0x0000;
constexpr WPARAM SCF_SELECTION = 0x0001;
constexpr WPARAM SCF_ALL = 0x0004;

constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_ITALIC = 0x00000002;
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_STRIKEOUT = 0x00000008;
constexpr DWORD CFM_PROTECTED = 0x00000010;
constexpr DWORD CFM_LINK = 0x00000020;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFE_BOLD = CFM_BOLD;
constexpr DWORD CFE_ITALIC = CFM_ITALIC;
constexpr DWORD CFE_UNDERLINE = CFM_UNDERLINE;
constexpr DWORD CFE_AUTOCOLOR = CFM_COLOR;

struct CHARRANGE {
  LONG cpMin = 0;
  LONG cpMax = 0;  // -1: the end of the text
};

// The Windows record, 92 bytes there; the face name is not used by the control.
struct CHARFORMATW {
  UINT cbSize = 92;
  DWORD dwMask = 0;
  DWORD dwEffects = 0;
  LONG yHeight = 0;
  LONG yOffset = 0;
  COLORREF crTextColor = 0;
  BYTE bCharSet = 0;
  BYTE bPitchAndFamily = 0;
  char16_t szFaceName[32] = {};
};

class CRichEditCtrl : public CEdit {
 public:
  // A child window of the class "RICHEDIT50W".
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) override;
  // wParam 0: this colour; a non-zero wParam goes back to the system's window colour.
  COLORREF SetBackgroundColor(BOOL useSystemColor, COLORREF color);
  BOOL SetCharFormat(WPARAM scope, const CHARFORMATW& format);
  void GetSel(CHARRANGE& range) const;
  void SetSel(CHARRANGE& range);
  using CEdit::GetSel;
  using CEdit::SetSel;
};
