/*
 * Connects the recording windows to the one CRecordController: the link passes the status window's
 * and finishing dialog's calls on, and adds conversions where the two sides differ. BeginRecording
 * is the entry. It makes sure an engine exists, opens the countdown window over a checked
 * rectangle and registers that window with the controller. From then on the window drives the
 * start through the link, and OnStatusWindowGone undoes the registration.
 */
#include "record/RecordControllerLink.h"

#include <algorithm>

#include "platform/base/Tick.h"
#include "record/RecordController.h"
#include "record/RecordServices.h"
#include "record/RecordWndHost.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/window/WinStyles.h"

int CRecordControllerLink::StartRecord(const RECT& rect) { return GetRecordController().StartRecord(rect); }

int CRecordControllerLink::PrestartRecord(const RECT& rect, DWORD msUntilStart) {
  // The window counts a remaining time, the controller wants an absolute tick: 3000 ms asked for
  // at tick 1000000 becomes 1003000. The delay therefore runs from this call.
  return GetRecordController().PrestartRecord(rect, GetTickCount64() + msUntilStart);
}

void CRecordControllerLink::CancelPrestart() { GetRecordController().CancelPrestart(); }

BOOL CRecordControllerLink::PrestartGrabs() { return GetRecordController().PrestartGrabs(); }

void CRecordControllerLink::LessonSeenToBeginAt(ULONGLONG tick) { GetRecordController().LessonSeenToBeginAt(tick); }

int CRecordControllerLink::GetEngineState() {
  CRecordController& controller = GetRecordController();
  // GetState reports idle without an engine too, so the engine is asked for first to keep
  // kNoEngine apart from idle.
  return controller.HasEngine() ? static_cast<int>(controller.GetState()) : kNoEngine;
}

BOOL CRecordControllerLink::IsObsEngine() {
  CRecordController& controller = GetRecordController();
  return controller.HasEngine() && !controller.IsFfmpegEngine() ? TRUE : FALSE;
}

void CRecordControllerLink::GetRecordTexts(std::string& timeText, std::string& sizeText) {
  GetRecordController().GetRecordTexts(timeText, sizeText);
}

int CRecordControllerLink::GetVideoBitrate() { return GetRecordController().m_videoBitrate; }

void CRecordControllerLink::ResumeEngine() { GetRecordController().ResumeEngine(); }

// The leading :: picks the free function; without it the method would call itself without end. The
// same holds for RunVelmarDogLed below.
void CRecordControllerLink::ShowRecordFailMessage() { ::ShowRecordFailMessage(); }

void CRecordControllerLink::RunVelmarDogLed(BOOL on) { ::RunVelmarDogLed(on); }

void CRecordControllerLink::OnStatusWindowGone() {
  // The controller keeps plain references to the window, so both that BeginRecording set must go,
  // or it would go on calling and posting to a window that is gone.
  GetRecordController().SetStatusView(nullptr);
  GetRecordController().SetCaptureFailureWindow(nullptr);
}

void CRecordControllerLink::SetOwnerWindow(HWND owner, UINT message) {
  // A message of 0 stands for the default, WM_RECORDER_TEXT.
  GetRecordController().SetJoinProgressWindow(owner, message ? message : WM_RECORDER_TEXT);
}

// Blocks until the segments are joined; SetOwnerWindow has to come first for the joining's texts
// to reach a window.
int CRecordControllerLink::StopRecordVideo() { return GetRecordController().StopRecordVideo(); }

// The join's own reader stamps the engine's progress clock on the same "frame=" lines.
void CRecordControllerLink::StampProgress() {}

CRecordControllerLink& GetRecordControllerLink() {
  static CRecordControllerLink link;
  return link;
}

const char* RecordFailMessageKey(int startResult) {
  switch (startResult) {
    case kRecordScreenRefused: return "str_msg_record_screen_refused";
    // The controller's own codes, such as kRecordNoVideoFolder, have no text of their own and end
    // in the default as well.
    case kRecordNoScreenCast: return "str_msg_record_no_screencast";
    default: return "str_msg_record_fail";
  }
}

void ShowRecordFailMessage() {
  RecordWndHost* host = GetRecordWndHost();
  if (!host) return;
  const char* key = RecordFailMessageKey(GetRecordController().LastStartResult());
  host->ShowError(host->GetSkinText(key));
}

BOOL BeginRecording(CSeekerWnd& seeker, const RECT& captureRect, const RECT& fallback) {
  CRecordController& controller = GetRecordController();
  if (!controller.HasEngine()) controller.PrepareRecorder();
  // Only kRecording refuses; a paused engine passes.
  if (controller.HasEngine() && controller.GetState() == CRecordApp::kRecording) {
    if (RecordWndHost* host = GetRecordWndHost()) host->ShowBox(MB_OK, host->GetSkinText("str_msg_recording"));
    return FALSE;
  }
  ::RunVelmarDogLed(TRUE);
  CRect rect(captureRect);
  // Normalized first, because the clamping and the size test below take left and top as the
  // smaller edges.
  rect.NormalizeRect();
  rect.left = std::max<LONG>(rect.left, 0);
  rect.top = std::max<LONG>(rect.top, 0);
  rect.right = std::min<LONG>(rect.right, GetSystemMetrics(SM_CXSCREEN));
  rect.bottom = std::min<LONG>(rect.bottom, GetSystemMetrics(SM_CYSCREEN));
  // A rectangle wholly off the screen ends here too: left 2000 and right 2100 on a 1920 px screen
  // clamp to 2000 and 1920, a width of -80. The fallback is used as given, without clamping.
  if (rect.Width() < 10 || rect.Height() < 10) rect = fallback;
  seeker.m_strHotKey = "CTRL+F9";
  seeker.m_bRecording = TRUE;
  if (!seeker.Create(CWnd::GetDesktopWindow(), rect, 1)) return FALSE;
  seeker.m_pController = &GetRecordControllerLink();
  // Registered only after Create succeeded: the window handle exists from then on, and a failed
  // window leaves nothing behind in the controller.
  controller.SetStatusView(&seeker);
  controller.SetCaptureFailureWindow(seeker.m_hWnd);
  return TRUE;
}
