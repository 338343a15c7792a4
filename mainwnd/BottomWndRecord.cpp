// The bottom bar's record buttons.
#include "core/Log.h"
#include "mainwnd/BottomWnd.h"
#include "mainwnd/CenterPane.h"
#include "mainwnd/MainFrame.h"
#include "mainwnd/MainWndHost.h"
#include "platform/base/Tick.h"
#include "platform/ui/input/Cursor.h"
#include "record/DlgRecordProcess.h"
#include "record/RecordController.h"
#include "record/RecordControllerLink.h"
#include "record/RecordServices.h"
#include "record/SeekerWnd.h"

namespace {

// The refusal windows: a record action this soon after another one is a double click or a
// key held too long, and would leave the recorder between states.
constexpr DWORD kAfterStartMs = 3000;
constexpr DWORD kAfterResumeMs = 2000;
constexpr DWORD kPauseBeforeResumeMs = 2000;
constexpr DWORD kPauseBeforeStopMs = 1000;

// |a - b| on the tick counter, which wraps.
DWORD TickDistance(DWORD a, DWORD b) { return a - b < b - a ? a - b : b - a; }

void SetStatusLook(CSeekerWnd& seeker, BOOL recording) {
  seeker.m_bRecording = recording;
  if (seeker.m_hWnd) seeker.SetRecording(recording);
}

// The program's recorder: the recording controller with the host's status window.
class ControllerRecorder : public CBottomWnd::Recorder {
 public:
  int GetState() override {
    const CRecordController& controller = GetRecordController();
    return controller.HasEngine() ? static_cast<int>(controller.GetState()) : 3;
  }
  BOOL Begin() override {
    MainWndHost* host = GetMainWndHost();
    if (!host) return FALSE;
    CRect capture;
    CRect centre;
    if (CMainFrame* frame = host->GetMainFrame()) {
      frame->GetCaptureRect(&capture);
      if (frame->GetCenterPane().m_centerWnd.m_hWnd) frame->GetCenterPane().m_centerWnd.GetWindowRect(&centre);
      frame->GetCenterPane().m_sizingSeeker.Reset();
    }
    return BeginRecording(host->GetStatusWindow(), capture, centre);
  }
  int Pause() override { return GetRecordController().PauseRecording(); }
  int Resume() override { return GetRecordController().ResumeRecording(); }
  void GetRecordTexts(std::string& timeText, std::string& sizeText) override {
    GetRecordController().GetRecordTexts(timeText, sizeText);
  }
  int Finish() override {
    CDlgRecordProcess dialog(GetRecordControllerLink());
    dialog.DoModal();
    return dialog.m_nResult;
  }
  std::string GetOutputFile() override { return GetRecordController().GetOutputFile(); }
  void ShowRecordFailMessage() override { ::ShowRecordFailMessage(); }
  void SetLamp(BOOL on) override { RunVelmarDogLed(on); }
};

}  // namespace

CBottomWnd::Recorder& CBottomWnd::GetRecorder() {
  if (m_pRecorder) return *m_pRecorder;
  if (!m_controllerRecorder) m_controllerRecorder = std::make_unique<ControllerRecorder>();
  return *m_controllerRecorder;
}

DWORD CBottomWnd::Now() const { return m_tickCount ? m_tickCount() : GetTickCount(); }

int CBottomWnd::GetRecorderState() { return GetRecorder().GetState(); }

void CBottomWnd::SetRecordButtons(int recorderState) {
  m_recordButtonState = recorderState;
  bool start = false, pause = false, resume = false, stop = false;
  switch (recorderState) {
    case CRecordApp::kRecording:
      pause = stop = true;
      break;
    case CRecordApp::kPaused:
      resume = stop = true;
      break;
    case CRecordApp::kIdle:
    case 3:
      start = true;
      break;
    default:
      break;
  }
  if (!m_toolBarMid.m_hWnd) return;
  m_toolBarMid.ShowItem(kItemStart, start ? TRUE : FALSE);
  m_toolBarMid.ShowItem(kItemPause, pause ? TRUE : FALSE);
  m_toolBarMid.ShowItem(kItemResume, resume ? TRUE : FALSE);
  m_toolBarMid.ShowItem(kItemStop, stop ? TRUE : FALSE);
  m_toolBarMid.InvalidateSkin(nullptr);
}

