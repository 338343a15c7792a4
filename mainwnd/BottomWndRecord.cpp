// The bottom bar's record buttons.
#include "core/Log.h"
#include "mainwnd/BottomWnd.h"
#include "mainwnd/CenterPane.h"
#include "mainwnd/MainFrame.h"
#include "mainwnd/MainWndHost.h"
#include "platform/base/Tick.h"
#include "record/DlgRecordProcess.h"
#include "record/RecordController.h"
#include "record/RecordControllerLink.h"
#include "record/RecordServices.h"
#include "record/SeekerWnd.h"

namespace {

// |a - b| on the tick counter, which wraps.
DWORD TickDistance(DWORD a, DWORD b) { return a > b ? a - b : b - a; }

int RecorderState() {
  CRecordController& controller = GetRecordController();
  return controller.HasEngine() ? static_cast<int>(controller.GetState()) : 3;
}

void SetStatusLook(CSeekerWnd& seeker, BOOL recording) {
  seeker.m_bRecording = recording;
  if (seeker.m_hWnd) seeker.SetRecording(recording);
}

}  // namespace

void CBottomWnd::SetRecordButtons(int recorderState) { m_recordButtonState = recorderState; }

void CBottomWnd::OnRecordStart() {
  MainWndHost* host = GetMainWndHost();
  if (!host || RecorderState() == CRecordApp::kRecording) return;
  LogInfo("主界面  ：开始录制");
  SetRecordButtons(CRecordApp::kRecording);
  CRect capture;
  CRect centre;
  if (CMainFrame* frame = host->GetMainFrame()) {
    frame->GetCaptureRect(&capture);
    if (frame->GetCenterPane().m_centerWnd.m_hWnd) frame->GetCenterPane().m_centerWnd.GetWindowRect(&centre);
    frame->GetCenterPane().m_sizingSeeker.Reset();
  }
  CSeekerWnd& seeker = host->GetStatusWindow();
  if (!BeginRecording(seeker, capture, centre)) SetRecordButtons(RecorderState());
  SetStatusLook(seeker, TRUE);
  SetFocus();
  m_startStamp = GetTickCount();
}

void CBottomWnd::OnRecordPause() {
  MainWndHost* host = GetMainWndHost();
  if (!host || RecorderState() != CRecordApp::kRecording) return;
  const DWORD now = GetTickCount();
  m_pauseStamp = now;
  if (TickDistance(m_resumeStamp, now) < 2000 || TickDistance(now, m_startStamp) < 3000) return;
  LogInfo("主界面  ：暂停录制");
  SetRecordButtons(CRecordApp::kPaused);
  GetRecordController().PauseRecording();
  SetStatusLook(host->GetStatusWindow(), FALSE);
  m_pauseStamp = GetTickCount();
}

void CBottomWnd::OnRecordResume() {
  MainWndHost* host = GetMainWndHost();
  if (!host || RecorderState() != CRecordApp::kPaused) return;
  const DWORD now = GetTickCount();
  m_resumeStamp = now;
  if (TickDistance(now, m_pauseStamp) < 2000) return;
  if (CMainFrame* frame = host->GetMainFrame()) {
    CSizingSeeker& region = frame->GetCenterPane().m_sizingSeeker;
    if (region.m_hWnd && region.IsWindowVisible()) region.Reset();
  }
  LogInfo("主界面  ：继续录制");
  SetRecordButtons(CRecordApp::kRecording);
  if (GetRecordController().ResumeRecording() != 0) {
    m_resumeStamp = GetTickCount();
    host->ShowBox(MB_OK, host->GetSkinText("str_msg_recordPauseResume"));
    return;
  }
  SetStatusLook(host->GetStatusWindow(), TRUE);
  m_resumeStamp = GetTickCount();
}

void CBottomWnd::OnRecordStop() {
  MainWndHost* host = GetMainWndHost();
  const int state = RecorderState();
  if (!host || (state != CRecordApp::kRecording && state != CRecordApp::kPaused)) return;
  const DWORD now = GetTickCount();
  m_stopStamp = now;
  if (TickDistance(now, m_pauseStamp) < 1000 || TickDistance(now, m_startStamp) < 3000 ||
      TickDistance(m_resumeStamp, now) < 2000) {
    return;
  }
  SetRecordButtons(CRecordApp::kIdle);
  CRecordController& controller = GetRecordController();
  std::string timeText;
  std::string sizeText;
  controller.GetRecordTexts(timeText, sizeText);
  if (controller.GetState() == CRecordApp::kRecording) controller.PauseRecording();
  host->GetStatusWindow().Reset();

  const DWORD t0 = GetTickCount();
  CDlgRecordProcess dialog(GetRecordControllerLink());
  dialog.DoModal();
  const int result = dialog.m_nResult;
  const std::string output = controller.GetOutputFile();
  LogInfo("主界面  ：结束录制（生成用时:%dms 大小约:%s 时长约:%s）  %s", static_cast<int>(GetTickCount() - t0),
          sizeText.c_str(), timeText.c_str(), output.c_str());
  if (result != 0) {
    Log(kLogError, "主界面  ：结束录制失败（%d）", result);
    ShowRecordFailMessage();
  } else if (CMainFrame* frame = host->GetMainFrame()) {
    CLeftWnd& left = frame->GetCenterPane().m_leftWnd;
    if (left.GetList().m_hWnd) left.GetList().AddFile(output, -1);
    left.SetLastRecordFile(output);
    if (left.m_hWnd) left.PostMessage(WM_RECORD_STATE, 0, 0);
  }
  RunVelmarDogLed(FALSE);
}
