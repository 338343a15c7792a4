// The engine of the normal mode: every segment is one run of the recorder program `Tarvix`
// (the ffmpeg program) grabbing the screen region from X and the sound from the sound server;
// on a Wayland desktop, where X shows only X programs, the engine hands it the desktop's
// pictures from the ScreenCast portal as raw frames on its input instead ("rec-screen");
// a pause ends the run cleanly (SIGINT, ffmpeg's own clean stop), Stop joins the segments with
// a second run of the program.
//
// Thread: see CRecordApp. The capture reader's thread parses the progress and notices a
// recorder that ended by itself; the segment bookkeeping it shares with the application thread
// is under m_segmentLock.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Geometry.h"
#include "record/MicrophoneWatch.h"
#include "record/RecordApp.h"
#include "record/Redirector.h"

namespace platform::av {
class ScreenGrabber;
}

// The sound sources of one segment, as the sound server names them; empty: not recorded.
struct CaptureSources {
  std::string systemSoundMonitor;  // the default sink's monitor
  std::string microphoneSource;
};

// The capture command of a segment (argv). The stored rectangle is normalised in `params`; the
// command's copy is clamped to the screen and made even. Without any sound source the segment
// gets silence, so that every segment of a recording has the same streams.
// With `startAt` (seconds since 1970, the clock the grabbers stamp their input with) every live
// input drops what it grabbed before that moment, so a recorder started ahead of the lesson
// records none of what came before it.
// With `rawFrames` the pictures come as BGRx frames of the clamped region on the recorder's input
// (the region's frames from the Wayland desktop), stamped when they arrive, in place of x11grab.
enum class ScreenInput { X11, RawFrames };
std::vector<std::string> BuildFfmpegCaptureArgs(RecordParams& params, SIZE screen, const std::string& display,
                                                const CaptureSources& sources, bool fastProcessor,
                                                double startAt = 0, ScreenInput input = ScreenInput::X11);
// A processor with "i5"/"i7" in its name (from position 2 on), at least 2800 MHz or 4 cores.
bool IsFastProcessor(const std::string& name, int mhz, int count);
// The bit rate (kbit/s) of the normal mode for a capture area and quality: at least 1000.
int FfmpegBitrateForArea(int width, int height, int quality);

// The size of the running segment in KB, as the recorder last reported it. One per process.
int RunningSegmentKb();
void ResetRunningSegmentKb();
// Takes "size=" of a progress text that also has "time=": "512kB" is 512, "2MB" 2048.
void ParseFfmpegProgress(const std::string& chunk);
// " %.2fMB", or " %.2fGB" from 1024 MB on.
std::string FormatSizeKb(int kb);

class CRecorFFMPEGApp : public CRecordApp {
 public:
  CRecorFFMPEGApp();
  ~CRecorFFMPEGApp() override;

  int SetParams(const RecordParams& params) override;
  int ApplyParams() override;
  // A new segment; returns once the recorder grabs (at most 5 s). 7 when the recorder cannot
  // be started or ends at once (no segment is listed then).
  // Thread: the application thread, which must outlive the recorder: the recorder gets SIGINT
  // when the thread that started it ends.
  int Start(BOOL go) override;
  // Starts the recorder now, grabbing from `startTick` on; Start(TRUE) takes it over.
  int Prestart(ULONGLONG startTick) override;
  void CancelPrestart() override;
  BOOL PrestartGrabs() const override;
  // Waits for a recorder that still encodes what was recorded before the pause (at most
  // kDrainLimitMs, sending the owner window its progress while it takes), then joins.
  int Stop() override;
  void SegmentSeenToBeginAt(ULONGLONG tick) override;
  // Ends the segment's clock at once; the recorder runs on until it has encoded the pictures
  // and sound grabbed up to that moment (a loaded machine encodes below real time and keeps a
  // queue), then ends on a thread of its own. The join cuts each segment at its clock, so what
  // the recorder grabbed after the pause is not kept.
  int Pause() override;
  // Joins the listed segments into `output` (see SegmentJoin.h).
  int ConcatSegments(const std::string& output) override;
  // Ends the running recorder cleanly (Quorbel of the tool folder, or SIGINT), waits for it
  // and kills it after 10 s.
  void StopChild() override;
  int GetElapsed(std::string& text) const override;
  int GetSize(std::string& text) const override;

