// The engine of the enhanced mode: the recorder program obs32 (below the program folder in
// obs/32bit/) captures and encodes. The engine starts it with the capture settings on its
// command line and then steers it with short texts over the main program's socket server:
// "-s<segment>" starts a segment, "-p" ends it, "-e" ends the program; the program answers "OK"
// (ready), "-s" (recording) and "-e" (segment finished), which reach OnTimingEvent, or, on a
// Wayland desktop that lets it record no screen, "-frefused" / "-fnoscreencast". Every
// segment is an FLV file in the work folder; Stop joins them into the output file, whose
// extension picks the container.
//
// Thread: see CRecordApp. OnTimingEvent runs on the socket server's thread; the clock fields
// it writes are atomics, and the "-e" it reports wakes a Pause or Stop waiting for it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "record/MicrophoneWatch.h"
#include "record/RecordApp.h"

// Where the recorder program lives below the program folder.
inline constexpr const char* kObsRecorderPath = "obs/32bit/obs32";

// The recorder's launch arguments (argv after the program): margins "l,t,rm,bm" of the
// normalised rectangle (stored back into `params`) on that screen, the segment file, the tool
// folder, the bitrate, "mouse,system,microphone", the microphone's name, go "1"/"0" and the
// frame rate. An odd width or height grows the right or bottom margin by one.
std::vector<std::string> BuildObsArgs(RecordParams& params, SIZE screen, BOOL go);
// What decides whether the running recorder can go on with new parameters: everything of the
// launch line but the segment file and go, with the rectangle as it stands (not as margins).
std::string BuildObsCompareArgs(const RecordParams& params);
// The recorder's "-r" text for a new region: the normalised region clamped to the screen (put
// into `clamped`), as left, top, right margin and bottom margin.
std::string BuildObsRegionText(const RECT& region, SIZE screen, RECT& clamped);
// The estimated size of a recording at that bitrate after that time: KB, and the text " 1.25MB"
// (" 1.25GB" from 1024 MB).
int EstimateObsSizeKb(int bitrate, long long elapsedMs, std::string& text);

// The first launch request of the process starts nothing (the program is started right after
// the main program comes up, and the first recording starts it anyway). Tests set it back.
void SetObsFirstLaunchSkipped(bool skip);

class CRecorOBSApp : public CRecordApp {
 public:
  // What the engine does to the world; each has a working default.
  struct Links {
    // Sends a text to the recorder: SendSocketText.
    std::function<BOOL(const std::string&)> send;
    // Starts the program (argv) and lets it run: a released child process.
    std::function<BOOL(const std::vector<std::string>&)> launch;
    // A process of this user runs that program: IsProcessRunning.
    std::function<BOOL(const std::string&)> isRunning;
    // Ends every process of that name: KillProcessesByName.
    std::function<void(const std::string&)> kill;
  };

  CRecorOBSApp();
  explicit CRecorOBSApp(Links links);
  ~CRecorOBSApp() override;

  int SetParams(const RecordParams& params) override;
  int ApplyParams() override;
  // A new segment. With the relaunch flag set, the recorder is ended and started again with
  // the segment on its command line; otherwise it is asked by "-s". go clear only (re)starts
  // the recorder.
  int Start(BOOL go) override;
  // Launches the recorder now (when it does not run with these parameters), so that it is up
  // with the screen and the sound open when the lesson starts at `startTick`; Start(TRUE) then
  // only asks it for the segment.
  int Prestart(ULONGLONG startTick) override;
  void CancelPrestart() override;
  // Ends the segment; returns when the recorder reports it finished, 2 s at most.
  int Pause() override;
  // Ends the segment (waiting for the recorder's report while it runs, 10 s at most) and joins
  // the segments. The recorder keeps running for the next recording. After the recorder
  // reported that the desktop refused the screen, nothing is joined and the reason is the
  // result (kRecordScreenRefused, kRecordNoScreenCast), as the FFmpeg engine's start gives it.
  int Stop() override;
  // Asks the recorder to end and waits for it, up to 10 s; then ends it by name.
  void StopChild() override;
  // Joins the segments with the program folder's Tarvix; the container follows the output's
  // extension.
  int ConcatSegments(const std::string& output) override;
  // Asks again for the current segment (the status window repeats the start request).
  void Resume() override;
  // 0: the recorder records (the segment's clock starts); 1: it finished a segment (its time up
  // to the request that ended it is added); 2: the clock goes back to 0; 4: the recorder is
  // ready (a segment asked for before it could hear is asked for again); 5 and 6: the desktop
  // refused the screen or has no ScreenCast portal (the reason is kept until the next start,
  // and no segment is waited for). Others: nothing.
  void OnTimingEvent(int event) override;
  int GetElapsed(std::string& text) const override;
  int GetSize(std::string& text) const override;

  // Called on the watch's thread when the chosen microphone left the sound server during a
  // segment. The recorder takes the sound server's default source for every segment it starts
  // while that microphone is missing, so the owner's next segment goes on with sound.
  void SetMicrophoneGoneCallback(CMicrophoneWatch::GoneCallback callback);
  // True once the chosen microphone went away during this recording.
  bool MicrophoneReplaced() const { return m_microphoneWatch.Gone(); }

  // Sends a text to the recorder (the controller's new region).
  BOOL SendText(const std::string& text) { return m_links.send(text); }
  // The screen the margins are measured on (default: the primary screen).
  void SetScreen(SIZE screen) { m_screen = screen; }
  BOOL NeedsRelaunch() const { return m_relaunch ? TRUE : FALSE; }
  const std::string& LastLaunchText() const { return m_lastLaunchText; }

 private:
  void Launch(BOOL go);
  // Waits until the recorder reports the requested segment finished, at most `ms`, and only
  // while it runs.
  void WaitForSegmentEnd(DWORD ms);
  // Asks the recorder to end the segment; the clock stops at this moment.
  void RequestSegmentEnd();

  Links m_links;
  SIZE m_screen{};
  std::string m_lastLaunchText;
  int m_relaunch = 1;
  // The recorder was launched ahead for the coming start with the parameters it now has.
  bool m_prestarted = false;
  // When the running segment was asked to end (GetTickCount64); 0: it was not.
  std::atomic<ULONGLONG> m_endRequestTick{0};

  // Looks for the microphone while a segment records.
  CMicrophoneWatch m_microphoneWatch;

  std::mutex m_endLock;
  std::condition_variable m_segmentEnded;
  // Guarded by m_endLock: a segment was asked for and the recorder has not reported its end.
  bool m_segmentOpen = false;
  // The segment asked for while it is open, for the socket thread's repeat.
  std::string m_askedSegment;
  // The segment last asked to end: the one the recorder's next end report is about.
  std::string m_endingSegment;
  // What each ended segment's clock counted (ms), for the join.
  std::map<std::string, int> m_segmentLengthsMs;
  // Why the recorder could not start this recording's segment (kRecordOk: it could).
  std::atomic<int> m_startFailure{kRecordOk};
};
