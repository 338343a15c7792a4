// What the desktop annotation dialog asks of the rest of the program: the recorder and its
// status window, the finished file's place in the video list, the portrait window, and the way
// back to the main window. The application object implements it and hands it to the dialog;
// tests hand a stand-in.
// Thread: the UI thread.
#pragma once

#include <string>

#include "platform/base/Geometry.h"
#include "platform/base/WinTypes.h"

class CHeadWnd;

class DeskTopHost {
 public:
  virtual ~DeskTopHost() = default;

  // ---- the recorder ----
  // 0 recording, 1 paused, 2 idle, 3 no engine.
  virtual int GetRecorderState() = 0;
  // 0 the OBS engine, 1 the FFmpeg engine.
  virtual int GetEngineKind() = 0;
  // Starts the countdown over `area`; FALSE when the recording cannot begin.
  virtual BOOL BeginRecording(const RECT& area) = 0;
  // The engine's result: 0 on success.
  virtual int PauseRecording() = 0;
  virtual int ResumeRecording() = 0;
  virtual void GetRecordTexts(std::string& timeText, std::string& sizeText) = 0;
  // Runs the finishing dialog modally; its result, 0 when the video was made.
  virtual int FinishRecording() = 0;
  virtual std::string GetOutputFile() = 0;
  virtual void ShowRecordFailMessage() = 0;
  virtual void SetCameraLight(BOOL on) = 0;
  // A new custom region for the recorder (a paused OBS recording takes it at its resume).
  virtual void SetCaptureRegion(const RECT& region) = 0;
  // The recording status window's look, and its reset at the stop.
  virtual void SetStatusRecording(BOOL recording) = 0;
  virtual void ResetStatusWindow() = 0;

  // ---- the rest of the program ----
  // The finished video joins the recorded-video list and becomes the last recording.
  virtual void AddRecordedFile(const std::string& path) = 0;
  // Leaves desktop mode: the main window in its last content mode, its region frame again.
  virtual void LeaveDesktopMode() = 0;
  virtual void HideMainFrame() = 0;
  // The portrait camera's window; null while there is none.
  virtual CHeadWnd* GetHeadWnd() = 0;
  // The kind a group button remembers also reaches the main window's canvases.
  virtual void SetMainDrawKind(int kind) = 0;
};
