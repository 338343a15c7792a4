#include "mainwnd/KeyCommandTargets.h"

#include "board/desktop/DeskTopDlg.h"
#include "library/VideoEditWnd.h"
#include "mainwnd/MainFrame.h"
#include "mainwnd/MainWndHost.h"
#include "platform/ui/window/WinApp.h"

namespace {

KeyCommandTargets* g_targets = nullptr;

CMainFrame* Frame() {
  MainWndHost* host = GetMainWndHost();
  return host ? host->GetMainFrame() : nullptr;
}

CDeskTopDlg* ShownDesktopDialog() {
  CWinApp* app = AfxGetApp();
  return app ? dynamic_cast<CDeskTopDlg*>(app->m_pMainWnd) : nullptr;
}

}  // namespace

void KeyCommandTargets::SelectTool(Side side, Tool tool) {
  if (side == Side::Desktop) {
    CDeskTopDlg* desktop = ShownDesktopDialog();
    if (!desktop) return;
    switch (tool) {
      case Tool::Mouse: desktop->OnToolMouse(); break;
      case Tool::HandBoard: desktop->OnToolHandBoard(); break;
      case Tool::Line: desktop->SelectLine(); break;
      case Tool::Eraser: desktop->OnToolEraser(); break;
      case Tool::Select: desktop->OnToolSelect(); break;
      case Tool::PenNormal: desktop->SelectPen(); break;
      case Tool::PenFlash: desktop->SelectFlashPen(); break;
    }
  } else if (tool == Tool::Mouse) {
    if (CMainFrame* frame = Frame()) frame->GetCenterPane().m_rightWnd.OnToolMouse();
  }
}

void KeyCommandTargets::ClearCanvas(Side side) {
  if (CDeskTopDlg* desktop = side == Side::Desktop ? ShownDesktopDialog() : nullptr) desktop->ClearScreen();
}

void KeyCommandTargets::SetPenColor(Side side, COLORREF color) {
  if (CDeskTopDlg* desktop = side == Side::Desktop ? ShownDesktopDialog() : nullptr) desktop->SetPenColor(color);
}

void KeyCommandTargets::SetPenWidth(Side side, int width) {
  if (CDeskTopDlg* desktop = side == Side::Desktop ? ShownDesktopDialog() : nullptr) desktop->SetPenWidth(width);
}
void KeyCommandTargets::DeleteSelection(int) {}
void KeyCommandTargets::ClearSelection(int) {}

bool KeyCommandTargets::IsDesktopWindowShown() { return ShownDesktopDialog() != nullptr; }

void KeyCommandTargets::RunRecordAction(Side side, Record action) {
  if (side == Side::Desktop) {
    CDeskTopDlg* desktop = ShownDesktopDialog();
    if (!desktop) return;
    switch (action) {
      case Record::Start: desktop->OnRecordStart(); break;
      case Record::Pause: desktop->OnRecordPause(); break;
      case Record::Resume: desktop->OnRecordResume(); break;
      case Record::Stop: desktop->OnRecordStop(); break;
    }
    return;
  }
  CMainFrame* frame = Frame();
  if (side != Side::Panel || !frame) return;
  CBottomWnd& bar = frame->GetBottomWnd();
  switch (action) {
    case Record::Start: bar.OnRecordStart(); break;
    case Record::Pause: bar.OnRecordPause(); break;
    case Record::Resume: bar.OnRecordResume(); break;
    case Record::Stop: bar.OnRecordStop(); break;
  }
}

void KeyCommandTargets::DesktopBackToMain() {
  if (CDeskTopDlg* desktop = ShownDesktopDialog()) desktop->OnBackToMain();
}

namespace {

CVideoEditWnd* EditingPages() {
  CMainFrame* frame = Frame();
  return frame ? frame->GetVideoEditWnd() : nullptr;
}

}  // namespace

bool KeyCommandTargets::IsAdvancedEditorVisible() {
  CVideoEditWnd* pages = EditingPages();
  return pages && pages->m_hWnd && pages->IsWindowVisible() && pages->IsAdvancedPageVisible();
}

void KeyCommandTargets::LeaveEditingPages() {
  // The editor's own way out stops its preview before the area is hidden.
  if (IsAdvancedEditorVisible()) {
    EditingPages()->GetAdvancedPage()->ExitToCameraMode();
    return;
  }
  if (CMainFrame* frame = Frame()) frame->ShowVideoEditWnd(FALSE, FALSE);
}

void KeyCommandTargets::OpenSimpleEdit() {
  if (CMainFrame* frame = Frame()) frame->GetCenterPane().m_leftWnd.OnNormalEdit();
}

void KeyCommandTargets::OpenAdvancedEdit() {
  if (CVideoEditWnd* pages = EditingPages()) pages->m_mainEditWnd.OnAdvancedEdit();
}

void KeyCommandTargets::AdvancedToSimpleEdit() {
  if (IsAdvancedEditorVisible()) EditingPages()->GetAdvancedPage()->ExitToSimpleEdit();
}
bool KeyCommandTargets::IsCoursewareDocumentOpen() { return false; }
bool KeyCommandTargets::IsPictureEditRunning() {
  MainWndHost* host = GetMainWndHost();
  return host && host->AreMainShortcutsSuspended();
}

KeyCommandTargets& GetKeyCommandTargets() {
  static KeyCommandTargets fallback;
  return g_targets ? *g_targets : fallback;
}

void SetKeyCommandTargets(KeyCommandTargets* targets) { g_targets = targets; }
