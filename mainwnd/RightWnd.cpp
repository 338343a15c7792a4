/*
 * Turns clicks on the annotation tool bar, its menus, the palette and the transparency slider into
 * changes on the canvases. OnNotify finds the sender by its window handle and calls a tool method,
 * which updates the button through SelectToolButton and passes the kind on through m_center.
 * Width, colour, alpha and text style are instead written to the shared settings and pushed out
 * with ApplyPenSettings. m_skin has to be set before Create, since OnCreate builds the menus and
 * bars from it. Without m_center no canvas is reached.
 */
#include "mainwnd/RightWnd.h"

#include <algorithm>

#include "board/DlgPolygonParam.h"
#include "board/DrawSettings.h"
#include "board/DrawTool.h"
#include "board/DrawWnd.h"
#include "core/Log.h"
#include "mainwnd/CenterWnd.h"
#include "mainwnd/FieldDialog.h"
#include "mainwnd/MainWndHost.h"
#include "mainwnd/WBMenuBar.h"
#include "platform/base/Tick.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/dialog/DataExchange.h"
#include "platform/ui/window/WinStyles.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

// The panel whose settings the slider's free function changes; there is one main window.
CRightWnd* s_panel = nullptr;

INT_PTR RunTableDialog(CWnd* parent, int& rows, int& cols) {
  CDlgTableSet dialog(parent, rows, cols, s_panel ? s_panel->m_skin : nullptr);
  const INT_PTR result = dialog.DoModal();
  if (result == IDOK) {
    rows = dialog.m_rows;
    cols = dialog.m_cols;
  }
  return result;
}

BOOL EditTextForCanvas(CWnd* parent, std::string& text) {
  CDlgTextChange dialog(parent, s_panel ? s_panel->m_skin : nullptr);
  dialog.m_text = text;
  if (dialog.DoModal() != IDOK) return FALSE;
  text = dialog.GetText();
  return TRUE;
}

void ShowIntegerRefusal(CWnd*, DataRefusal) {
  if (MainWndHost* host = GetMainWndHost()) host->ShowBox(MB_ICONEXCLAMATION, host->GetSkinText("str_msg_enter_int"));
}

// The group buttons whose choice the button remembers and applies again.
bool StoresKind(int item) {
  // Decides which slots of m_storedKinds are used. Pen, width, colour and alpha are left out, so
  // GetStoredKind gives 0 for them and a press goes straight to their drop-down.
  return item == CRightWnd::kItemLine || item == CRightWnd::kItemText || item == CRightWnd::kItemShape ||
         item == CRightWnd::kItemAids || item == CRightWnd::kItemTablet;
}

}  // namespace

INT_PTR (*CRightWnd::s_tableDialog)(CWnd*, int&, int&) = &RunTableDialog;
INT_PTR (*CRightWnd::s_polygonDialog)(CWnd*, int&) = &AskPolygonSides;

CRightWnd::CRightWnd() : CSolidWnd(RGB(34, 34, 34)) {}

CRightWnd::~CRightWnd() {
  // Only the registered panel clears the pointer, so a panel destroyed after a newer one was
  // created does not cut that one off.
  if (s_panel == this) s_panel = nullptr;
  // The drop-down windows are destroyed here, while the objects behind them still exist; the
  // unique_ptr members go only after this body.
  for (CWnd* popup : std::initializer_list<CWnd*>{m_penMenu.get(), m_lineMenu.get(), m_textMenu.get(),
                                                   m_shapeMenu.get(), m_widthMenu.get(), m_aidMenu.get(),
                                                   m_colorBar.get(), m_slider.get()}) {
    if (popup && popup->m_hWnd) popup->DestroyWindow();
  }
}

BOOL CRightWnd::Create(CWnd* parent, UINT id) {
  s_panel = this;
  // The canvases' text dialog and the dialogs' number refusal are the main window's.
  CDrawWnd::s_editText = &EditTextForCanvas;
  SetDataRefusalPresenter(&ShowIntegerRefusal);
  if (!CreateSolid(0, "CRightWnd", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP, CRect(0, 0, 0, 0), parent, id))
    return FALSE;
  SelectToolButton(TRUE, kItemLine, "ico_freeline", DRAWKIND_PEN);
  return TRUE;
}

int CRightWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CSolidWnd::OnCreate(cs) == -1) return -1;
  // The menus are objects without windows at first; PopupFor creates each window at its first
  // opening. They are made before the early return below, so they exist even without a tool bar.
  m_penMenu = std::make_unique<CWBMenuBar>(this, m_skin, "pen_tool", 0);
  m_lineMenu = std::make_unique<CWBMenuBar>(this, m_skin, "line_tool", 1);
  m_textMenu = std::make_unique<CWBMenuBar>(this, m_skin, "txt_tool", 2);
  m_shapeMenu = std::make_unique<CWBMenuBar>(this, m_skin, "shape_tool", 3);
  m_widthMenu = std::make_unique<CWBMenuBar>(this, m_skin, "pen_style", 4);
  m_aidMenu = std::make_unique<CWBMenuBar>(this, m_skin, "jiaoju", 6);
  m_colorBar = std::make_unique<CWBColorBar>(this, m_skin);
  m_slider = std::make_unique<CWBMenuBar2>(this, m_skin);
  // A panel without its skin still takes the key commands and the menus' calls.
  if (!m_skin || !m_toolBar.LoadSkin(m_skin, "wbbar") ||
      !m_toolBar.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kToolBarId)) {
    LogInfo("右侧面板：批注工具栏未创建");
    // Returning 0 keeps the window alive, whereas -1 from WM_CREATE would destroy it. The resource
    // tabs are skipped on this path.
    return 0;
  }
  if (_ZB_ANCHOR* swatch = m_toolBar.Anchors().count(kItemColor) ? m_toolBar.Anchors()[kItemColor].get() : nullptr) {
    swatch->markerColor = kDefaultColor;
    swatch->markerHalfSize = 12;
  }
  m_toolBar.AddRadioGroup(kItemMouse, kItemTablet);
  m_toolBar.SelectInGroup(kItemMouse);
  m_toolBar.Invalidate(FALSE);
  // The annotation tools stay usable when the resource lists cannot be made (no list skin).
  if (!CreateResourceTabs()) LogInfo("右侧面板：资源栏未创建");
  return 0;
}

void CRightWnd::OnSize(UINT type, int cx, int cy) {
  CSolidWnd::OnSize(type, cx, cy);
  RecalcLayout();
}

void CRightWnd::RecalcLayout() {
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  if (m_toolBar.m_hWnd)
    m_toolBar.SetWindowPos(nullptr, client.left, client.top, client.Width(), kToolBarHeight - client.top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
  LayoutResourceTabs(client);
}

void CRightWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  // COLORREF keeps blue in the high byte, so this fallback is red 0, green 161, blue 233. The
  // skin's value lands in its own variable and replaces it only when the lookup succeeds.
  COLORREF color = 0xE9A100;
  if (m_skin) {
    COLORREF skinColor = 0;
    if (m_skin->GetColor("bottom_btn_border", skinColor)) color = skinColor;
  }
  dc.FillSolidRect(&client, color);
}

// Null without a centre window, so callers test it each time. A write here has to be followed by
// ApplyPenSettings to be passed on to the centre window.
tagDrawSettings* CRightWnd::Settings() const { return m_center ? m_center->m_sharedSettings : nullptr; }

void CRightWnd::ApplyPenSettings() {
  if (m_center) m_center->ApplyPenSettings();
}

void CRightWnd::ApplyKind(int kind) {
  if (m_center) m_center->SetDrawKind(kind);
}

// The bounds test comes first because item indexes an array of 21 slots. 0 stands for an item out
// of range, one that remembers nothing, or one not chosen yet: item 14, the width button, gives 0.
int CRightWnd::GetStoredKind(int item) const {
  return item >= 0 && item <= kItemDelete && StoresKind(item) ? m_storedKinds[item] : 0;
}

// ---- the shared button routine ----

DWORD CRightWnd::Now() const { return m_tickCount ? m_tickCount() : GetTickCount(); }

void CRightWnd::HideToolPopup(BOOL stamp) { HideDropDown(stamp, Now()); }

// Hands the shared routine the slot to remember the kind in, or null for items that remember
// nothing. It also forgets the open drop-down, which PreparePopup has to make good when it calls
// this halfway through an opening.
void CRightWnd::SelectToolButton(BOOL stamp, int item, const char* icon, int kind) {
  ChooseToolItem(m_toolBar, m_skin, stamp, Now(), item, icon, kind,
                 item >= 0 && item <= kItemDelete && StoresKind(item) ? &m_storedKinds[item] : nullptr);
}

