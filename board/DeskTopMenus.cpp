// The desktop dialog's drop-downs: which one an item opens, where, what opening it chooses,
// what a click in a tool menu does, and the text menu's font boxes.
#include "board/BoardHost.h"
#include "board/DeskTopDlg.h"
#include "board/DeskTopHost.h"
#include "board/DlgPolygonParam.h"
#include "board/HandBoard.h"
#include "board/JiaoJu.h"
#include "core/Log.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/WinStyles.h"
#include "skin/ZBSkinLoader.h"

namespace {

constexpr int kUnchanged = -2;
// A click this soon after the dialog closed a drop-down is the click that closed it.
constexpr DWORD kReopenMs = 100;

ZBSkinLoader* BoardSkin() {
  BoardHost* host = GetBoardHost();
  return host ? host->GetBoardSkin() : nullptr;
}

INT_PTR RunPolygonDialog(CWnd* parent, int& sides) {
  CDlgPolygonParam dialog(parent);
  dialog.m_sides = sides;
  const INT_PTR result = dialog.DoModal();
  sides = dialog.m_sides;
  return result;
}

// What each tool menu item does: one row per menu and code.
struct MenuRow {
  int group;
  int code;
  const char* log;
  void (*act)(CDeskTopDlg&);
  int lastChoice;  // kUnchanged: the menu keeps its last choice
};

const MenuRow kMenuRows[] = {
    {0, 7, "电脑桌面：批注：笔", [](CDeskTopDlg& d) { d.SelectPen(); }, 0},
    {0, 8, "电脑桌面：批注：闪笔", [](CDeskTopDlg& d) { d.SelectFlashPen(); }, 1},
    {1, 7, "电脑桌面：批注：任意线", [](CDeskTopDlg& d) { d.SelectFreeLine(); }, DRAWKIND_PEN},
    {1, 8, "电脑桌面：批注：直线", [](CDeskTopDlg& d) { d.SelectLine(); }, DRAWKIND_LINE},
    {1, 9, "电脑桌面：批注：波浪线", [](CDeskTopDlg& d) { d.SelectWaveLine(); }, DRAWKIND_WAVE},
    {1, 10, "电脑桌面：批注：点划线", [](CDeskTopDlg& d) { d.SelectDashLine(); }, DRAWKIND_DASH},
    {1, 11, "电脑桌面：批注：箭头", [](CDeskTopDlg& d) { d.SelectArrow(); }, DRAWKIND_ARROW},
    {1, 12, "电脑桌面：批注：表格", [](CDeskTopDlg& d) { d.SelectTable(); }, DRAWKIND_TABLE},
    {2, 7, "电脑桌面：批注：横排文字", [](CDeskTopDlg& d) { d.SelectHText(); }, DRAWKIND_HTEXT},
    {2, 8, "电脑桌面：批注：竖排文字", [](CDeskTopDlg& d) { d.SelectVText(); }, DRAWKIND_VTEXT},
    {2, 12, "电脑桌面：批注：文字粗体", [](CDeskTopDlg& d) { d.ToggleBold(); }, kUnchanged},
    {2, 13, "电脑桌面：批注：文字斜体", [](CDeskTopDlg& d) { d.ToggleItalic(); }, kUnchanged},
    {2, 14, "电脑桌面：批注：文字下划线", [](CDeskTopDlg& d) { d.ToggleUnderline(); }, kUnchanged},
    {3, 7, "电脑桌面：批注：矩形", [](CDeskTopDlg& d) { d.SelectRect(); }, DRAWKIND_RECT},
    {3, 8, "电脑桌面：批注：三角形", [](CDeskTopDlg& d) { d.SelectTriangle(); }, DRAWKIND_TRIANGLE},
    {3, 9, "电脑桌面：批注：圆形", [](CDeskTopDlg& d) { d.SelectEllipse(); }, DRAWKIND_ELLIPSE},
    {3, 10, "电脑桌面：批注：五角星", [](CDeskTopDlg& d) { d.SelectStar(); }, DRAWKIND_STAR},
    {3, 11, "电脑桌面：批注：平行四边形", [](CDeskTopDlg& d) { d.SelectParallelogram(); }, DRAWKIND_PARALLELOGRAM},
    {3, 12, "电脑桌面：批注：多边形", [](CDeskTopDlg& d) { d.SelectPolygon(); }, DRAWKIND_POLYGON},
    {3, 13, "电脑桌面：批注：正方体", [](CDeskTopDlg& d) { d.SelectCube(); }, DRAWKIND_CUBE},
    {3, 14, "电脑桌面：批注：长方体", [](CDeskTopDlg& d) { d.SelectCuboid(); }, DRAWKIND_CUBOID},
    {3, 15, "电脑桌面：批注：球体", [](CDeskTopDlg& d) { d.SelectSphere(); }, DRAWKIND_SPHERE},
    {3, 16, "电脑桌面：批注：圆柱", [](CDeskTopDlg& d) { d.SelectCylinder(); }, DRAWKIND_CYLINDER},
    {3, 17, "电脑桌面：批注：圆锥", [](CDeskTopDlg& d) { d.SelectCone(); }, DRAWKIND_CONE},
    {3, 18, "电脑桌面：批注：表格", [](CDeskTopDlg& d) { d.SelectTable(); }, DRAWKIND_TABLE},
    {4, 7, "电脑桌面：批注：笔粗细 1", [](CDeskTopDlg& d) { d.SetPenWidth(1); }, kUnchanged},
    {4, 8, "电脑桌面：批注：笔粗细 2", [](CDeskTopDlg& d) { d.SetPenWidth(2); }, kUnchanged},
    {4, 9, "电脑桌面：批注：笔粗细 5", [](CDeskTopDlg& d) { d.SetPenWidth(5); }, kUnchanged},
    {4, 10, "电脑桌面：批注：笔粗细 10", [](CDeskTopDlg& d) { d.SetPenWidth(10); }, kUnchanged},
    {4, 11, "电脑桌面：批注：笔粗细 20", [](CDeskTopDlg& d) { d.SetPenWidth(20); }, kUnchanged},
    {6, 7, "电脑桌面：批注：教具 直尺", [](CDeskTopDlg& d) { d.AddTeachingAid(JIAOJU_RULER); }, JIAOJU_RULER},
    {6, 8, "电脑桌面：批注：教具 等腰三角形", [](CDeskTopDlg& d) { d.AddTeachingAid(JIAOJU_ISOSCELES_TRIANGLE); },
     JIAOJU_ISOSCELES_TRIANGLE},
    {6, 9, "电脑桌面：批注：教具 直角三角形", [](CDeskTopDlg& d) { d.AddTeachingAid(JIAOJU_RIGHT_TRIANGLE); },
     JIAOJU_RIGHT_TRIANGLE},
    {6, 10, "电脑桌面：批注：教具 量角器", [](CDeskTopDlg& d) { d.AddTeachingAid(JIAOJU_PROTRACTOR); },
     JIAOJU_PROTRACTOR},
    {6, 11, "电脑桌面：批注：教具 圆规", [](CDeskTopDlg& d) { d.AddTeachingAid(JIAOJU_COMPASS); }, JIAOJU_COMPASS},
};

// Height of each drop-down and the item it opens under.
struct DropPlace {
  int item;
  int height;
  int under;
};
const DropPlace kPlaces[] = {
    {CDeskTopDlg::kItemPen, 86, CDeskTopDlg::kItemMouse},    {CDeskTopDlg::kItemLine, 192, CDeskTopDlg::kItemLine},
    {CDeskTopDlg::kItemText, 238, CDeskTopDlg::kItemLine},   {CDeskTopDlg::kItemShape, 476, CDeskTopDlg::kItemLine},
    {CDeskTopDlg::kItemAids, 198, CDeskTopDlg::kItemAids},   {CDeskTopDlg::kItemWidth, 140, CDeskTopDlg::kItemAids},
    {CDeskTopDlg::kItemColor, 160, CDeskTopDlg::kItemAids},  {CDeskTopDlg::kItemAlpha, 80, CDeskTopDlg::kItemAlpha},
};

const DropPlace* PlaceOf(int item) {
  for (const DropPlace& place : kPlaces) {
    if (place.item == item) return &place;
  }
  return nullptr;
}

}  // namespace

