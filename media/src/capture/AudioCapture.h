// CAudioCapture: records a microphone into an audio file (MP3 or AAC, the container chosen by
// the file name's extension) for dubbing, optionally noise-suppressed, until a maximum length,
// a stop or the end of the input. A watchdog finishes the file when the microphone stops
// delivering sound for more than 2 s; a microphone that goes away ends the run at once. The
// end of a run is reported once, through the callbacks: onError with a code (then onDone
// after code 99, when the file was finished with what was heard) or onDone with the recorded
// length.
//
// Threads: Run, Stop and the destructor on the caller's thread; the capture thread "acap-run"
// reads, encodes and writes; the watchdog "acap-watch" takes over the file only after the
// capture thread has let go of it. Callbacks run on the capture thread, or on the watchdog
// after an abort, never after the destructor began.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "media/Tramino.h"

namespace tramino {

// Codes reported through the error callback (and 11 from Run).
enum AudioCaptureCode : int {
  kAcThreadNotStarted = 11,
  kAcWatchdog = 99,        // no sound for more than 2 s; flag 1 when the trailer failed
  kAcMicrophoneGone = 99,  // the same report for a microphone that went away under the run
  kAcInputOpen = 100,      // the microphone could not be opened
  kAcOutputContext = 120,  // no container for the file name
  kAcOutputStream = 123,
  kAcNoEncoder = 125,      // the container has no audio codec, or no encoder for it
  kAcEncoderOpen = 127,
  kAcFileOpen = 129,
  kAcHeader = 131,
  kAcTrailer = 132,
  kAcResamplerAlloc = 140,
  kAcResamplerInit = 141,
  kAcEncode = 151,
  kAcWritePacket = 153,
};

class CAudioCapture {
 public:
  CAudioCapture();
  // Ends a run without calling back and waits for its threads.
  virtual ~CAudioCapture();
  CAudioCapture(const CAudioCapture&) = delete;
  CAudioCapture& operator=(const CAudioCapture&) = delete;

  void RegisterCallbacks(::ACaptureErrorCB onError, ::ACaptureDoneCB onDone, void* user);

  // inputName: "audio=" and the microphone's name or description (empty: the default one).
  // A run still going is stopped first. 0, 2 for a missing name, or 11 when the capture thread
  // cannot start.
  int Run(const char* inputName, int maxMs, const char* outputPath, bool denoise);

  // Asks the run to end and returns at once. With cut and ms not -1 the file ends at ms;
  // otherwise at the next block of sound.
  void Stop(bool cut, int ms);

 private:
  struct RunState;
  enum class Finisher : int { None, Capture, Watchdog };

  void CaptureThread();
  void WatchdogThread(std::stop_token stop);
  int OpenInput(RunState& run);
  int OpenOutput(RunState& run);
  int CaptureLoop(RunState& run);
  int DenoisePath(RunState& run, const std::int16_t* samples, int frames);
  int Encode(RunState& run, const std::int16_t* samples, int frames);
  // The stop's time in encoder frames, once both the time and the encoder's rate are known.
  void ApplyStopTime();
  // Encoder frames the file may hold: the maximum length, or less after a stop at a time.
  std::int64_t FrameLimit() const;
  bool Finished() const;
  bool ClaimFinish(Finisher who);
  // Puts what is still held back into the file, finishes it and releases the run: 0, or the
  // file's code (the trailer's when the file could not be finished).
  int FinishFile(RunState& run);
  int DurationMs() const;
  void WaitForThreads();

  ::ACaptureErrorCB m_onError = nullptr;
  ::ACaptureDoneCB m_onDone = nullptr;
  void* m_user = nullptr;

  // The run's settings, copied at Run.
  std::string m_inputName;
  std::string m_outputPath;
  int m_maxMs = 0;
  bool m_denoise = false;

  std::atomic<int> m_maxFrames{0};
  std::atomic<int> m_stopFrames{-1};
  // The time a stop with a cut asked for, until the encoder's rate turns it into m_stopFrames.
  std::atomic<int> m_stopMs{-1};
  // Sound handed to the encoder, all of which reaches the file: it is what the run reports.
  std::atomic<std::int64_t> m_framesEncoded{0};
  std::atomic<std::int64_t> m_samplesEncoded{0};
  std::atomic<int> m_sampleRate{0};  // of the encoder; 0 until it is open
  std::atomic<int> m_frameSize{0};
  std::atomic<bool> m_destroying{false};
  std::atomic<bool> m_stopRequested{false};
  std::atomic<bool> m_cut{false};
  std::atomic<std::int64_t> m_lastPacketMs{0};
  std::atomic<Finisher> m_finisher{Finisher::None};

  std::unique_ptr<RunState> m_run;  // the capture thread's, until one side finishes it

  std::mutex m_stateLock;
  std::condition_variable m_stateChanged;
  // Guarded by m_stateLock:
  bool m_captureEnded = false;  // the capture thread touches nothing of the run any more
  bool m_watching = false;      // the input is open and the watchdog may judge it

  std::jthread m_captureThread;
  std::jthread m_watchdogThread;
};

}  // namespace tramino