// ---- tool operations ----

void CRightWnd::OnToolMouse() {
  ++m_mouseSelections;
  LogInfo("主界面  ：批注：鼠标");
  SelectToolButton(TRUE, kItemMouse, nullptr, 0);
  ApplyKind(DRAWKIND_MOUSE);
}

void CRightWnd::OnToolSelect() {
  LogInfo("主界面  ：批注：选择");
  SelectToolButton(TRUE, kItemSelect, nullptr, 0);
  ApplyKind(DRAWKIND_SELECT);
}

void CRightWnd::OnToolEraser() {
  LogInfo("主界面  ：批注：橡皮擦");
  SelectToolButton(TRUE, kItemEraser, nullptr, 0);
  ApplyKind(DRAWKIND_ERASER);
}

void CRightWnd::OnToolHandBoard() {
  LogInfo("主界面  ：批注：手写板");
  SelectToolButton(TRUE, kItemTablet, nullptr, DRAWKIND_HANDBOARD);
  ApplyKind(DRAWKIND_HANDBOARD);
}

// The two pen choices differ only in what SetPenMode gets. The drawing kind stays as it is, hence
// the 0.
void CRightWnd::OnPenNormal() {
  SelectToolButton(TRUE, kItemPen, "ico_pen", 0);
  if (m_center) m_center->SetPenMode(FALSE);
}

void CRightWnd::OnPenFlash() {
  SelectToolButton(TRUE, kItemPen, "ico_flashpen", 0);
  if (m_center) m_center->SetPenMode(TRUE);
}

// The pattern of the line, text and shape tools: the kind goes to the button to be remembered and
// to the canvases to take effect. Both calls need the same value, or the next press of the group
// button would apply another kind than the one in use now.
void CRightWnd::OnToolFreeLine() {
  SelectToolButton(TRUE, kItemLine, "ico_freeline", DRAWKIND_PEN);
  ApplyKind(DRAWKIND_PEN);
}
void CRightWnd::OnToolLine() {
  SelectToolButton(TRUE, kItemLine, "ico_line", DRAWKIND_LINE);
  ApplyKind(DRAWKIND_LINE);
}
void CRightWnd::OnToolWave() {
  SelectToolButton(TRUE, kItemLine, "ico_wave", DRAWKIND_WAVE);
  ApplyKind(DRAWKIND_WAVE);
}
void CRightWnd::OnToolDashLine() {
  SelectToolButton(TRUE, kItemLine, "ico_dash", DRAWKIND_DASH);
  ApplyKind(DRAWKIND_DASH);
}
void CRightWnd::OnToolArrow() {
  SelectToolButton(TRUE, kItemLine, "ico_arrow", DRAWKIND_ARROW);
  ApplyKind(DRAWKIND_ARROW);
}
void CRightWnd::OnToolTextH() {
  SelectToolButton(TRUE, kItemText, "ico_text", DRAWKIND_HTEXT);
  ApplyKind(DRAWKIND_HTEXT);
}
void CRightWnd::OnToolTextV() {
  SelectToolButton(TRUE, kItemText, "ico_vtext", DRAWKIND_VTEXT);
  ApplyKind(DRAWKIND_VTEXT);
}
void CRightWnd::OnToolRect() {
  SelectToolButton(TRUE, kItemShape, "ico_rect", DRAWKIND_RECT);
  ApplyKind(DRAWKIND_RECT);
}
void CRightWnd::OnToolTriangle() {
  SelectToolButton(TRUE, kItemShape, "ico_triangle", DRAWKIND_TRIANGLE);
  ApplyKind(DRAWKIND_TRIANGLE);
}
void CRightWnd::OnToolEllipse() {
  SelectToolButton(TRUE, kItemShape, "ico_ellipse", DRAWKIND_ELLIPSE);
  ApplyKind(DRAWKIND_ELLIPSE);
}
void CRightWnd::OnToolStar() {
  SelectToolButton(TRUE, kItemShape, "ico_star", DRAWKIND_STAR);
  ApplyKind(DRAWKIND_STAR);
}
void CRightWnd::OnToolParallelogram() {
  SelectToolButton(TRUE, kItemShape, "ico_parallelogram", DRAWKIND_PARALLELOGRAM);
  ApplyKind(DRAWKIND_PARALLELOGRAM);
}
void CRightWnd::OnToolCube() {
  SelectToolButton(TRUE, kItemShape, "ico_cube", DRAWKIND_CUBE);
  ApplyKind(DRAWKIND_CUBE);
}
void CRightWnd::OnToolCuboid() {
  SelectToolButton(TRUE, kItemShape, "ico_cuboid", DRAWKIND_CUBOID);
  ApplyKind(DRAWKIND_CUBOID);
}
void CRightWnd::OnToolSphere() {
  SelectToolButton(TRUE, kItemShape, "ico_sphere", DRAWKIND_SPHERE);
  ApplyKind(DRAWKIND_SPHERE);
}
void CRightWnd::OnToolCylinder() {
  SelectToolButton(TRUE, kItemShape, "ico_cylinder", DRAWKIND_CYLINDER);
  ApplyKind(DRAWKIND_CYLINDER);
}
void CRightWnd::OnToolCone() {
  SelectToolButton(TRUE, kItemShape, "ico_cone", DRAWKIND_CONE);
  ApplyKind(DRAWKIND_CONE);
}

