#include "mainwnd/KeyCommandTargets.h"

#include "board/DeskTopDlg.h"
#include "mainwnd/MainFrame.h"
#include "mainwnd/MainWndHost.h"
#include "platform/ui/WinApp.h"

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
  if (tool != Tool::Mouse) return;
  if (side == Side::Desktop) {
    if (CDeskTopDlg* desktop = ShownDesktopDialog()) desktop->SelectMouseTool();
  } else if (CMainFrame* frame = Frame()) {
    frame->GetCenterPane().m_rightWnd.OnToolMouse();
  }
}

void KeyCommandTargets::ClearCanvas(Side) {}
void KeyCommandTargets::SetPenColor(Side, COLORREF) {}
void KeyCommandTargets::SetPenWidth(Side, int) {}
void KeyCommandTargets::DeleteSelection(int) {}
void KeyCommandTargets::ClearSelection(int) {}

bool KeyCommandTargets::IsDesktopWindowShown() { return ShownDesktopDialog() != nullptr; }

void KeyCommandTargets::RunRecordAction(Side side, Record action) {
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
  if (MainWndHost* host = GetMainWndHost(); host && IsDesktopWindowShown()) host->SwitchDesktopMode();
}

bool KeyCommandTargets::IsAdvancedEditorVisible() { return false; }

void KeyCommandTargets::LeaveEditingPages() {
  if (CMainFrame* frame = Frame()) frame->ShowVideoEditWnd(FALSE, FALSE);
}

void KeyCommandTargets::OpenSimpleEdit() {
  if (CMainFrame* frame = Frame()) frame->GetCenterPane().m_leftWnd.OnNormalEdit();
}

void KeyCommandTargets::OpenAdvancedEdit() {}
void KeyCommandTargets::AdvancedToSimpleEdit() {}
bool KeyCommandTargets::IsCoursewareDocumentOpen() { return false; }
bool KeyCommandTargets::IsPictureEditRunning() { return false; }

KeyCommandTargets& GetKeyCommandTargets() {
  static KeyCommandTargets fallback;
  return g_targets ? *g_targets : fallback;
}

void SetKeyCommandTargets(KeyCommandTargets* targets) { g_targets = targets; }
