#include "app/AppLibraryHost.h"

#include "app/VelmarWeiKeApp.h"
#include "library/MaterialIndex.h"
#include "mainwnd/CenterPane.h"
#include "mainwnd/MainFrame.h"

namespace {

CMainFrame* Frame() {
  CVelmarWeiKeApp* app = GetVelmarWeiKeApp();
  return app ? app->GetMainFrame() : nullptr;
}

}  // namespace

std::string CAppLibraryHost::GetSkinText(const std::string& key) {
  CVelmarWeiKeApp* app = GetVelmarWeiKeApp();
  return app ? app->GetSkinText(key) : std::string();
}

ZBSkinLoader* CAppLibraryHost::GetSkin() {
  CVelmarWeiKeApp* app = GetVelmarWeiKeApp();
  return app ? app->GetSkinLoader() : nullptr;
}

bool CAppLibraryHost::IsRecordingOrPaused() {
  CVelmarWeiKeApp* app = GetVelmarWeiKeApp();
  return app && app->IsRecordingOrPaused();
}

int CAppLibraryHost::ShowMessageBox(const std::string& text, UINT type) {
  CVelmarWeiKeApp* app = GetVelmarWeiKeApp();
  return app ? app->ShowBox(type, text) : IDNO;
}

void CAppLibraryHost::DeleteMaterialRecord(int resourceRow, BOOL deleteFiles) {
  ::DeleteMaterialRecord(resourceRow, deleteFiles != FALSE);
}

void CAppLibraryHost::ShowError(const std::string& text) {
  if (CVelmarWeiKeApp* app = GetVelmarWeiKeApp()) app->ShowError(text);
}

void CAppLibraryHost::ConfirmCustomRegion(BOOL bAsk) {
  if (CMainFrame* frame = Frame()) frame->GetCenterPane().ConfirmCustomRegion(bAsk);
}

bool CAppLibraryHost::IsPortraitCameraStarting() {
  CMainFrame* frame = Frame();
  return frame && frame->GetCenterPane().m_centerWnd.m_headWnd.m_bStarting;
}

CVideoEditWnd* CAppLibraryHost::ShowEditingPages() {
  CMainFrame* frame = Frame();
  if (!frame) return nullptr;
  CCenterPane& pane = frame->GetCenterPane();
  if (pane.m_sizingSeeker.m_hWnd && pane.m_sizingSeeker.IsWindowVisible()) pane.m_sizingSeeker.ShowWindow(SW_HIDE);
  pane.m_centerWnd.m_baiBanWnd.PausePageVideos(FALSE);
  frame->ShowVideoEditWnd(TRUE, FALSE);
  return frame->GetVideoEditWnd();
}

void CAppLibraryHost::SetMainViewActive(BOOL active) {
  if (CVelmarWeiKeApp* app = GetVelmarWeiKeApp()) app->GetModeState().mainViewActive = active;
}

void CAppLibraryHost::HidePortraitWindow() {
  CMainFrame* frame = Frame();
  if (!frame) return;
  CHeadWnd& head = frame->GetCenterPane().m_centerWnd.m_headWnd;
  if (head.m_hWnd && head.IsWindowVisible()) head.ShowWindow(SW_HIDE);
}

void CAppLibraryHost::LeaveEditingPages() {
  CMainFrame* frame = Frame();
  if (!frame) return;
  SetMainViewActive(TRUE);
  frame->ShowVideoEditWnd(FALSE, TRUE);
}

void CAppLibraryHost::RescanVideoList() {
  if (CMainFrame* frame = Frame()) frame->GetCenterPane().m_leftWnd.GetList().OnRefresh();
}
