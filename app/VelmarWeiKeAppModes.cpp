// The application's work modes: recording a mode, the switch into and out of desktop mode,
// and the decorative frame the canvases draw.
#include "app/VelmarWeiKeApp.h"

#include "app/DelayedClose.h"
#include "board/desktop/DeskTopDlg.h"
#include "core/Log.h"
#include "mainwnd/MainFrame.h"
#include "mainwnd/RightWnd.h"
#include "mainwnd/WorkModes.h"
#include "platform/base/Thread.h"
#include "record/DlgFrameSection.h"
#include "record/RecordController.h"

namespace {

// The splash is freed by its own window; the application forgets it then.
void ForgetSplash(CDlgFrameSection* splash) {
  CVelmarWeiKeApp* app = GetVelmarWeiKeApp();
  if (app && app->GetModeSwitchOverlay() == splash->m_hWnd) app->SetModeSwitchOverlay(nullptr);
}

// The custom-region picker over a still picture of the screen.
BOOL PickDesktopRegion(CWnd* parent, RECT& region) {
  CDlgFrameSection picker(parent);
  picker.m_rcSelection = region;
  picker.DoModal();
  if (picker.m_nResult != 1) return FALSE;
  region = picker.GetSelection();
  return TRUE;
}

}  // namespace

void CVelmarWeiKeApp::SetWorkMode(int mode, BOOL keepPaused) {
  CCenterWnd* centre = nullptr;
  CVideoParaTip* paraTip = nullptr;
  if (m_pMainFrame && m_pMainFrame->m_hWnd) {
    centre = &m_pMainFrame->GetCenterPane().m_centerWnd;
    paraTip = &m_pMainFrame->GetBottomWnd().m_videoParaTip;
  }
  ApplyWorkMode(m_modes, centre, m_cameraPicture, paraTip, mode, keepPaused);
}

void CVelmarWeiKeApp::ShowSwitchSplash() {
  if (const HWND old = GetModeSwitchOverlay()) ::PostMessage(old, WM_CLOSE, 0, 0);
  auto splash = std::make_unique<CDlgFrameSection>(0);
  splash->m_onGone = &ForgetSplash;
  if (!splash->CreateSplash(m_pMainFrame.get())) return;
  splash->m_deleteWhenGone = true;
  CDlgFrameSection* shown = splash.release();  // its window deletes it when it goes
  shown->ShowWindow(SW_SHOWNORMAL);
  SetModeSwitchOverlay(shown->m_hWnd);
  // Each closer ends by itself within a second; they are joined when the application goes, so
  // the UI thread never waits for one here.
  m_splashClosers.push_back(
      platform::StartThread("splash-close", [shown](std::stop_token) { DelayedCloseThread(shown); }));
}

void CVelmarWeiKeApp::SwitchDesktopMode() {
  if (!m_pMainFrame || !m_pMainFrame->m_hWnd || m_modes.switchPending) return;
  CCenterWnd& centre = m_pMainFrame->GetCenterPane().m_centerWnd;
  if (m_pMainWnd == m_pMainFrame.get()) {
    m_pMainFrame->ShowWindow(SW_HIDE);
    centre.m_lumbrixWnd.ShowCanvas(FALSE);
    centre.m_lumbrixWnd.ShowHookWindow(FALSE);
    centre.m_officeContainer.ShowCanvas(FALSE);
    centre.m_officeContainer.ShowSecondPopup(FALSE);
    if (CWBContainer* page = centre.m_baiBanWnd.GetCurrentPage()) page->HideCanvases();
    // A timer rather than a sleep: the loop must run for the window system to unmap the frame.
    m_modes.switchPending = true;
    m_pMainFrame->WaitForDesktopSwitch();
    return;
  }
  // Leaving: the desktop dialog's back button.
  m_pMainWnd = m_pMainFrame.get();
  if (m_pDeskTopDlg && m_pDeskTopDlg->m_hWnd) {
    m_pDeskTopDlg->ShowDesktopMode(FALSE);
    m_pDeskTopDlg->ShowWindow(SW_HIDE);
  }
  ShowSwitchSplash();
  ReturnToMainFrame();
}