INT_PTR (*CDeskTopDlg::s_tableDialog)(CWnd*, int&, int&) = nullptr;
INT_PTR (*CDeskTopDlg::s_polygonDialog)(CWnd*, int&) = &RunPolygonDialog;

CDeskMenuBarTool::CDeskMenuBarTool(CDeskTopDlg* owner, ZBSkinLoader* loader, const char* skinName, int group)
    : CToolMenuBar(owner, loader, skinName, group) {
  m_onFontFace = [owner] { owner->OnFontNameChange(); };
  m_onFontSize = [owner] { owner->OnFontSizeChange(); };
}

CDeskColorBar::CDeskColorBar(CDeskTopDlg* owner, ZBSkinLoader* loader) : CColorMenuBar(owner, loader) {}

CDeskMenuBarSlider::CDeskMenuBarSlider(CDeskTopDlg* owner, ZBSkinLoader* loader) : CSliderMenuBar(owner, loader) {}

void CDeskTopDlg::RepaintCanvas() {
  if (m_canvas.m_hWnd) m_canvas.Invalidate(FALSE);
}

// ---- the opener ----

void CDeskTopDlg::OnMenuItem(int item) {
  const int kind = GetStoredKind(item);
  if (kind != 0) {
    if (m_host) m_host->SetMainDrawKind(kind);
    if ((item == kItemLine || item == kItemText || item == kItemShape) && m_toolBar.m_hWnd) m_toolBar.SelectInGroup(item);
  }
  OpenToolMenu(item);
}

