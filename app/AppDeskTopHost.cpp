#include "app/AppDeskTopHost.h"

#include "app/VelmarWeiKeApp.h"
#include "library/LeftWnd.h"
#include "mainwnd/CenterPane.h"
#include "mainwnd/MainFrame.h"
#include "record/DlgRecordProcess.h"
#include "record/RecordController.h"
#include "record/RecordControllerLink.h"
#include "record/RecordServices.h"
#include "record/SeekerWnd.h"

namespace {

CMainFrame* Frame() {
  CVelmarWeiKeApp* app = GetVelmarWeiKeApp();
  return app && app->m_pMainFrame && app->m_pMainFrame->m_hWnd ? app->m_pMainFrame.get() : nullptr;
}

}  // namespace

int CAppDeskTopHost::GetRecorderState() {
  const CRecordController& controller = GetRecordController();
  return controller.HasEngine() ? static_cast<int>(controller.GetState()) : 3;
}

int CAppDeskTopHost::GetEngineKind() { return GetRecordController().IsFfmpegEngine() ? 1 : 0; }

BOOL CAppDeskTopHost::BeginRecording(const RECT& area) {
  CVelmarWeiKeApp* app = GetVelmarWeiKeApp();
  if (!app) return FALSE;
  return ::BeginRecording(app->GetStatusWindow(), area, area);
}

int CAppDeskTopHost::PauseRecording() { return GetRecordController().PauseRecording(); }
int CAppDeskTopHost::ResumeRecording() { return GetRecordController().ResumeRecording(); }

void CAppDeskTopHost::GetRecordTexts(std::string& timeText, std::string& sizeText) {
  GetRecordController().GetRecordTexts(timeText, sizeText);
}

int CAppDeskTopHost::FinishRecording() {
  CDlgRecordProcess dialog(GetRecordControllerLink());
  dialog.DoModal();
  return dialog.m_nResult;
}

std::string CAppDeskTopHost::GetOutputFile() { return GetRecordController().GetOutputFile(); }
void CAppDeskTopHost::ShowRecordFailMessage() { ::ShowRecordFailMessage(); }
void CAppDeskTopHost::SetCameraLight(BOOL on) { RunVelmarDogLed(on); }
void CAppDeskTopHost::SetCaptureRegion(const RECT& region) { GetRecordController().SetCaptureRegion(region); }

void CAppDeskTopHost::SetStatusRecording(BOOL recording) {
  CVelmarWeiKeApp* app = GetVelmarWeiKeApp();
  if (!app) return;
  CSeekerWnd& seeker = app->GetStatusWindow();
  seeker.m_bRecording = recording;
  if (seeker.m_hWnd) seeker.SetRecording(recording);
}

void CAppDeskTopHost::ResetStatusWindow() {
  if (CVelmarWeiKeApp* app = GetVelmarWeiKeApp()) app->GetStatusWindow().Reset();
}

void CAppDeskTopHost::AddRecordedFile(const std::string& path) {
  CMainFrame* frame = Frame();
  if (!frame) return;
  CLeftWnd& left = frame->GetCenterPane().m_leftWnd;
  if (left.GetList().m_hWnd) left.GetList().AddFile(path, -1);
  left.SetLastRecordFile(path);
  if (left.m_hWnd) left.PostMessage(WM_RECORD_STATE, 0, 0);
}

void CAppDeskTopHost::LeaveDesktopMode() {
  CVelmarWeiKeApp* app = GetVelmarWeiKeApp();
  if (!app) return;
  app->SwitchDesktopMode();
  if (CMainFrame* frame = Frame()) {
    CCenterPane& pane = frame->GetCenterPane();
    if (pane.m_sizingSeeker.m_hWnd) {
      pane.m_sizingSeeker.ShowWindow(SW_SHOWNA);
      pane.SetActiveWindow();
    }
  }
}

void CAppDeskTopHost::HideMainFrame() {
  if (CMainFrame* frame = Frame()) frame->ShowWindow(SW_HIDE);
}

CHeadWnd* CAppDeskTopHost::GetHeadWnd() {
  CMainFrame* frame = Frame();
  return frame ? &frame->GetCenterPane().m_centerWnd.m_headWnd : nullptr;
}

void CAppDeskTopHost::SetMainDrawKind(int kind) {
  if (CMainFrame* frame = Frame()) frame->GetCenterPane().m_centerWnd.SetDrawKind(kind);
}
