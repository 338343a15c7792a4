// The recording controller: the settings a recording is made with and the engine that makes
// it. The start-up fills the settings from the configuration store; the record buttons, the
// status window and the finishing dialog drive it.
//
// Thread: the application thread, except StopRecordVideo (the finishing dialog's worker thread)
// and the readers (IsRecordingOrPaused, GetState, GetRecordTexts, GetOutputFile,
// OnEngineTimingEvent), which any thread may call. The lock guards the engine pointer only:
// every operation takes its own reference to the engine and calls it outside the lock, so a
// long join never blocks the status window's clock.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/base/WinTypes.h"
#include "record/MicrophoneWatch.h"
#include "record/RecordApp.h"

// Which engine records.
enum RecordEngine : int {
  kEngineEnhanced = 1,  // OBS
  kEngineNormal = 2,    // the FFmpeg command-line program
};

// Results of the controller itself, beside the engines' codes.
enum RecordControllerResult : int {
  kRecordNoEngine = -1,
  kRecordNoVideoFolder = -2,  // also: the engine type has no engine, or no free name is left
  kRecordNoWorkFolder = -3,
};

// Posted to the application's main window when the status window's countdown could not start
// the recording: wParam = the engine state afterwards, lParam 0.
inline constexpr UINT WM_RECORD_START_FAILED = 0x8000 + 122;  // WM_APP + 122
// Posted to the capture-failure window when the recorder program ended by itself (sound server
// gone, disk full): the engine is paused; wParam = the engine state, lParam 0.
inline constexpr UINT WM_RECORD_CAPTURE_FAILED = 0x8000 + 123;  // WM_APP + 123
// Posted to the same window when the chosen microphone went away during a recording: wParam 1
// when the recorder ended with it (0 otherwise), lParam a std::string* with the microphone's
// name that the receiver hands to OnMicrophoneGone, which deletes it.
inline constexpr UINT WM_RECORD_MICROPHONE_GONE = 0x8000 + 124;  // WM_APP + 124
// The bottom bar's warning that the recording goes on with the default microphone.
inline constexpr int kMicrophoneGoneWarning = 10;

// The video bit rate (kbit/s) that goes with a quality of 0..100, at 25 frames per second.
constexpr int BitrateForQuality(int quality) { return quality * 5400 / 100 + 600; }
// The bit rate at another frame rate.
constexpr int BitrateForFrameRate(int bitrateAt25, int frameRate) { return bitrateAt25 * frameRate / 25; }

// What the controller asks of the windows above it; the main program sets one at start-up.
// Thread: the application thread.
class CRecordHost {
 public:
  virtual ~CRecordHost() = default;
  // The screen rectangle of the centre window (what is recorded without a custom region).
  virtual RECT GetCenterCaptureRect() = 0;
  // The custom capture rectangle when the custom region is active; FALSE otherwise.
  virtual BOOL GetCustomCaptureRect(RECT& rect) = 0;
};

// What the controller asks of the status window while it exists. Thread: the application
// thread.
class CRecordStatusView {
 public:
  virtual ~CRecordStatusView() = default;
  // The FFmpeg engine paused: the window stops its clock (timers 4, 3 and 2 off).
  virtual void OnRecordPaused() = 0;
  // A segment started after a pause: timer 4 off, timer 3 at 200 ms, timer 2 at 1000 ms.
  virtual void OnRecordResumed() = 0;
  // A region chosen while paused becomes the window's rectangle; it shows the recording look.
  virtual void ApplyCaptureRegion(const RECT& rect) = 0;
};

class CRecordController {
 public:
  CRecordController() = default;
  CRecordController(const CRecordController&) = delete;
  CRecordController& operator=(const CRecordController&) = delete;
  // Stops a recording still running (its segments are joined) and deletes the engine.
  ~CRecordController();

  void SetHost(CRecordHost* host) { m_host = host; }
  // The status window registers itself while it exists (nullptr when it goes).
  void SetStatusView(CRecordStatusView* view) { m_statusView = view; }
  // The window told when the recorder program ends by itself (WM_RECORD_CAPTURE_FAILED).
  void SetCaptureFailureWindow(HWND window);

  // Makes the engine of the chosen kind with the current settings: InitRecordParam's result.
  int PrepareRecorder();
  // Replaces the engine: 0, -2 for an unknown engine type, or the parameter check's code (no
  // engine then). The OBS engine starts its recorder program right away (the first time in a
  // process it only prepares): the result of that start.
  int InitRecordParam(int engineType);
  // Puts that engine in place of the current one (stopped first), as InitRecordParam does.
  void UseEngine(std::shared_ptr<CRecordApp> engine);

  // The countdown ended: starts recording `rect` into the next free name of the video folder.
  // 0, an engine code, or -1, -2, -3.
  int StartRecord(const RECT& rect);
  // The countdown ends at `startTick` (GetTickCount64): everything StartRecord does, with the
  // engine's recorder started ahead so that it grabs from that moment on. StartRecord then
  // completes the start. 0 or StartRecord's codes; on a refusal StartRecord starts afresh.
  int PrestartRecord(const RECT& rect, ULONGLONG startTick);
  // The countdown did not end in a start: a recorder started ahead ends, its file goes.
  void CancelPrestart();
  // The recorder started ahead grabs, so that the lesson may start now; also TRUE when none was
  // started ahead (StartRecord then starts one).
  BOOL PrestartGrabs() const;
  // The countdown was seen gone at `tick` (GetTickCount64): the running segment begins there.
  void LessonSeenToBeginAt(ULONGLONG tick);
  // A new segment with the stored parameters (the first, or after a pause).
  int StarRecordVideo();
  // What the last start (or start ahead) of an engine gave: the failure message follows it.
  int LastStartResult() const { return m_lastStartResult; }
  int PauseRecording();
  int PauseRecordVideo();
  int ResumeRecording();
  // The status window asks the OBS recorder again to start the current segment (the FFmpeg
  // engine starts a new one).
  void ResumeEngine();
  // Ends the recording and joins its segments. Thread: the finishing dialog's worker thread;
  // the joining's texts go to the window given by SetJoinProgressWindow meanwhile.
  int StopRecordVideo();
  // The window that receives the joining's texts (WM_RECORDER_TEXT, wParam a std::string*
  // that the receiver deletes); nullptr: none.
  void SetJoinProgressWindow(HWND window, UINT message = WM_RECORDER_TEXT);

