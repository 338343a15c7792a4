// The drop-downs of an annotation tool bar (the main window's panel and the desktop dialog):
// the tool menus (pens, lines, texts, shapes, widths, teaching aids), the colour palette and
// the transparency slider, and the text menu's font boxes. The tool bar that opens them owns
// the objects and creates their windows on each opening; each closes itself once the cursor
// has left it and its opener (checked every 300 ms).
// Thread: the UI thread.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/gdi/Brush.h"
#include "platform/ui/controls/ComboBox.h"
#include "skin/controls/ZBProgressBar.h"
#include "skin/controls/ZBToolBar.h"

class ZBSkinLoader;
struct tagDrawSettings;

constexpr UINT_PTR IDT_MENU_AUTOCLOSE = 123;
constexpr int kDropDownWidth = 140;

// One tool menu; its clicks reach its owner as WM_NOTIFY from this window.
class CToolMenuBar : public ZBToolBar {
 public:
  static constexpr UINT kFontComboId = 2400;
  static constexpr UINT kSizeComboId = 2401;

  CToolMenuBar(CWnd* owner, ZBSkinLoader* loader, const char* skinName, int group);

  // A WS_EX_TOPMOST pop-up owned by the owner, 140 px wide.
  BOOL CreatePopup(int height);

  std::string m_skinName;
  int m_group = 0;
  CWnd* m_ownerWnd = nullptr;
  int m_lastChoice = -1;  // the kind (or flash flag, or aid) chosen last
  UINT_PTR m_timer = 0;
  int m_listDropped = 0;  // one of its combo lists is shown: the menu stays
  // A choice in the face or size box.
  std::function<void()> m_onFontFace;
  std::function<void()> m_onFontSize;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnTimer(UINT_PTR id) override;
  // Its font boxes' commands stay here; the bar hands others up to the owner.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  ZBSkinLoader* m_loader = nullptr;
};

// The colour palette: sixteen swatches, codes 7 to 22.
class CColorMenuBar : public ZBToolBar {
 public:
  static constexpr int kColors = 16;
  static const COLORREF kPalette[kColors];

  CColorMenuBar(CWnd* owner, ZBSkinLoader* loader);
  BOOL CreatePopup(int height);
  // The swatch of a code; 0 (black) outside 7..22.
  static COLORREF ColorOf(int code);

  CWnd* m_ownerWnd = nullptr;
  UINT_PTR m_timer = 0;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnTimer(UINT_PTR id) override;

 private:
  ZBSkinLoader* m_loader = nullptr;
};

// The transparency slider, 0 to 100 %.
class CSliderMenuBar : public ZBProgressBar {
 public:
  static constexpr UINT kValueId = 1;

  CSliderMenuBar(CWnd* owner, ZBSkinLoader* loader);
  BOOL CreatePopup(int height);
  // Writes "percent%" into the value label; with apply m_onApply takes it.
  void SetTransparency(int percent, BOOL apply);
  std::string GetValueText() const;

  CWnd* m_owner = nullptr;
  UINT_PTR m_timer = 0;
  std::function<void(int percent)> m_onApply;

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

// What a click in a tool menu does: one row per menu group and item code, the same for every
// tool bar that opens these menus. The owner writes its log prefix before `what`, runs the
// operation and, unless kUnchanged, makes `lastChoice` the menu's last choice.
enum class MenuOp {
  Pen, FlashPen, FreeLine, Line, Wave, Dash, Arrow, Table, HText, VText, Bold, Italic, Underline,
  Rect, Triangle, Ellipse, Star, Parallelogram, Polygon, Cube, Cuboid, Sphere, Cylinder, Cone, Width, Aid,
};
struct ToolMenuRow {
  static constexpr int kUnchanged = -2;
  int group;
  int code;
  const char* what;
  MenuOp op;
  int value;  // the width or the teaching aid's kind
  int lastChoice;
};
// The row of a menu group's item code; null for codes that do nothing.
const ToolMenuRow* FindToolMenuRow(int group, int code);

// Where the drop-down of a tool bar item opens: its height and the item (the first of its row)
// under which it hangs. Items 9 pen, 10 line, 11 text, 12 shape, 13 aids, 14 width, 15 colour,
// 16 transparency; null for others.
struct DropDownPlace {
  int item;
  int height;
  int under;
};
const DropDownPlace* FindDropDownPlace(int item);

// The tool bar item's sprite becomes the skin image of that name (its "_hot" image for hover
// and press); nothing changes when the skin has no such image.
void SetToolItemIcon(ZBToolBar& bar, ZBSkinLoader* skin, int item, const char* icon);

// Percent of the slider from an alpha, rounding up, and back (rounding down).
int AlphaToPercent(int alpha);
int PercentToAlpha(int percent);

// Face names hold 31 UTF-16 units; a longer name is cut on a character boundary.
void CopyFaceName(char* out, std::size_t capacity, const std::string& face);

// The text menu's face and size boxes under its labels 9 and 10 (label 11 narrowed too),
// filled from the font families and the size list with the settings' face and size selected;
// the face box's choice (or the first face) goes into the settings.
void BuildFontBoxes(CToolMenuBar& menu, ZBSkinLoader* skin, tagDrawSettings* settings, CComboBox& faces,
                    CComboBox& sizes);
// The face box's choice into the settings; FALSE when nothing changed.
BOOL TakeFontFace(CComboBox& faces, tagDrawSettings& settings);
// The size box's choice into the settings (26 points when it holds no number).
BOOL TakeFontSize(CComboBox& sizes, tagDrawSettings& settings);
