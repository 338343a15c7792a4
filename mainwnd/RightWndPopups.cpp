// The panel's drop-downs: which one a button opens, where, what opening it changes, what a
// click in a tool menu does, and the text menu's font boxes.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/DrawSettings.h"
#include "board/DrawTool.h"
#include "board/JiaoJu.h"
#include "core/Log.h"
#include "mainwnd/CenterWnd.h"
#include "mainwnd/RightWnd.h"
#include "mainwnd/WBMenuBar.h"
#include "platform/base/Tick.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Font.h"
#include "platform/ui/FontFamilies.h"
#include "platform/ui/TextCompare.h"
#include "skin/ZBSkinLoader.h"

namespace {

constexpr int kUnchanged = -2;

// What each tool menu item does: one row per menu and code.
struct MenuRow {
  int group;
  int code;
  const char* log;  // null: no log line
  void (*act)(CRightWnd&);
  int lastChoice;  // kUnchanged: the menu keeps its last choice
};

const MenuRow kMenuRows[] = {
    {0, 7, "主界面  ：批注：笔", [](CRightWnd& p) { p.OnPenNormal(); }, 0},
    {0, 8, "主界面  ：批注：闪笔", [](CRightWnd& p) { p.OnPenFlash(); }, 1},
    {1, 7, "主界面  ：批注：任意线", [](CRightWnd& p) { p.OnToolFreeLine(); }, DRAWKIND_PEN},
    {1, 8, "主界面  ：批注：直线", [](CRightWnd& p) { p.OnToolLine(); }, DRAWKIND_LINE},
    {1, 9, "主界面  ：批注：波浪线", [](CRightWnd& p) { p.OnToolWave(); }, DRAWKIND_WAVE},
    {1, 10, "主界面  ：批注：点划线", [](CRightWnd& p) { p.OnToolDashLine(); }, DRAWKIND_DASH},
    {1, 11, "主界面  ：批注：箭头", [](CRightWnd& p) { p.OnToolArrow(); }, DRAWKIND_ARROW},
    {1, 12, "主界面  ：批注：表格", [](CRightWnd& p) { p.OnToolTable(); }, DRAWKIND_TABLE},
    {2, 7, "主界面  ：批注：横排文字", [](CRightWnd& p) { p.OnToolTextH(); }, DRAWKIND_HTEXT},
    {2, 8, "主界面  ：批注：竖排文字", [](CRightWnd& p) { p.OnToolTextV(); }, DRAWKIND_VTEXT},
    {2, 12, "主界面  ：批注：文字粗体", [](CRightWnd& p) { p.OnTextBold(); }, kUnchanged},
    {2, 13, "主界面  ：批注：文字斜体", [](CRightWnd& p) { p.OnTextItalic(); }, kUnchanged},
    {2, 14, "主界面  ：批注：文字下划线", [](CRightWnd& p) { p.OnTextUnderline(); }, kUnchanged},
    {3, 7, "主界面  ：批注：矩形", [](CRightWnd& p) { p.OnToolRect(); }, DRAWKIND_RECT},
    {3, 8, "主界面  ：批注：三角形", [](CRightWnd& p) { p.OnToolTriangle(); }, DRAWKIND_TRIANGLE},
    {3, 9, "主界面  ：批注：圆形", [](CRightWnd& p) { p.OnToolEllipse(); }, DRAWKIND_ELLIPSE},
    {3, 10, "主界面  ：批注：五角星", [](CRightWnd& p) { p.OnToolStar(); }, DRAWKIND_STAR},
    {3, 11, "主界面  ：批注：平行四边形", [](CRightWnd& p) { p.OnToolParallelogram(); }, DRAWKIND_PARALLELOGRAM},
    {3, 12, "主界面  ：批注：多边形", [](CRightWnd& p) { p.OnToolPolygon(); }, DRAWKIND_POLYGON},
    {3, 13, "主界面  ：批注：正方体", [](CRightWnd& p) { p.OnToolCube(); }, DRAWKIND_CUBE},
    {3, 14, "主界面  ：批注：长方体", [](CRightWnd& p) { p.OnToolCuboid(); }, DRAWKIND_CUBOID},
    {3, 15, "主界面  ：批注：球体", [](CRightWnd& p) { p.OnToolSphere(); }, DRAWKIND_SPHERE},
    {3, 16, "主界面  ：批注：圆柱", [](CRightWnd& p) { p.OnToolCylinder(); }, DRAWKIND_CYLINDER},
    {3, 17, "主界面  ：批注：圆锥", [](CRightWnd& p) { p.OnToolCone(); }, DRAWKIND_CONE},
    {3, 18, "主界面  ：批注：表格", [](CRightWnd& p) { p.OnToolTable(); }, DRAWKIND_TABLE},
    {4, 7, "主界面  ：批注：笔粗细 1", [](CRightWnd& p) { p.SetPenWidth(1); }, kUnchanged},
    {4, 8, "主界面  ：批注：笔粗细 2", [](CRightWnd& p) { p.SetPenWidth(2); }, kUnchanged},
    {4, 9, "主界面  ：批注：笔粗细 5", [](CRightWnd& p) { p.SetPenWidth(5); }, kUnchanged},
    {4, 10, "主界面  ：批注：笔粗细 10", [](CRightWnd& p) { p.SetPenWidth(10); }, kUnchanged},
    {4, 11, "主界面  ：批注：笔粗细 20", [](CRightWnd& p) { p.SetPenWidth(20); }, kUnchanged},
    {6, 7, "主界面  ：批注：教具 直尺", [](CRightWnd& p) { p.AddTeachingAid(JIAOJU_RULER); }, JIAOJU_RULER},
    {6, 8, "主界面  ：批注：教具 等腰三角形", [](CRightWnd& p) { p.AddTeachingAid(JIAOJU_ISOSCELES_TRIANGLE); },
     JIAOJU_ISOSCELES_TRIANGLE},
    {6, 9, "主界面  ：批注：教具 直角三角形", [](CRightWnd& p) { p.AddTeachingAid(JIAOJU_RIGHT_TRIANGLE); },
     JIAOJU_RIGHT_TRIANGLE},
    {6, 10, "主界面  ：批注：教具 量角器", [](CRightWnd& p) { p.AddTeachingAid(JIAOJU_PROTRACTOR); },
     JIAOJU_PROTRACTOR},
    {6, 11, "主界面  ：批注：教具 圆规", [](CRightWnd& p) { p.AddTeachingAid(JIAOJU_COMPASS); }, JIAOJU_COMPASS},
};

// Height of each drop-down and the item it opens under.
struct PopupPlace {
  int item;
  int height;
  int under;
};
const PopupPlace kPlaces[] = {
    {CRightWnd::kItemPen, 86, CRightWnd::kItemMouse},     {CRightWnd::kItemLine, 192, CRightWnd::kItemLine},
    {CRightWnd::kItemText, 238, CRightWnd::kItemLine},    {CRightWnd::kItemShape, 476, CRightWnd::kItemLine},
    {CRightWnd::kItemAids, 198, CRightWnd::kItemAids},    {CRightWnd::kItemWidth, 140, CRightWnd::kItemAids},
    {CRightWnd::kItemColor, 160, CRightWnd::kItemAids},   {CRightWnd::kItemAlpha, 80, CRightWnd::kItemAlpha},
};

}  // namespace

