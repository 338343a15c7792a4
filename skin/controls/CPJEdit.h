// CPJEdit: the edit control of the attribute panels, settings dialogs and in-place editors.
// It tells an owner window when it gets the focus (WM_PJEDIT_FOCUS), when editing ends (focus
// lost, or a left click outside it while it holds the mouse: WM_PJEDIT_DONE) and when Enter
// or Esc is pressed (WM_PJEDIT_KEY); it shows a grey hint while empty and not focused;
// handles Ctrl+A, C, V, X and Z itself; and can restrict input to numbers with a number of
// decimals, a maximum length and a clamped range. Pasted text follows the same rules as
// typed text; a paste that breaks one is refused whole. `ATTRI_FIELD` is one labelled field
// of an attribute panel with its edit.
// Thread: the UI thread only.
#pragma once

#include <string>

#include "platform/ui/gdi/Brush.h"
#include "platform/ui/controls/Edit.h"

class CDC;
class ZBSkinLoader;

constexpr UINT WM_PJEDIT_DONE = 0x22DD;   // wParam: the edit's HWND; lParam: its control id
constexpr UINT WM_PJEDIT_FOCUS = 0x22DE;  // wParam: the edit's HWND; lParam: its control id
constexpr UINT WM_PJEDIT_KEY = 0x22DF;    // wParam: 13 or 27; lParam: the control id

class CPJEdit : public CEdit {
 public:
  // A null owner means the parent, found when the window is created.
  CPJEdit(CWnd* owner = nullptr, const char* initialText = nullptr, const char* hintText = nullptr);
  ~CPJEdit() override;

  // The skin whose texts and fonts every numeric edit uses (the default face "font_default"
  // and the hint's font "font_songti12_normal"); null: none. Set once by the program.
  static void SetSkinLoader(ZBSkinLoader* loader);

  BOOL PreTranslateMessage(MSG* msg) override;
  HBRUSH CtlColor(CDC* dc, UINT ctlColor) override;

  // Set by the creator right after construction, before or right after Create.
  CWnd* m_pOwner;
  std::string m_strInitText;
  std::string m_strHintText;
  BOOL m_bNotified = FALSE;   // set by the first notification, never cleared
  BOOL m_bRepeat = TRUE;      // FALSE: only the first notification is sent
  BOOL m_bSelectAll = FALSE;  // when created: select the whole text
  BOOL m_bFocus = FALSE;      // when created: take the focus
  BOOL m_bCapture = FALSE;    // when created: take the mouse
  CBrush m_brushWhite;
  int m_nMaxLength = -1;  // characters; -1: none
  int m_nDecimals = -1;   // -1: free text; 0: integers; n: at most n digits after the point
  BOOL m_bRange = FALSE;  // clamp to [m_dMin, m_dMax]
  double m_dMin = 0;
  double m_dMax = 0;
  COLORREF m_clrBack = 0;
  BOOL m_bFocused = FALSE;
  COLORREF m_clrHint = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  void OnSetFocus(CWnd* oldWnd) override;
  void OnKillFocus(CWnd* newWnd) override;
  void OnChar(UINT nChar, UINT repeatCount, UINT flags) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;

 private:
  // Sends the message to the owner by the notification rule.
  void Notify(UINT message, WPARAM wParam, LPARAM lParam);
  // The rules a numeric field keeps after text went in (typed `c`, or pasted when c is 0):
  // puts the old text back when one is broken, or clamps to the range.
  void KeepRules(const std::string& oldText, int oldStart, int oldEnd, char32_t c);
  void PasteChecked();
  // The grey hint shown in place of an empty, unfocused field.
  void DrawHint(CDC& dc, const CRect& client);
};

struct ATTRI_FIELD {
  ATTRI_FIELD() = default;
  ~ATTRI_FIELD();
  ATTRI_FIELD(const ATTRI_FIELD&) = delete;
  ATTRI_FIELD& operator=(const ATTRI_FIELD&) = delete;

  // The label (in white, in the program's standard font) from `indent` inside the rectangle;
  // then, for a field without an edit, its value; for one with an edit, the white box under
  // the edit, framed blue while the edit has the focus (state 1).
  void Draw(CDC* dc, int indent) const;
  // How wide the label draws, in the font Draw uses.
  int LabelWidth(CDC* dc) const;

  CPJEdit* edit = nullptr;  // owned; destroyed with its window
  RECT rect{0, 0, 0, 0};
  std::string name;
  int state = 0;
  std::string label;
  std::string value;
};
