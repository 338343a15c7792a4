// The drop-downs of the right-hand panel's annotation tool bar: the tool menus (pens, lines,
// texts, shapes, widths, teaching aids), the colour palette and the transparency slider.
// The panel creates their windows when a button opens them and owns the objects; each
// closes itself once the cursor has left it and its opener (checked every 300 ms).
// Thread: the UI thread.
#pragma once

#include <string>

#include "platform/ui/Brush.h"
#include "skin/ZBProgressBar.h"
#include "skin/ZBToolBar.h"

class CRightWnd;
class ZBSkinLoader;

constexpr UINT_PTR IDT_MENU_AUTOCLOSE = 123;

// One tool menu; its clicks reach the panel, which sets the last choice.
class CWBMenuBar : public ZBToolBar {
 public:
  static constexpr UINT kFontComboId = 2400;
  static constexpr UINT kSizeComboId = 2401;

  CWBMenuBar(CRightWnd* owner, ZBSkinLoader* loader, const char* skinName, int group);

  // A WS_EX_TOPMOST pop-up owned by the panel, 140 px wide.
  BOOL CreatePopup(int height);

  std::string m_skinName;
  int m_group = 0;
  CRightWnd* m_owner = nullptr;
  int m_lastChoice = -1;  // the kind (or flash flag, or aid) chosen last
  UINT_PTR m_timer = 0;
  int m_listDropped = 0;  // one of its combo lists is shown: the menu stays

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnTimer(UINT_PTR id) override;
  // Its font boxes' commands stay here; the bar hands others up to the panel.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  ZBSkinLoader* m_loader = nullptr;
};

// The colour palette: sixteen swatches, codes 7 to 22.
class CWBColorBar : public ZBToolBar {
 public:
  static constexpr int kColors = 16;
  static const COLORREF kPalette[kColors];

  CWBColorBar(CRightWnd* owner, ZBSkinLoader* loader);
  BOOL CreatePopup(int height);
  // The swatch of a code; 0 (black) outside 7..22.
  static COLORREF ColorOf(int code);

  CRightWnd* m_owner = nullptr;
  UINT_PTR m_timer = 0;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnTimer(UINT_PTR id) override;

 private:
  ZBSkinLoader* m_loader = nullptr;
};

// The transparency slider, 0 to 100 %.
class CWBMenuBar2 : public ZBProgressBar {
 public:
  static constexpr UINT kValueId = 1;

  CWBMenuBar2(CWnd* owner, ZBSkinLoader* loader);
  BOOL CreatePopup(int height);
  // Writes "percent%" into the value label; with apply the annotations take it.
  void SetTransparency(int percent, BOOL apply);
  std::string GetValueText() const;

  CWnd* m_owner = nullptr;
  UINT_PTR m_timer = 0;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnTimer(UINT_PTR id) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  ZBSkinLoader* m_loader = nullptr;
  CBrush m_labelBrush;
  CWnd m_label;
  CWnd m_value;
};

// Percent of the slider from an alpha, rounding up, and back (rounding down).
int AlphaToPercent(int alpha);
int PercentToAlpha(int percent);
