// The capture rectangles the recording controller asks of the main window. Thread: the
// application thread.
#pragma once

#include "record/RecordController.h"
#include "record/VideoParaHost.h"

class CAppRecordHost : public CRecordHost {
 public:
  // The centre window's screen rectangle; the whole screen while there is no main frame.
  RECT GetCenterCaptureRect() override;
  // The main frame's rectangle to record (the custom region when it is active).
  BOOL GetCustomCaptureRect(RECT& rect) override;
};

// The main window, the portrait and the live picture as the video pop-up drives them. Thread:
// the application thread.
class CAppVideoParaHost : public CVideoParaHost {
 public:
  void RecalcLayout() override;
  void SwitchToCurrentMode() override;
  bool HasRegionFrame() override;
  void ResetRegionFrame() override;
  void ConfirmCustomRegion(BOOL ask) override;
  RECT GetCustomCaptureRect() override;
  void SetCustomCaptureRect(const RECT& rect) override;
  void PauseRecording() override;
  void ResumeRecording() override;
  bool IsPortraitVisible() override;
  bool IsPortraitFullView() override;
  void ShowPortrait(BOOL show) override;
  BOOL StartPortraitCamera(const std::string& name) override;
  void StopPortraitCamera() override;
  void SetPortraitEffectValues(int lightness, int contrast, int saturation) override;
  void ApplyPortraitEffects() override;
  void SetPortraitFullView(BOOL full) override;
  void RotatePortrait() override;
  void SetPortraitColour(Colour which, int value) override;
  void SetLiveColour(Colour which, int value) override;
  BOOL ShowMainCamera(const std::string& name) override;
  BOOL ReopenMainCamera(const std::string& name) override;
  void SetCameraPortraitMode(BOOL on) override;
};