BOOL CRightWnd::OnMenuItem(CWBMenuBar* menu, int code) {
  for (const MenuRow& row : kMenuRows) {
    if (row.group != menu->m_group || row.code != code) continue;
    if (row.log) LogInfo("%s", row.log);
    row.act(*this);
    if (row.lastChoice != kUnchanged) menu->m_lastChoice = row.lastChoice;
    return TRUE;
  }
  return TRUE;  // other codes do nothing
}

void CRightWnd::OnGroupButton(int item) {
  const int kind = GetStoredKind(item);
  if (kind != 0) {
    ApplyKind(kind);
    if ((item == kItemLine || item == kItemText || item == kItemShape) && m_toolBar.m_hWnd)
      m_toolBar.SelectInGroup(item);
  }
  ShowToolPopup(item);
}

CWnd* CRightWnd::PopupFor(int item) {
  int height = 0;
  for (const PopupPlace& place : kPlaces) {
    if (place.item == item) height = place.height;
  }
  CWBMenuBar* menu = nullptr;
  switch (item) {
    case kItemPen: menu = m_penMenu.get(); break;
    case kItemLine: menu = m_lineMenu.get(); break;
    case kItemText: menu = m_textMenu.get(); break;
    case kItemShape: menu = m_shapeMenu.get(); break;
    case kItemAids: menu = m_aidMenu.get(); break;
    case kItemWidth: menu = m_widthMenu.get(); break;
    case kItemColor:
      if (!m_colorBar) return nullptr;
      if (!m_colorBar->m_hWnd && !m_colorBar->CreatePopup(height)) return nullptr;
      return m_colorBar.get();
    case kItemAlpha:
      if (!m_slider) return nullptr;
      if (!m_slider->m_hWnd && !m_slider->CreatePopup(height)) return nullptr;
      return m_slider.get();
    default: return nullptr;
  }
  if (!menu) return nullptr;
  if (!menu->m_hWnd) {
    if (!menu->CreatePopup(height)) return nullptr;
    if (item == kItemText) BuildTextControls();
  }
  return menu;
}