CWnd* CDeskTopDlg::DropDownFor(int item) {
  const DropPlace* place = PlaceOf(item);
  if (!place) return nullptr;
  CToolMenuBar* menu = nullptr;
  switch (item) {
    case kItemPen: menu = m_penMenu.get(); break;
    case kItemLine: menu = m_lineMenu.get(); break;
    case kItemText: menu = m_textMenu.get(); break;
    case kItemShape: menu = m_shapeMenu.get(); break;
    case kItemAids: menu = m_aidMenu.get(); break;
    case kItemWidth: menu = m_widthMenu.get(); break;
    case kItemColor:
      if (!m_colorBar->m_hWnd && !m_colorBar->CreatePopup(place->height)) return nullptr;
      return m_colorBar.get();
    case kItemAlpha:
      if (!m_slider->m_hWnd && !m_slider->CreatePopup(place->height)) return nullptr;
      return m_slider.get();
    default: return nullptr;
  }
  if (!menu->m_hWnd) {
    if (!menu->CreatePopup(place->height)) return nullptr;
    if (item == kItemText) BuildFontBoxes(*m_textMenu, BoardSkin(), &m_settings, m_fontCombo, m_sizeCombo);
  }
  return menu;
}

void CDeskTopDlg::OpenToolMenu(int item) {
  static bool s_busy = false;
  if (s_busy) return;
  s_busy = true;
  struct Clear {
    ~Clear() { s_busy = false; }
  } clear;

  // A drop-down that closed itself is no longer open.
  if (m_popup && (!m_popup->m_hWnd || !m_popup->IsWindowVisible())) {
    m_popup = nullptr;
    m_popupItem = -1;
  }
  if (m_popup) {
    CRect area;
    m_popup->GetWindowRect(&area);
    POINT cursor{};
    if (CursorPos(&cursor) && area.PtInRect(cursor)) return;
  }
  if (Now() - m_popupHiddenTick <= kReopenMs) return;
  if (m_popup) {
    if (m_popupItem == item) return;
    m_popup->ShowWindow(SW_HIDE);
    m_popup = nullptr;
    m_popupItem = -1;
  }
  m_popupItem = item;
  CWnd* popup = DropDownFor(item);
  if (!popup) {
    m_popupItem = -1;
    return;
  }
  switch (item) {
    case kItemPen:
      if (m_penMenu->m_lastChoice == -1) m_penMenu->m_lastChoice = 0;
      ApplyPenFlash(m_penMenu->m_lastChoice);
      break;
    case kItemLine:
      if (m_lineMenu->m_lastChoice == -1) m_lineMenu->m_lastChoice = DRAWKIND_PEN;
      ApplyKind(m_lineMenu->m_lastChoice);
      break;
    case kItemText:
      if (m_textMenu->m_lastChoice == -1) {
        SetToolItem(TRUE, kItemText, "ico_text", DRAWKIND_HTEXT);
        m_textMenu->m_lastChoice = DRAWKIND_HTEXT;
        m_popupItem = item;  // the item routine forgot it
      }
      ApplyKind(m_textMenu->m_lastChoice);
      break;
    case kItemShape:
      if (m_shapeMenu->m_lastChoice == -1) {
        SetToolItem(TRUE, kItemShape, "ico_rect", DRAWKIND_RECT);
        m_shapeMenu->m_lastChoice = DRAWKIND_RECT;
        m_popupItem = item;
      }
      ApplyKind(m_shapeMenu->m_lastChoice);
      break;
    case kItemAlpha: {
      const int percent = AlphaToPercent(m_settings.alpha);
      m_slider->SetPos(percent);
      m_slider->SetThumbPos(percent);
      ShowAlpha(percent, FALSE);
      break;
    }
    default:
      break;
  }
  const DropPlace* place = PlaceOf(item);
  CRect button(0, 0, 0, 0);
  if (m_toolBar.m_hWnd) {
    m_toolBar.GetItemRect(place->under, &button);
    m_toolBar.ClientToScreen(&button);
  }
  popup->SetWindowPos(nullptr, button.left, button.bottom, kDropDownWidth, place->height, SWP_NOZORDER | SWP_NOACTIVATE);
  popup->ShowWindow(SW_SHOW);
  popup->SetFocus();
  m_popup = popup;
}

