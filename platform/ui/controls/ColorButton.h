// A colour button: an owner-drawn push button showing a colour swatch. A click opens a
// palette pop-up under it; picking a cell (or a colour from the "More colours…" dialog)
// makes it the button's colour and sends WM_COMMAND (id, BN_CLICKED) to the button's parent.
// Thread: the UI thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls/Button.h"

class CMFCColorButton : public CButton {
 public:
  CMFCColorButton();
  ~CMFCColorButton() override;

  BOOL Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) override;

  COLORREF GetColor() const { return m_color; }
  void SetColor(COLORREF color, BOOL redraw = TRUE);
  // Cells per row of the palette (at least 1).
  void SetColumnsNumber(int columns);
  int GetColumnsNumber() const { return m_columns; }
  void SetPalette(std::vector<COLORREF> colors);
  const std::vector<COLORREF>& GetPalette() const { return m_palette; }
  // The label of the palette's last row, which opens the colour dialog; empty hides the row.
  void EnableOtherButton(const std::string& label, BOOL enable = TRUE);

  // Opens (or closes) the palette under the button.
  void ShowPalette(BOOL show);
  // The palette pop-up while it is open, else null.
  CWnd* GetPaletteWnd() const;
  // What picking a cell does: the colour becomes the button's and its parent hears of it.
  void PickColor(COLORREF color);
  // The dialog of "More colours…": FALSE when cancelled. Tests replace it.
  static std::function<BOOL(CWnd* owner, COLORREF* color)> s_chooseColor;

  void DrawItem(LPDRAWITEMSTRUCT item) override;

 protected:
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
  void OnDestroy() override;

 private:
  friend class ColorPalettePopup;
  COLORREF m_color = RGB(0, 0, 0);
  int m_columns = 8;
  std::vector<COLORREF> m_palette;
  std::string m_otherLabel = "More colours…";
  CWnd* m_popup = nullptr;  // owned by its window: it deletes itself when destroyed
};

// The toolkit's colour dialog, modal over `owner`, starting at *color; FALSE when cancelled.
BOOL ChooseColorDialog(CWnd* owner, COLORREF* color);