void CRightWnd::ShowToolPopup(int item) {
  static bool s_running = false;
  if (s_running) return;
  s_running = true;
  struct Clear {
    ~Clear() { s_running = false; }
  } clear;

  // A drop-down that closed itself is no longer open.
  if (m_popup && (!m_popup->m_hWnd || !m_popup->IsWindowVisible())) {
    m_popup = nullptr;
    m_popupItem = -1;
  }
  if (m_popup) {
    CRect area;
    m_popup->GetWindowRect(&area);
    POINT cursor;
    ::GetCursorPos(&cursor);
    if (area.PtInRect(cursor)) return;
  }
  // The click that closed the drop-down through the panel must not open it again.
  if (GetTickCount() - m_popupHiddenTick <= kReopenMs) return;
  if (m_popup) {
    if (m_popupItem == item) return;
    m_popup->ShowWindow(SW_HIDE);
    m_popup = nullptr;
    m_popupItem = -1;
  }
  m_popupItem = item;
  CWnd* popup = PopupFor(item);
  if (!popup) {
    m_popupItem = -1;
    return;
  }
  switch (item) {
    case kItemPen:
      if (m_penMenu->m_lastChoice == -1) m_penMenu->m_lastChoice = 0;
      if (m_center) m_center->SetPenMode(m_penMenu->m_lastChoice);
      break;
    case kItemLine:
      if (m_lineMenu->m_lastChoice == -1) m_lineMenu->m_lastChoice = DRAWKIND_PEN;
      ApplyKind(m_lineMenu->m_lastChoice);
      break;
    case kItemText:
      if (m_textMenu->m_lastChoice == -1) {
        SelectToolButton(TRUE, kItemText, "ico_text", DRAWKIND_HTEXT);
        m_textMenu->m_lastChoice = DRAWKIND_HTEXT;
        m_popupItem = item;  // the button routine forgot it
      }
      ApplyKind(m_textMenu->m_lastChoice);
      break;
    case kItemShape:
      if (m_shapeMenu->m_lastChoice == -1) {
        SelectToolButton(TRUE, kItemShape, "ico_rect", DRAWKIND_RECT);
        m_shapeMenu->m_lastChoice = DRAWKIND_RECT;
        m_popupItem = item;
      }
      ApplyKind(m_shapeMenu->m_lastChoice);
      break;
    case kItemAlpha: {
      const tagDrawSettings* settings = Settings();
      const int percent = AlphaToPercent(settings ? settings->alpha : 255);
      m_slider->SetThumbPos(percent);
      m_slider->SetTransparency(percent, FALSE);
      break;
    }
    default:
      break;
  }
  int height = 0;
  int under = item;
  for (const PopupPlace& place : kPlaces) {
    if (place.item == item) height = place.height, under = place.under;
  }
  CRect button(0, 0, 0, 0);
  if (m_toolBar.m_hWnd) {
    m_toolBar.GetItemRect(under, &button);
    m_toolBar.ClientToScreen(&button);
  } else {
    GetWindowRect(&button);
    button.bottom = button.top;
  }
  popup->SetWindowPos(nullptr, button.left, button.bottom, kPopupWidth, height, SWP_NOZORDER | SWP_NOACTIVATE);
  popup->ShowWindow(SW_SHOW);
  popup->SetFocus();
  m_popup = popup;
}

// ---- the text menu's font boxes ----

void CRightWnd::BuildTextControls() { BuildFontBoxes(*m_textMenu, m_skin, Settings(), m_fontCombo, m_sizeCombo); }

void CRightWnd::OnFontFaceChosen() {
  tagDrawSettings* settings = Settings();
  if (settings && TakeFontFace(m_fontCombo, *settings)) ApplyPenSettings();
}

void CRightWnd::OnFontSizeChosen() {
  tagDrawSettings* settings = Settings();
  if (settings && TakeFontSize(m_sizeCombo, *settings)) ApplyPenSettings();
}
