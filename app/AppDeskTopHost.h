// What the desktop annotation dialog asks of the program: the recording controller with the
// application's status window, the main frame's lists, portrait window and mode switch.
// Thread: the application thread.
#pragma once

#include "board/desktop/DeskTopHost.h"

class CAppDeskTopHost : public DeskTopHost {
 public:
  int GetRecorderState() override;
  int GetEngineKind() override;
  BOOL BeginRecording(const RECT& area) override;
  int PauseRecording() override;
  int ResumeRecording() override;
  void GetRecordTexts(std::string& timeText, std::string& sizeText) override;
  int FinishRecording() override;
  std::string GetOutputFile() override;
  void ShowRecordFailMessage() override;
  void SetCameraLight(BOOL on) override;
  void SetCaptureRegion(const RECT& region) override;
  void SetStatusRecording(BOOL recording) override;
  void ResetStatusWindow() override;
  void AddRecordedFile(const std::string& path) override;
  void LeaveDesktopMode() override;
  void HideMainFrame() override;
  CHeadWnd* GetHeadWnd() override;
  void SetMainDrawKind(int kind) override;
};
