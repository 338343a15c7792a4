// The panel's drop-downs: which one a button opens, where, what opening it changes, what a
// click in a tool menu does, and the text menu's font boxes.
#include "board/DrawSettings.h"
#include "board/DrawTool.h"
#include "core/Log.h"
#include "mainwnd/CenterWnd.h"
#include "mainwnd/RightWnd.h"
#include "mainwnd/WBMenuBar.h"
#include "platform/base/Tick.h"
#include "platform/ui/input/Cursor.h"
#include "skin/parse/ZBSkinLoader.h"

BOOL CRightWnd::OnMenuItem(CWBMenuBar* menu, int code) {
  // The menu's group and the item code together pick the row. A code without a row still counts as
  // handled.
  const ToolMenuRow* row = FindToolMenuRow(menu->m_group, code);
  if (!row) return TRUE;  // other codes do nothing
  LogInfo("主界面  ：%s", row->what);
  switch (row->op) {
    case MenuOp::Pen: OnPenNormal(); break;
    case MenuOp::FlashPen: OnPenFlash(); break;
    case MenuOp::FreeLine: OnToolFreeLine(); break;
    case MenuOp::Line: OnToolLine(); break;
    case MenuOp::Wave: OnToolWave(); break;
    case MenuOp::Dash: OnToolDashLine(); break;
    case MenuOp::Arrow: OnToolArrow(); break;
    case MenuOp::Table: OnToolTable(); break;
    case MenuOp::HText: OnToolTextH(); break;
    case MenuOp::VText: OnToolTextV(); break;
    case MenuOp::Bold: OnTextBold(); break;
    case MenuOp::Italic: OnTextItalic(); break;
    case MenuOp::Underline: OnTextUnderline(); break;
    case MenuOp::Rect: OnToolRect(); break;
    case MenuOp::Triangle: OnToolTriangle(); break;
    case MenuOp::Ellipse: OnToolEllipse(); break;
    case MenuOp::Star: OnToolStar(); break;
    case MenuOp::Parallelogram: OnToolParallelogram(); break;
    case MenuOp::Polygon: OnToolPolygon(); break;
    case MenuOp::Cube: OnToolCube(); break;
    case MenuOp::Cuboid: OnToolCuboid(); break;
    case MenuOp::Sphere: OnToolSphere(); break;
    case MenuOp::Cylinder: OnToolCylinder(); break;
    case MenuOp::Cone: OnToolCone(); break;
    case MenuOp::Width: SetPenWidth(row->value); break;
    case MenuOp::Aid: AddTeachingAid(row->value); break;
  }
  // Kept for the next opening, when PreparePopup applies it again. Rows marked kUnchanged leave
  // the earlier choice in place.
  if (row->lastChoice != ToolMenuRow::kUnchanged) menu->m_lastChoice = row->lastChoice;
  return TRUE;
}

void CRightWnd::OnGroupButton(int item) {
  const int kind = GetStoredKind(item);
  if (kind != 0) {
    // The remembered kind takes effect even if the drop-down then stays shut. After an arrow was
    // chosen, for example, pressing the line button selects the arrow again at once.
    ApplyKind(kind);
    if ((item == kItemLine || item == kItemText || item == kItemShape) && m_toolBar.m_hWnd)
      m_toolBar.SelectInGroup(item);
  }
  ShowToolPopup(item);
}

CWnd* CRightWnd::PopupFor(int item) {
  const DropDownPlace* place = FindDropDownPlace(item);
  const int height = place ? place->height : 0;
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
      // A failed creation leaves no window, so the next press tries again.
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
    // Runs only when the window has just been made, so reopening the menu does not build the boxes
    // twice.
    if (item == kItemText) BuildTextControls();
  }
  return menu;
}

void CRightWnd::ShowToolPopup(int item) {
  // Without its tool bar the panel opens drop-downs at its own top edge.
  CRect panel;
  // Screen coordinates, like the cursor position below.
  GetWindowRect(&panel);
  POINT cursor{};
  ::GetCursorPos(&cursor);
  // The helper gets both steps as callbacks. PreparePopup uses the menus without null checks, so
  // PopupFor must have returned a window for the same item first.
  OpenDropDown(
      item, m_toolBar, panel, &cursor, Now(), [this](int which) { return PopupFor(which); },
      [this](int which) { PreparePopup(which); });
}

// What opening a drop-down changes before it shows.
void CRightWnd::PreparePopup(int item) {
  switch (item) {
    case kItemPen:
      // -1 means nothing was chosen yet. The pen menu's choice is itself the pen mode, so 0 is the
      // normal pen.
      if (m_penMenu->m_lastChoice == -1) m_penMenu->m_lastChoice = 0;
      if (m_center) m_center->SetPenMode(m_penMenu->m_lastChoice);
      break;
    case kItemLine:
      // No button call is needed for the first opening: Create has already selected the free line.
      if (m_lineMenu->m_lastChoice == -1) m_lineMenu->m_lastChoice = DRAWKIND_PEN;
      ApplyKind(m_lineMenu->m_lastChoice);
      break;
    case kItemText:
      if (m_textMenu->m_lastChoice == -1) {
        // The menu has no last choice yet, so the first opening makes the default one itself.
        // SelectToolButton clears m_popupItem on the way, and the drop-down now opening would be
        // lost track of if it were not set again below.
        SelectToolButton(TRUE, kItemText, "ico_text", DRAWKIND_HTEXT);
        m_textMenu->m_lastChoice = DRAWKIND_HTEXT;
        m_popupItem = item;  // the button routine forgot it
      }
      // Opening the menu is enough to switch the canvases to its last choice.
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
      // Read from the shared settings at each opening, so the thumb shows the current alpha and
      // not the last drag. Without settings 255, fully opaque, is used.
      const int percent = AlphaToPercent(settings ? settings->alpha : 255);
      m_slider->SetThumbPos(percent);
      m_slider->SetTransparency(percent, FALSE);
      break;
    }
    default:
      break;
  }
}

// ---- the text menu's font boxes ----

void CRightWnd::BuildTextControls() { BuildFontBoxes(*m_textMenu, m_skin, Settings(), m_fontCombo, m_sizeCombo); }

void CRightWnd::OnFontFaceChosen() {
  tagDrawSettings* settings = Settings();
  // A false from TakeFontFace leaves the canvases as they are; the size box works the same way.
  if (settings && TakeFontFace(m_fontCombo, *settings)) ApplyPenSettings();
}

void CRightWnd::OnFontSizeChosen() {
  tagDrawSettings* settings = Settings();
  if (settings && TakeFontSize(m_sizeCombo, *settings)) ApplyPenSettings();
}