void CDeskTopDlg::OnMenuChoice(CToolMenuBar* menu, int code) {
  for (const MenuRow& row : kMenuRows) {
    if (row.group != menu->m_group || row.code != code) continue;
    LogInfo("%s", row.log);
    row.act(*this);
    if (row.lastChoice != kUnchanged) menu->m_lastChoice = row.lastChoice;
    return;
  }
}

// ---- choices ----

void CDeskTopDlg::Choose(int item, const char* icon, int kind) {
  SetToolItem(TRUE, item, icon, kind);
  m_tool.kind = kind;
  if (CHandBoard* tablet = GetHandBoard()) tablet->ClearTarget();
  if (m_canvas.m_hWnd) m_canvas.SetTool(&m_tool, TRUE);
}

void CDeskTopDlg::SelectFreeLine() { Choose(kItemLine, "ico_freeline", DRAWKIND_PEN); }
void CDeskTopDlg::SelectLine() { Choose(kItemLine, "ico_line", DRAWKIND_LINE); }
void CDeskTopDlg::SelectWaveLine() { Choose(kItemLine, "ico_wave", DRAWKIND_WAVE); }
void CDeskTopDlg::SelectDashLine() { Choose(kItemLine, "ico_dash", DRAWKIND_DASH); }
void CDeskTopDlg::SelectArrow() { Choose(kItemLine, "ico_arrow", DRAWKIND_ARROW); }
void CDeskTopDlg::SelectHText() { Choose(kItemText, "ico_text", DRAWKIND_HTEXT); }
void CDeskTopDlg::SelectVText() { Choose(kItemText, "ico_vtext", DRAWKIND_VTEXT); }
void CDeskTopDlg::SelectRect() { Choose(kItemShape, "ico_rect", DRAWKIND_RECT); }
void CDeskTopDlg::SelectTriangle() { Choose(kItemShape, "ico_triangle", DRAWKIND_TRIANGLE); }
void CDeskTopDlg::SelectEllipse() { Choose(kItemShape, "ico_ellipse", DRAWKIND_ELLIPSE); }
void CDeskTopDlg::SelectStar() { Choose(kItemShape, "ico_star", DRAWKIND_STAR); }
void CDeskTopDlg::SelectParallelogram() { Choose(kItemShape, "ico_parallelogram", DRAWKIND_PARALLELOGRAM); }
void CDeskTopDlg::SelectCube() { Choose(kItemShape, "ico_cube", DRAWKIND_CUBE); }
void CDeskTopDlg::SelectCuboid() { Choose(kItemShape, "ico_cuboid", DRAWKIND_CUBOID); }
void CDeskTopDlg::SelectSphere() { Choose(kItemShape, "ico_sphere", DRAWKIND_SPHERE); }
void CDeskTopDlg::SelectCylinder() { Choose(kItemShape, "ico_cylinder", DRAWKIND_CYLINDER); }
void CDeskTopDlg::SelectCone() { Choose(kItemShape, "ico_cone", DRAWKIND_CONE); }

