// The recording controller: the settings a recording is made with and the engine that makes
// it. The start-up fills the settings from the configuration store; the bottom bar's record
// buttons drive it.
//
// Thread: the application thread, except that the engine's timing events may arrive from the
// socket server's thread (OnEngineTimingEvent) and IsRecordingOrPaused may be asked from any
// thread; both take the engine lock.
#pragma once

#include <memory>
#include <mutex>

#include "platform/base/Geometry.h"
#include "platform/base/WinTypes.h"
#include "record/RecordApp.h"

// Which engine records.
enum RecordEngine : int {
  kEngineEnhanced = 1,  // OBS
  kEngineNormal = 2,    // the FFmpeg command-line program
};

// The video bit rate (kbit/s) that goes with a quality of 0..100.
constexpr int BitrateForQuality(int quality) { return quality * 5400 / 100 + 600; }

class CRecordController {
 public:
  CRecordController() = default;
  CRecordController(const CRecordController&) = delete;
  CRecordController& operator=(const CRecordController&) = delete;

  // Creates the engine of the chosen kind for the current settings, replacing an idle one.
  void PrepareRecorder();
  // TRUE while an engine exists and records or is paused.
  BOOL IsRecordingOrPaused() const;
  // The engine's OnTimingEvent when an engine exists.
  void OnEngineTimingEvent(int event);
  BOOL HasEngine() const;
  // The custom region to record (screen coordinates), used from the next recording on.
  void SetCaptureRegion(const RECT& region) { m_captureRegion = region; }
  const RECT& GetCaptureRegion() const { return m_captureRegion; }

  int m_engineChoice = kEngineEnhanced;
  BOOL m_recordMouse = TRUE;
  BOOL m_recordMicrophone = TRUE;
  BOOL m_recordSystemSound = TRUE;
  int m_quality = 35;                           // 0..100
  int m_videoBitrate = BitrateForQuality(35);   // kbit/s: 2490
  int m_frameRate = 25;
  int m_storedMicVolume = 0;  // "RECORD_VOLUME" as read
  int m_micVolume = 0;        // the volume applied to the microphone
  RECT m_captureRegion{};

 private:
  mutable std::mutex m_engineLock;
  // Guarded by m_engineLock:
  std::unique_ptr<CRecordApp> m_engine;
};

// The program's one controller, made on first use.
CRecordController& GetRecordController();