void CRightWnd::OnToolPolygon() {
  SelectToolButton(TRUE, kItemShape, "ico_polygon", DRAWKIND_POLYGON);
  // Every opening starts at 3 sides; the dialog never hands back a refused count.
  int sides = 3;
  // The result code is ignored: whatever sides holds afterwards is stored, so a dialog closed
  // without a change writes 3 over an earlier count. The kind follows last, so the count is in
  // place when the canvases switch.
  s_polygonDialog(GetTopLevelParent(), sides);
  if (tagDrawSettings* settings = Settings()) settings->sides = sides;
  ApplyKind(DRAWKIND_POLYGON);
}

void CRightWnd::OnToolTable() {
  SelectToolButton(TRUE, kItemShape, "ico_table", DRAWKIND_TABLE);
  ApplyKind(DRAWKIND_TABLE);
  // The dialog works on copies, so cancelling keeps the last accepted size. That size is sent
  // either way: after a cancel at the very first use, 4 by 4 goes out.
  int rows = m_tableRows;
  int cols = m_tableCols;
  if (s_tableDialog(this, rows, cols) == IDOK) {
    m_tableRows = rows;
    m_tableCols = cols;
  }
  if (m_center) m_center->SetTableSize(m_tableRows, m_tableCols);
}

// ---- text style, width, colour, alpha, aids ----

namespace {
// Reads the button's state instead of flipping the setting, so the font follows what the menu
// shows. A missing menu or item counts as not pushed, which turns the style off.
bool TextItemPushed(CWBMenuBar* menu, int id) {
  if (!menu) return false;
  const auto it = menu->Anchors().find(id);
  return it != menu->Anchors().end() && (it->second->state & _ZB_ANCHOR::kPushed) != 0;
}
}  // namespace

void CRightWnd::OnTextBold() {
  if (tagDrawSettings* settings = Settings()) settings->logFont.lfWeight = TextItemPushed(m_textMenu.get(), 12) ? 700 : 400;
  ApplyPenSettings();
}

void CRightWnd::OnTextItalic() {
  if (tagDrawSettings* settings = Settings()) settings->logFont.lfItalic = TextItemPushed(m_textMenu.get(), 13) ? 1 : 0;
  ApplyPenSettings();
}

void CRightWnd::OnTextUnderline() {
  if (tagDrawSettings* settings = Settings())
    settings->logFont.lfUnderline = TextItemPushed(m_textMenu.get(), 14) ? 1 : 0;
  ApplyPenSettings();
}

void CRightWnd::SetPenWidth(int width) {
  HideToolPopup(TRUE);
  // The shared setting covers what is drawn next; the selection is changed by a call of its own
  // below. SetPenColor follows the same order.
  if (tagDrawSettings* settings = Settings()) settings->width = width;
  ApplyPenSettings();
  if (m_center) m_center->SetSelectionWidth(width);
}

