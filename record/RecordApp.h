// A recording engine as the rest of the program drives it. The FFmpeg command-line engine
// (CRecorFFMPEGApp) derives from it, the OBS engine will; the base engine records nothing.
//
// A recording is a series of segments: every start or resume records a new segment file in the
// work folder, and Stop joins them into the output file.
//
// Thread: the application thread creates and drives an engine, except Stop (with the join),
// which the finishing dialog runs on its worker thread, and OnTimingEvent, which the socket
// server's thread calls when OBS reports. The state, the clock and the sizes are atomics, so
// the status window may read them at any time from any thread.
#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "core/DurationText.h"
#include "platform/base/Geometry.h"
#include "platform/base/WinTypes.h"

// Posted to the owner window with every text of the joining child: wParam is a
// `std::string*` that the receiver owns and deletes, lParam 0.
inline constexpr UINT WM_RECORDER_TEXT = 0x401;

// Results of the engines' operations.
enum RecordResult : int {
  kRecordOk = 0,
  kRecordNoMicrophoneName = 1,  // microphone on, no microphone name
  kRecordBadRect = 3,           // all zero, empty, or narrower or lower than 10 px
  kRecordBadBitrate = 4,        // outside 500..10000 kbit/s
  kRecordNoRecorder = 5,        // the recorder executable does not exist
  kRecordNoToolFolder = 6,
  kRecordNotSpawned = 7,        // the recorder program could not be started
  kRecordAlreadyRecording = 8,
  kRecordNotRunning = 9,        // Stop while idle, Pause while not recording
  kRecordNoSegment = 10,
  kRecordListFailed = 11,       // the segment list cannot be written
  kRecordJoinStalled = 12,      // the joining showed no progress for 20 s
  kRecordJoinFailed = 13,       // the joining ended without a usable output
  kRecordScreenRefused = 14,    // a Wayland desktop (or the teacher) did not let the screen be recorded
  kRecordNoScreenCast = 15,     // a Wayland desktop without a working ScreenCast portal
};

// What the controller hands to an engine (by value).
struct RecordParams {
  int recordMicrophone = 1;
  int recordSystemSound = 1;
  int drawMouse = 1;
  std::string microphoneName;  // the description the user picked
  RECT rect{};                 // screen pixels; an engine starts with the whole primary screen
  int bitrate = 2500;          // kbit/s
  int frameRate = 30;
  std::string recorderPath;    // the capture program
  std::string toolFolder;      // folder of the helper programs, ending in "/"
  std::string segmentFile;     // the file the current segment is written to
};

// Left/right and top/bottom swapped where reversed.
RECT NormalizedRect(RECT rect);

// Puts the capture values into the parameters: the rectangle normalised, the microphone
// recorded exactly when it has a name.
void FillCaptureParams(RecordParams& params, const RECT& rect, BOOL systemSound, const std::string& microphoneName,
                       BOOL drawMouse, int bitrate, int frameRate);

class CRecordApp {
 public:
  enum State : int { kRecording = 0, kPaused = 1, kIdle = 2 };
  enum Kind : int { kKindObs = 0, kKindFfmpeg = 1, kKindBase = 2 };

  CRecordApp();
  virtual ~CRecordApp() = default;
  CRecordApp(const CRecordApp&) = delete;
  CRecordApp& operator=(const CRecordApp&) = delete;

