// The desktop dialog's drop-downs: which one an item opens, where, what opening it chooses,
// what a click in a tool menu does, and the text menu's font boxes.
#include "board/BoardHost.h"
#include "board/DlgPolygonParam.h"
#include "board/HandBoard.h"
#include "board/desktop/DeskTopDlg.h"
#include "board/desktop/DeskTopHost.h"
#include "core/Log.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/window/WinStyles.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

ZBSkinLoader* BoardSkin() {
  BoardHost* host = GetBoardHost();
  return host ? host->GetBoardSkin() : nullptr;
}

}  // namespace

INT_PTR (*CDeskTopDlg::s_tableDialog)(CWnd*, int&, int&) = nullptr;
INT_PTR (*CDeskTopDlg::s_polygonDialog)(CWnd*, int&) = &AskPolygonSides;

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
  const DropDownPlace* place = FindDropDownPlace(item);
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
  POINT cursor{};
  const bool haveCursor = CursorPos(&cursor) != FALSE;
  OpenDropDown(
      item, m_toolBar, RECT{}, haveCursor ? &cursor : nullptr, Now(), [this](int which) { return DropDownFor(which); },
      [this](int which) { PrepareDropDown(which); });
}

// What opening a drop-down chooses before it shows.
void CDeskTopDlg::PrepareDropDown(int item) {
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
}

void CDeskTopDlg::OnMenuChoice(CToolMenuBar* menu, int code) {
  const ToolMenuRow* row = FindToolMenuRow(menu->m_group, code);
  if (!row) return;
  LogInfo("电脑桌面：%s", row->what);
  switch (row->op) {
    case MenuOp::Pen: SelectPen(); break;
    case MenuOp::FlashPen: SelectFlashPen(); break;
    case MenuOp::FreeLine: SelectFreeLine(); break;
    case MenuOp::Line: SelectLine(); break;
    case MenuOp::Wave: SelectWaveLine(); break;
    case MenuOp::Dash: SelectDashLine(); break;
    case MenuOp::Arrow: SelectArrow(); break;
    case MenuOp::Table: SelectTable(); break;
    case MenuOp::HText: SelectHText(); break;
    case MenuOp::VText: SelectVText(); break;
    case MenuOp::Bold: ToggleBold(); break;
    case MenuOp::Italic: ToggleItalic(); break;
    case MenuOp::Underline: ToggleUnderline(); break;
    case MenuOp::Rect: SelectRect(); break;
    case MenuOp::Triangle: SelectTriangle(); break;
    case MenuOp::Ellipse: SelectEllipse(); break;
    case MenuOp::Star: SelectStar(); break;
    case MenuOp::Parallelogram: SelectParallelogram(); break;
    case MenuOp::Polygon: SelectPolygon(); break;
    case MenuOp::Cube: SelectCube(); break;
    case MenuOp::Cuboid: SelectCuboid(); break;
    case MenuOp::Sphere: SelectSphere(); break;
    case MenuOp::Cylinder: SelectCylinder(); break;
    case MenuOp::Cone: SelectCone(); break;
    case MenuOp::Width: SetPenWidth(row->value); break;
    case MenuOp::Aid: AddTeachingAid(row->value); break;
  }
  if (row->lastChoice != ToolMenuRow::kUnchanged) menu->m_lastChoice = row->lastChoice;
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