void CRightWnd::SetPenColor(COLORREF color) {
  LogInfo("主界面  ：批注：颜色 0x%X", static_cast<unsigned>(color));
  if (m_toolBar.m_hWnd && m_toolBar.Anchors().count(kItemColor)) {
    _ZB_ANCHOR& swatch = *m_toolBar.Anchors()[kItemColor];
    swatch.markerColor = color;
    swatch.markerHalfSize = 12;
    m_toolBar.Invalidate(FALSE);
  }
  HideToolPopup(TRUE);
  if (tagDrawSettings* settings = Settings()) settings->color = color;
  ApplyPenSettings();
  if (m_center) m_center->SetSelectionColor(color);
}

// Unlike width and colour, this leaves the drop-down open, so the slider stays up while its thumb
// is dragged. With no panel registered the value is logged and dropped.
void SetAnnotationAlpha(int alpha) {
  LogInfo("主界面  ：批注：透明度 %d", alpha);
  if (!s_panel) return;
  if (tagDrawSettings* settings = s_panel->Settings()) settings->alpha = alpha;
  if (s_panel->m_center) {
    s_panel->m_center->ApplyPenSettings();
    s_panel->m_center->SetSelectionAlpha(alpha);
  }
}

void CRightWnd::AddTeachingAid(int kind) {
  HideToolPopup(TRUE);
  if (m_center) m_center->AddJiaoJu(kind);
}

void CRightWnd::OnClearCanvas() {
  LogInfo("主界面  ：批注：清屏");
  HideToolPopup(TRUE);
  if (m_center) m_center->ClearVisibleCanvas();
}

void CRightWnd::OnDeleteSelection() {
  LogInfo("主界面  ：批注：删除选中");
  HideToolPopup(TRUE);
  if (m_center) m_center->DeleteSelection();
}

// ---- notifications: the tool bar's buttons and the menus' items ----

BOOL CRightWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Item codes repeat between bars: 7 is the mouse tool on the tool bar but the photo tab on the
  // tab bar. The sender's handle therefore has to be settled before the code is read.
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (!header) return CSolidWnd::OnNotify(wParam, lParam, result);
  const int code = static_cast<int>(header->code);
  if (OnResourceNotify(header->hwndFrom, code)) return TRUE;
  // The bar's own handle is tested too, because a null sender would otherwise match a bar that was
  // never created.
  if (m_toolBar.m_hWnd && header->hwndFrom == m_toolBar.m_hWnd) {
    switch (code) {
      case kItemMouse: OnToolMouse(); break;
      case kItemSelect: OnToolSelect(); break;
      case kItemEraser: OnToolEraser(); break;
      case kItemClear: OnClearCanvas(); break;
      case kItemTablet: OnToolHandBoard(); break;
      case kItemDelete: OnDeleteSelection(); break;
      default:
        if (code >= kItemPen && code <= kItemAlpha) OnGroupButton(code);
        break;
    }
    return TRUE;
  }
  for (CWBMenuBar* menu : {m_penMenu.get(), m_lineMenu.get(), m_textMenu.get(), m_shapeMenu.get(),
                           m_widthMenu.get(), m_aidMenu.get()}) {
    if (menu && menu->m_hWnd && header->hwndFrom == menu->m_hWnd) return OnMenuItem(menu, code);
  }
  if (m_colorBar && m_colorBar->m_hWnd && header->hwndFrom == m_colorBar->m_hWnd) {
    if (code >= 7 && code < 7 + CWBColorBar::kColors) SetPenColor(CWBColorBar::ColorOf(code));
    return TRUE;
  }
  if (m_slider && m_slider->m_hWnd && header->hwndFrom == m_slider->m_hWnd) {
    // The wider structure may be read only here, once the sender is known to be the slider.
    const auto* notify = reinterpret_cast<const ZBProgressNotify*>(lParam);
    if (code == ZBProgressNotify::kClick || code == ZBProgressNotify::kThumbDrag) {
      // Positions past either end are pulled in: 130 becomes 100, -5 becomes 0.
      const int percent = std::clamp(notify->pos, 0, 100);
      m_slider->SetThumbPos(percent);
      m_slider->Invalidate(FALSE);
      m_slider->SetTransparency(percent, TRUE);
    }
    return TRUE;
  }
  return CSolidWnd::OnNotify(wParam, lParam, result);
}
