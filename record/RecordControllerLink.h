// The recording windows' view of the program's recording controller: the status window's and
// the finishing dialog's calls go to GetRecordController(), the boxes to the registered host.
// And the record button's start: the countdown window over the capture rectangle.
// Thread: the UI thread, except what RecordFinisher says.
#pragma once

#include "record/DlgRecordProcess.h"
#include "record/SeekerWnd.h"

class CRecordControllerLink : public SeekerRecorder, public RecordFinisher {
 public:
  int StartRecord(const RECT& rect) override;
  int GetEngineState() override;
  BOOL IsObsEngine() override;
  void GetRecordTexts(std::string& timeText, std::string& sizeText) override;
  int GetVideoBitrate() override;
  void ResumeEngine() override;
  void ShowRecordFailMessage() override;
  void RunVelmarDogLed(BOOL on) override;
  void OnStatusWindowGone() override;
  int PrestartRecord(const RECT& rect, DWORD msUntilStart) override;
  void CancelPrestart() override;
  BOOL PrestartGrabs() override;
  void LessonSeenToBeginAt(ULONGLONG tick) override;

  void SetOwnerWindow(HWND owner, UINT message) override;
  int StopRecordVideo() override;
  void StampProgress() override;
};

// The program's one link.
CRecordControllerLink& GetRecordControllerLink();

// The skin key of the message for a failed start: the desktop's refusal and a Wayland desktop
// without the ScreenCast portal say so; anything else is the plain failure.
const char* RecordFailMessageKey(int startResult);
// The error box with that message for the controller's last start.
void ShowRecordFailMessage();

// The record button: refused with a box while a recording runs (a paused one starts a new
// countdown); otherwise the camera light goes on and the status window counts down over
// `captureRect` (screen coordinates, clamped to the screen; `fallback` when less than 10 px
// is left). FALSE when refused.
BOOL BeginRecording(CSeekerWnd& seeker, const RECT& captureRect, const RECT& fallback);