void CBottomWnd::OnRecordStart() {
  Recorder& recorder = GetRecorder();
  if (recorder.GetState() == CRecordApp::kRecording) return;
  LogInfo("主界面  ：开始录制");
  SetRecordButtons(CRecordApp::kRecording);
  // A start refused at once (a recording already running, no engine) leaves the buttons on
  // what the recorder really does; a countdown that fails later says so to the main window.
  if (!recorder.Begin()) SetRecordButtons(recorder.GetState());
  MainWndHost* host = GetMainWndHost();
  if (host) SetStatusLook(host->GetStatusWindow(), TRUE);
  SetFocus();
  if (auto* pane = dynamic_cast<CCenterPane*>(GetParent()); pane && host && pane->m_centerWnd.m_hWnd) {
    pane->m_centerWnd.SwitchMode(host->GetModeState().workMode);
  }
  m_startStamp = Now();
}

void CBottomWnd::OnRecordPause() {
  Recorder& recorder = GetRecorder();
  if (recorder.GetState() != CRecordApp::kRecording) return;
  const DWORD now = Now();
  m_pauseStamp = now;
  if (TickDistance(m_resumeStamp, now) < kAfterResumeMs || TickDistance(now, m_startStamp) < kAfterStartMs) return;
  LogInfo("主界面  ：暂停录制");
  SetCursor(LoadCursor(nullptr, IDC_WAIT));
  SetRecordButtons(CRecordApp::kPaused);
  recorder.Pause();
  if (MainWndHost* host = GetMainWndHost()) SetStatusLook(host->GetStatusWindow(), FALSE);
  m_pauseStamp = Now();
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

void CBottomWnd::OnRecordResume() {
  Recorder& recorder = GetRecorder();
  if (recorder.GetState() != CRecordApp::kPaused) return;
  const DWORD now = Now();
  m_resumeStamp = now;
  if (TickDistance(now, m_pauseStamp) < kPauseBeforeResumeMs) return;
  if (auto* pane = dynamic_cast<CCenterPane*>(GetParent())) {
    CSizingSeeker& region = pane->m_sizingSeeker;
    if (region.m_hWnd && region.IsWindowVisible()) region.Reset();
  }
  LogInfo("主界面  ：继续录制");
  SetCursor(LoadCursor(nullptr, IDC_WAIT));
  SetRecordButtons(CRecordApp::kRecording);
  MainWndHost* host = GetMainWndHost();
  if (recorder.Resume() != 0) {
    m_resumeStamp = Now();
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    // The recording stays paused: its buttons must say so, or the next click would pause a
    // recorder that is not recording.
    SetRecordButtons(recorder.GetState());
    if (host) host->ShowBox(MB_OK, host->GetSkinText("str_msg_recordPauseResume"));
    return;
  }
  if (host) SetStatusLook(host->GetStatusWindow(), TRUE);
  m_resumeStamp = Now();
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

void CBottomWnd::OnRecordStop() {
  Recorder& recorder = GetRecorder();
  const int state = recorder.GetState();
  if (state != CRecordApp::kRecording && state != CRecordApp::kPaused) return;
  const DWORD now = Now();
  m_stopStamp = now;
  if (TickDistance(now, m_pauseStamp) < kPauseBeforeStopMs || TickDistance(now, m_startStamp) < kAfterStartMs ||
      TickDistance(m_resumeStamp, now) < kAfterResumeMs) {
    return;
  }
  SetRecordButtons(CRecordApp::kIdle);
  SetCursor(LoadCursor(nullptr, IDC_WAIT));
  std::string timeText;
  std::string sizeText;
  recorder.GetRecordTexts(timeText, sizeText);
  if (recorder.GetState() == CRecordApp::kRecording) recorder.Pause();
  MainWndHost* host = GetMainWndHost();
  if (host) host->GetStatusWindow().Reset();

  const DWORD t0 = Now();
  const int result = recorder.Finish();
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  const std::string output = recorder.GetOutputFile();
  LogInfo("主界面  ：结束录制（生成用时:%dms 大小约:%s 时长约:%s）  %s", static_cast<int>(Now() - t0), sizeText.c_str(),
          timeText.c_str(), output.c_str());
  if (result != 0) {
    Log(kLogError, "主界面  ：结束录制失败（%d）", result);
    recorder.ShowRecordFailMessage();
  } else if (auto* pane = dynamic_cast<CCenterPane*>(GetParent())) {
    CLeftWnd& left = pane->m_leftWnd;
    if (left.GetList().m_hWnd) left.GetList().AddFile(output, -1);
    left.SetLastRecordFile(output);
    if (left.m_hWnd) left.PostMessage(WM_RECORD_STATE, 0, 0);
  }
  recorder.SetLamp(FALSE);
}
