// The in-place text box of the text tools: a bordered frame on the canvas holding a rich
// edit in the pen settings' font and colour over the canvas's background colour. The frame
// grows with the text; Esc asks the canvas to drop it. The program keeps at most one
// (CDrawWnd::s_textBox); the canvas creates it, reads it and destroys it.
// Thread: the UI thread.
#pragma once

#include <memory>
#include <string>

#include "board/DrawWnd.h"
#include "platform/ui/gdi/Font.h"
#include "platform/ui/controls/RichEdit.h"

class CRichEdit : public CRichEditCtrl {
 public:
  static constexpr UINT kId = 19237;

  std::unique_ptr<CFont> m_font;
  SIZE m_charSize{};  // the character cell: average width + 5, 1.2 x the text height
  int m_vertical = 0;

 protected:
  void OnChar(UINT nChar, UINT repeatCount, UINT flags) override;
};

class CEditExEx : public CWnd, public CanvasTextBox {
 public:
  explicit CEditExEx(BOOL vertical);
  ~CEditExEx() override;

  BOOL CreateBox(const RECT& rect, CWnd* parent);
  void SetTextFont(const LOGFONTW& font, COLORREF color);
  void SetBackColor(COLORREF color);
  // Ten cells wide when empty, else two cells and 40 px wider than the text; a cell taller
  // than the text. Vertical boxes turn the text's extent.
  void AutoSize();

  // What the canvas asks of its text box.
  std::string GetText() override;
  RECT GetWindowRect() override;
  int GetLineHeight() override { return m_edit.m_charSize.cy; }
  void ApplyFont(const LOGFONTW& font, COLORREF color) override { SetTextFont(font, color); }
  void SetBackground(COLORREF color) override { SetBackColor(color); }
  void Focus() override;
  void Destroy() override;

  // The canvas's maker: a box at the point (canvas client coordinates) that lives until the
  // canvas destroys it.
  static CanvasTextBox* MakeForCanvas(CDrawWnd* canvas, POINT at, BOOL vertical);

  CRichEdit m_edit;

 protected:
  void OnSize(UINT type, int cx, int cy) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
