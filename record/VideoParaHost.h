// What the video pop-up asks of the windows above the recording subsystem: the main window's
// layout and capture-region frame, the record controls in use, the portrait window and the
// live document-camera picture. The application object registers itself; tests register a
// stand-in. Thread: the UI thread.
#pragma once

#include <string>

#include "platform/base/Geometry.h"
#include "platform/base/WinTypes.h"

class CVideoParaHost {
 public:
  // The colour values of WM_COLOR_ADJUST.
  enum class Colour { Brightness, Saturation, Contrast };

  virtual ~CVideoParaHost() = default;

  // The centre pane lays itself out anew (a changed resolution).
  virtual void RecalcLayout() = 0;
  // The centre window re-applies the current work mode.
  virtual void SwitchToCurrentMode() = 0;
  // The capture-region frame: whether it has a window, its reset, and the main frame's end of
  // an adjustment (`ask` FALSE: no question, the frame hides).
  virtual bool HasRegionFrame() = 0;
  virtual void ResetRegionFrame() = 0;
  virtual void ConfirmCustomRegion(BOOL ask) = 0;
  // The main frame's custom capture rectangle.
  virtual RECT GetCustomCaptureRect() = 0;
  virtual void SetCustomCaptureRect(const RECT& rect) = 0;
  // Pause and resume through the record controls in use (the bottom bar's, or the desktop
  // dialog's in desktop mode).
  virtual void PauseRecording() = 0;
  virtual void ResumeRecording() = 0;

  // The portrait window.
  virtual bool IsPortraitVisible() = 0;
  virtual bool IsPortraitFullView() = 0;
  virtual void ShowPortrait(BOOL show) = 0;
  virtual BOOL StartPortraitCamera(const std::string& name) = 0;
  virtual void StopPortraitCamera() = 0;
  // Effect values (relative to neutral) written as they are, without the setters' limits.
  virtual void SetPortraitEffectValues(int lightness, int contrast, int saturation) = 0;
  virtual void ApplyPortraitEffects() = 0;
  // Full view, or back to the place it had before.
  virtual void SetPortraitFullView(BOOL full) = 0;
  virtual void RotatePortrait() = 0;
  virtual void SetPortraitColour(Colour which, int value) = 0;

  // The live document-camera picture.
  virtual void SetLiveColour(Colour which, int value) = 0;
  // Shows the camera in the document-camera view fitted to it; FALSE when it cannot open.
  virtual BOOL ShowMainCamera(const std::string& name) = 0;
  // Reopens the camera after a re-plug, its picture back at scale 1.
  virtual BOOL ReopenMainCamera(const std::string& name) = 0;
  // The document camera's portrait mode, when the camera is there and its unit opens.
  virtual void SetCameraPortraitMode(BOOL on) = 0;
};

// The registered host; null while none is.
CVideoParaHost* GetVideoParaHost();
void SetVideoParaHost(CVideoParaHost* host);