// The table is chosen from the line menu too, yet its image always goes to the shape item.
void CDeskTopDlg::SelectTable() {
  Choose(kItemShape, "ico_table", DRAWKIND_TABLE);
  int rows = m_tableRows;
  int cols = m_tableCols;
  if (s_tableDialog && s_tableDialog(this, rows, cols) == IDOK) {
    m_tableRows = rows;
    m_tableCols = cols;
  }
  m_settings.tableRows = m_tableRows;
  m_settings.tableCols = m_tableCols;
}

void CDeskTopDlg::SelectPolygon() {
  SetToolItem(TRUE, kItemShape, "ico_polygon", DRAWKIND_POLYGON);
  int sides = 3;
  if (s_polygonDialog) s_polygonDialog(this, sides);
  m_settings.sides = sides;
  m_tool.kind = DRAWKIND_POLYGON;
  if (CHandBoard* tablet = GetHandBoard()) tablet->ClearTarget();
  if (m_canvas.m_hWnd) m_canvas.SetTool(&m_tool, TRUE);
}

namespace {

// The skin bar sends the click before it toggles a push button: pushed means it is about to
// be released.
bool WasPushed(CToolMenuBar* menu, int id) {
  const _ZB_ANCHOR* anchor = menu && menu->m_hWnd ? menu->GetAnchor(id) : nullptr;
  return anchor && (anchor->state & _ZB_ANCHOR::kPushed);
}

}  // namespace

void CDeskTopDlg::ToggleBold() {
  m_settings.logFont.lfWeight = WasPushed(m_textMenu.get(), 12) ? 700 : 400;
  if (m_canvas.m_hWnd) m_canvas.SetTool(&m_tool, FALSE);
  RepaintCanvas();
}

void CDeskTopDlg::ToggleItalic() {
  m_settings.logFont.lfItalic = WasPushed(m_textMenu.get(), 13) ? 1 : 0;
  if (m_canvas.m_hWnd) m_canvas.SetTool(&m_tool, FALSE);
  RepaintCanvas();
}

void CDeskTopDlg::ToggleUnderline() {
  m_settings.logFont.lfUnderline = WasPushed(m_textMenu.get(), 14) ? 1 : 0;
  if (m_canvas.m_hWnd) m_canvas.SetTool(&m_tool, FALSE);
  RepaintCanvas();
}

void CDeskTopDlg::AddTeachingAid(int kind) {
  SetToolItem(TRUE, kItemAids, nullptr, kind);
  if (m_canvas.m_hWnd) m_canvas.AddJiaoJu(kind);
  RepaintCanvas();
}

void CDeskTopDlg::OnFontNameChange() {
  if (TakeFontFace(m_fontCombo, m_settings)) {
    if (m_canvas.m_hWnd) m_canvas.SetTool(&m_tool, FALSE);
    RepaintCanvas();
  }
}

void CDeskTopDlg::OnFontSizeChange() {
  if (m_toolBar.m_hWnd) {
    if (_ZB_ANCHOR* select = m_toolBar.GetAnchor(kItemSelect); select && (select->state & _ZB_ANCHOR::kPushed)) {
      m_toolBar.SetItemState(kItemSelect, select, 0, _ZB_ANCHOR::kPushed);
    }
  }
  if (!TakeFontSize(m_sizeCombo, m_settings)) {
    m_settings.fontSize = 26;
    m_settings.logFont.lfHeight = -(26 * 96 + 36) / 72;
  }
  if (m_canvas.m_hWnd) m_canvas.SetTool(&m_tool, FALSE);
  RepaintCanvas();
}

void CDeskTopDlg::ShowAlpha(int percent, BOOL apply) {
  if (m_slider) m_slider->SetTransparency(percent, FALSE);
  if (!apply) return;
  const int alpha = PercentToAlpha(percent);
  LogInfo("电脑桌面：批注：透明度 %d", alpha);
  m_settings.alpha = alpha;
  if (m_canvas.m_hWnd) {
    m_canvas.SetSelectionAlpha(alpha);
    m_canvas.SetTool(&m_tool, FALSE);
  }
  RepaintCanvas();
}