  // Stores the parameters: 0 (the engines check them first and store nothing on a refusal).
  virtual int SetParams(const RecordParams& params);
  virtual int ApplyParams();
  // First refusal in this order: 1, 4, 3, 5, 6; else 0. The frame rate is not checked.
  virtual int CheckParams(const RecordParams& params) const;
  // go clear prepares only. 8 while recording.
  virtual int Start(BOOL go);
  // The next Start(TRUE) is planned for `startTick` (GetTickCount64): an engine whose recorder
  // is slow to come up starts it now, and the recording holds nothing from before that moment.
  // 0 or an engine code. Engines without such a start do nothing.
  virtual int Prestart(ULONGLONG /*startTick*/) { return 0; }
  // The planned start does not come: a recorder started ahead ends and its file goes.
  virtual void CancelPrestart() {}
  // A recorder started ahead has every input open and grabs (or ended, which the start then
  // reports). Engines that start nothing ahead always do.
  virtual BOOL PrestartGrabs() const { return TRUE; }
  // Ends the recording and joins its segments into the output file: the join's code. 9 when
  // idle. Idle afterwards whatever the result.
  virtual int Stop();
  // 9 unless recording.
  virtual int Pause();
  virtual int ConcatSegments(const std::string& output);
  virtual void StopChild() {}
  // The OBS engine keeps its recording clock with these events (RecorderTimingEvent): 0 starts
  // the clock, 1 adds the running time, 4 says OBS is ready.
  virtual void OnTimingEvent(int) {}
  virtual void Resume() {}
  // The recorded time in ms and its text "hh:mm:ss".
  virtual int GetElapsed(std::string& text) const;
  // The teacher asked for the running segment's end at `tick` (GetTickCount64): a key's or a
  // click's time, which a loaded machine handles later. The next Pause or Stop ends the
  // segment there when that lies within it.
  void AskSegmentEndAt(ULONGLONG tick) { m_askedEndTick = tick; }
  // The teacher saw the running segment begin at `tick` (GetTickCount64: the countdown gone
  // from a loaded screen, after the recorder's planned start): the segment begins there.
  // Engines whose segments begin with the teacher's start do nothing.
  virtual void SegmentSeenToBeginAt(ULONGLONG /*tick*/) {}
  // The recorded size in KB and its text " 1.25MB".
  virtual int GetSize(std::string& text) const;

  // Normalises the rectangle and stores the values; record microphone = name not empty.
  void SetCaptureParams(const RECT& rect, BOOL systemSound, const std::string& microphoneName, BOOL drawMouse,
                        int bitrate, int frameRate);
  // Makes the folder (an existing one is fine) and uses it for the segments. FALSE when it
  // cannot be made.
  BOOL SetWorkFolder(const std::filesystem::path& folder);
  std::filesystem::path GetWorkFolder() const;
  void SetOutputFile(const std::string& file);
  std::string GetOutputFile() const;
  void SetJoinerPath(const std::string& path);
  const RecordParams& GetParams() const { return m_params; }
  // The segment files of the recording in progress, in recording order.
  std::vector<std::string> GetSegments() const;

  State GetState() const { return m_state.load(); }
  BOOL IsRecordingOrPaused() const { return GetState() != kIdle ? TRUE : FALSE; }
  Kind GetKind() const { return m_kind; }

  // The window that receives the joining's texts (WM_RECORDER_TEXT by default); none: nothing
  // is posted. Set before Stop.
  void SetOwnerWindow(HWND owner, UINT message = WM_RECORDER_TEXT);
  // Posts a copy of the text to the owner window, when one is set.
  void PostText(const std::string& text) const;

  // When the joining child last showed progress (GetTickCount); the joining stamps it.
  void StampProgress();
  DWORD LastProgressTick() const;

 protected:
  // Where the running segment that began at `start` ends now: at the asked end when one lies
  // between its start and now, else now. The asked end is used up.
  ULONGLONG TakeSegmentEnd(ULONGLONG start);
  void DeleteSegments();
  void AddSegment(const std::string& file);
  // Takes the list, leaving it empty.
  std::vector<std::string> TakeSegments();

  Kind m_kind = kKindBase;
  std::atomic<State> m_state{kIdle};
  RecordParams m_params;
  std::string m_joinerPath;
  std::string m_recorderFileName;       // file name of the recorder, to find its processes
  std::atomic<int> m_recordedMs{0};      // running time of the finished segments
  std::atomic<ULONGLONG> m_segmentStartTick{0};  // 0 while no segment runs
  std::atomic<ULONGLONG> m_askedEndTick{0};      // 0 while no end is asked
  std::atomic<HWND> m_ownerWnd{nullptr};
  std::atomic<UINT> m_ownerMessage{WM_RECORDER_TEXT};

 private:
  mutable std::mutex m_lock;
  // Guarded by m_lock:
  std::vector<std::string> m_segments;
  std::filesystem::path m_workFolder;
  std::string m_outputFile;
  DWORD m_lastProgressTick = 0;
};

// The part after the last "/" (a "\" counts as one); "" when there is none.
std::string GetPathFileName(const std::string& path);
// From the last "." on (with the dot); "" when there is none.
std::string GetPathExtension(const std::string& path);
// A fresh GUID as "%08X_%04X_%04x_%02X%02X_%02X%02X%02X%02X%02X%02X".
std::string MakeGuidName();
// The user's Documents folder.
std::filesystem::path GetMyDocumentsPath();
// A process of this user runs that program (name with or without ".exe", any case).
BOOL IsProcessRunning(const std::string& executableName);