void CVelmarWeiKeApp::ReturnToMainFrame() {
  m_pMainFrame->SendMessage(WM_SETREDRAW, FALSE, 0);
  CBottomWnd& bar = m_pMainFrame->GetBottomWnd();
  bar.SetRecordButtons(bar.GetRecorderState());
  SetWorkMode(m_modes.workMode, TRUE);
  m_pMainFrame->LayoutPanes(-1);
  m_pMainFrame->ShowWindow(SW_SHOW);
  m_pMainFrame->SendMessage(WM_SETREDRAW, TRUE, 0);
  m_pMainFrame->Invalidate(TRUE);
  // What the desktop dialog does after its back button: the last main-window mode again.
  m_pMainFrame->GetBottomWnd().SelectMode(m_modes.lastMainWindowMode);
}

void CVelmarWeiKeApp::OnDesktopSwitchDue() {
  m_modes.switchPending = false;
  if (!m_pMainFrame || !m_pMainFrame->m_hWnd) return;
  ShowSwitchSplash();
  SetWorkMode(kModeDesktop, FALSE);
  if (!m_pDeskTopDlg) m_pDeskTopDlg = std::make_unique<CDeskTopDlg>();
  m_pDeskTopDlg->m_host = &m_deskTopHost;
  CDeskTopDlg::s_tableDialog = CRightWnd::s_tableDialog;
  CDeskTopDlg::s_pickRegion = &PickDesktopRegion;
  if (!m_pDeskTopDlg->m_hWnd && !m_pDeskTopDlg->Create()) {
    Log(kLogError, "主界面  ：桌面模式窗口创建失败");
    ShowError("Init Failed");
    // Without the dialog the teacher would be left with no window at all.
    ReturnToMainFrame();
    return;
  }
  m_pMainWnd = m_pDeskTopDlg.get();
  m_pDeskTopDlg->m_regionFrame.Reset();
  m_pDeskTopDlg->UpdateRecordButtons(m_deskTopHost.GetRecorderState());
  m_pDeskTopDlg->ShowDesktopMode(TRUE);
  m_pDeskTopDlg->OnToolMouse();
  m_pDeskTopDlg->ShowWindow(SW_SHOW);
}

// The recording belongs to the window that is the program's main window: the desktop dialog
// in desktop mode, the bottom bar otherwise.
void CVelmarWeiKeApp::StopRecordingAsOwner() {
  if (m_pDeskTopDlg && m_pMainWnd == m_pDeskTopDlg.get()) {
    m_pDeskTopDlg->OnRecordStop();
  } else if (m_pMainFrame && m_pMainFrame->m_hWnd) {
    m_pMainFrame->GetBottomWnd().OnRecordStop();
  }
}

void CVelmarWeiKeApp::AddWarning(int type, const std::string& text) {
  if (m_pMainFrame && m_pMainFrame->m_hWnd) m_pMainFrame->GetBottomWnd().SetWarning(type, text);
}

int CVelmarWeiKeApp::ShowBox(UINT type, const std::string& text) {
  return ShowMessageBox(type, "%s", text.c_str());
}

void CVelmarWeiKeApp::OnUsbDeviceArrived() {
  RefreshUsbDevices();
  ChoosePenTablet();
}

void CVelmarWeiKeApp::SelectRahmen(int index) {
  const int count = static_cast<int>(m_rahmenSets.size());
  if (index >= 0 && index >= count) return;
  m_pSelectedRahmen = index >= 0 ? m_rahmenSets[index].get() : nullptr;
  if (m_pMainFrame && m_pMainFrame->m_hWnd && m_pMainFrame->IsWindowVisible()) {
    m_pMainFrame->GetCenterPane().m_centerWnd.RepaintCanvas();
  }
}

std::vector<const RAHMEN_DATA*> CVelmarWeiKeApp::GetRahmenSets() {
  std::vector<const RAHMEN_DATA*> sets;
  for (const auto& set : m_rahmenSets) sets.push_back(set.get());
  return sets;
}

BOOL CVelmarWeiKeApp::DrawRahmen(HDC dc, int paneNo, const RECT& rc) {
  int layoutItem = kLayoutOnePane;
  if (m_pMainFrame) {
    const CBaiBanParaTip& tip = m_pMainFrame->GetCenterPane().m_centerWnd.m_baiBanTip;
    if (tip.m_pageRecord) layoutItem = tip.m_pageRecord->m_layoutItem;
  }
  return DrawRahmenSet(dc, m_pSelectedRahmen, paneNo, layoutItem, rc);
}