  // Called on the reader thread when the recorder ended by itself; the engine is paused then.
  void SetCaptureEndedCallback(std::function<void()> callback);
  // Called on the watcher's thread when the chosen microphone left the sound server during a
  // segment (the server may move the recorder to its default source, or end it), and on the
  // reader's thread when the recorder of a segment on that microphone ended with it
  // (`recorderEnded`: the engine is paused then, and its owner starts the next segment, so the
  // recording goes on). From then on every segment records the default source.
  void SetMicrophoneGoneCallback(CMicrophoneWatch::GoneCallback callback);
  // True once the chosen microphone went away: the segments record the default source.
  bool MicrophoneReplaced() const { return m_microphoneWatch.Gone(); }
  // The screen and display the command is made for (default: the primary screen, $DISPLAY).
  void SetScreen(SIZE screen, const std::string& display);
  // How long the join may go without progress (20 s).
  void SetJoinStallMs(DWORD ms) { m_joinStallMs = ms; }

 private:
  // A new segment file and a recorder writing it (grabbing from `startAt`, see
  // BuildFfmpegCaptureArgs); it does not wait for the recorder.
  int SpawnCapture(double startAt);
  // Waits until the recorder grabs, at most 5 s from its start. 7 when it ended instead.
  int AwaitCapture();
  void OnCaptureOutput(const std::string& chunk);
  void OnCaptureEnd(bool childEnded);
  // Closes the running segment's clock and size and notes its length; under m_segmentLock.
  // The segment's length in ms.
  int CloseSegmentLocked();
  // Waits until the recorder has encoded `wantedMs` of pictures, ends or stalls, then ends it;
  // a negative `wantedMs` ends it at once.
  void DrainAndStopChild(int wantedMs, std::stop_token stop);
  // Waits for the draining recorder of the last pause; with an owner window it hears how far
  // the recorder got while it waits.
  void AwaitDrain();
  CaptureSources FindSources() const;
  // The microphone of the segments, by the name the settings give; empty: none is chosen.
  std::string WatchedMicrophone() const;

  // The desktop through the ScreenCast portal (Wayland only): opened by the first segment, kept
  // until Stop, so that a pause and its next segment ask nothing.
  int OpenDesktop();
  void StartFeeding(RECT area);
  void StopFeeding();

  CRedirector m_capture;
  std::unique_ptr<platform::av::ScreenGrabber> m_desktop;  // application thread; the feeder reads it while it runs
  std::jthread m_feeder;
  std::atomic<bool> m_rawInput{false};  // the running segment's pictures come on its input
  std::atomic<int> m_closedSegmentsKb{0};
  std::atomic<bool> m_stopping{false};  // the engine itself ends the recorder
  std::atomic<bool> m_parseProgress{false};
  std::atomic<bool> m_capturing{false};  // the recorder said it grabs
  std::atomic<ULONGLONG> m_captureTick{0};  // when it said so
  std::atomic<ULONGLONG> m_prestartTick{0};  // the planned start of a recorder started ahead; 0: none
  // The planned start of the running segment's recorder, started ahead for it; 0: none. Its
  // clock starts then, or once the recorder grabs when that comes later.
  std::atomic<ULONGLONG> m_segmentPlannedTick{0};
  std::atomic<bool> m_segmentOnChosenMicrophone{false};  // the running segment records it
  std::atomic<int> m_encodedFrames{0};  // the running recorder's "frame=" count
  // The latest its first picture can have been grabbed, from when its frame counts were read
  // (a loaded machine reads its texts late, never early); 0: no count yet.
  std::atomic<ULONGLONG> m_firstPictureTick{0};
  // Looks for the microphone while a segment records.
  CMicrophoneWatch m_microphoneWatch;
  // Ends the recorder of the last pause once it caught up; Start and Stop wait for it.
  std::jthread m_drain;
  std::atomic<bool> m_draining{false};  // m_drain has not ended the recorder yet
  ULONGLONG m_spawnTick = 0;
  SIZE m_screen{};
  std::string m_display;
  DWORD m_joinStallMs = 20000;

  std::mutex m_segmentLock;
  // Guarded by m_segmentLock:
  std::vector<std::string> m_lastLines;  // the recorder's last texts, for the log
  std::function<void()> m_captureEnded;
  std::map<std::string, int> m_segmentLengthsMs;  // what each segment's clock counted
  std::map<std::string, int> m_segmentHeadsMs;    // what each segment holds before it began
  ULONGLONG m_segmentSeenTick = 0;  // when the teacher saw the running segment begin; 0: not told
};