  void SetRecordParams(const RECT& rect, BOOL systemSound, const std::string& microphoneName, BOOL drawMouse,
                       int bitrate, int frameRate);
  // A new custom region. A paused OBS recording takes it for its next segment (the recorder is
  // told, the status window follows at the resume); otherwise only the setting changes.
  void SetCaptureRegion(const RECT& region);
  const RECT& GetCaptureRegion() const { return m_captureRegion; }
  // The region a paused recording takes at its resume (the overlay's choice while paused).
  void SetPendingRegion(const RECT& region) { m_pendingRegion = region; }
  const RECT& GetPendingRegion() const { return m_pendingRegion; }

  // "" without engine.
  std::string GetOutputFile() const;
  // The clock "hh:mm:ss" and the size " 1.25MB"; both "" without engine.
  void GetRecordTexts(std::string& timeText, std::string& sizeText) const;
  // TRUE while an engine exists and records or is paused.
  BOOL IsRecordingOrPaused() const;
  // The engine's state; idle without engine.
  CRecordApp::State GetState() const;
  BOOL HasEngine() const;
  BOOL IsFfmpegEngine() const;
  BOOL IsObsEngine() const;
  // The engine's OnTimingEvent when an engine exists.
  void OnEngineTimingEvent(int event);
  // The chosen microphone went away (WM_RECORD_MICROPHONE_GONE): the log and the bottom bar
  // say so, once a recording, with its name, and the running segment (or the recorder that
  // ended with it) is followed by one on the default source, so the recording goes on. Takes
  // `microphone` over.
  void OnMicrophoneGone(std::string* microphone, bool recorderEnded);

  // The microphone to record: the configured one when present, else a "USB PnP Audio" one, else
  // the first; "" when there is none.
  std::string ChooseMicrophone() const;

  int m_engineChoice = kEngineEnhanced;
  // Pausing lights the document camera's lamp through the dog. A dog started without its main
  // program stops every recorder of the user, so code that records without the suite around it
  // (the recording tests) leaves the lamp alone.
  BOOL m_lampThroughDog = TRUE;
  BOOL m_recordMouse = TRUE;
  BOOL m_recordMicrophone = TRUE;
  BOOL m_recordSystemSound = TRUE;
  int m_quality = 35;                           // 0..100
  int m_videoBitrate = BitrateForQuality(35);   // kbit/s at 25 fps: 2490
  int m_frameRate = 25;                         // "RECORD_FRAMERATE", 10..30
  int m_storedMicVolume = 0;  // "RECORD_VOLUME" as read
  int m_micVolume = 0;        // the volume applied to the microphone
  std::string m_configuredMicrophone;  // the description picked in the voice pop-up
  RECT m_captureRegion{};

 private:
  // Written by a stop on the finishing dialog's worker thread too.
  std::atomic<int> m_lastStartResult{kRecordOk};
  std::shared_ptr<CRecordApp> Engine() const;
  RECT ScreenClampedCaptureRect() const;
  // StartRecord up to the engine's start: folders, output name, parameters.
  int PrepareStart(CRecordApp& engine, const RECT& rect);
  // What an engine calls when the chosen microphone went away: posts
  // WM_RECORD_MICROPHONE_GONE to the capture-failure window.
  CMicrophoneWatch::GoneCallback MicrophoneGoneTeller();

  CRecordHost* m_host = nullptr;
  CRecordStatusView* m_statusView = nullptr;
  RecordParams m_params;
  std::string m_outputPath;
  RECT m_pendingRegion{};
  BOOL m_prestarted = FALSE;  // PrestartRecord succeeded and StartRecord has not come yet
  BOOL m_microphoneLossTold = FALSE;  // this recording's warning is out
  std::atomic<HWND> m_captureFailureWnd{nullptr};  // read on the recorder reader's thread

  mutable std::mutex m_engineLock;
  // Guarded by m_engineLock:
  std::shared_ptr<CRecordApp> m_engine;
};

// The program's one controller, made on first use.
CRecordController& GetRecordController();

// The first "<prefix>_<nnnn><extension>" of the folder, n from 1 to `last`, that does not
// exist; "" when all are taken.
std::string FindFreeOutputPath(const std::string& videoFolder, const std::string& prefix,
                               const std::string& extension, int last = 29999);
// The extension of a recording for the "RECORD_FMT" value: ".avi", ".wmv" and ".flv" as they
// stand, anything else ".mp4".
std::string RecordExtensionFor(const std::string& recordFormat);

// The audio capture devices a teacher may pick: at most 10 microphone descriptions, without
// the system-sound capturers. Each with its device id (its position among the microphones).
struct AudioInput {
  std::string name;
  int deviceId = 0;
};
std::vector<AudioInput> EnumAudioInputs();
// The choice among those names (see ChooseMicrophone).
std::string ChooseMicrophoneAmong(const std::vector<std::string>& names, const std::string& configured);
