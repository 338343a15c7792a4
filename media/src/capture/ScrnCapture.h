// CScrnCapture: the screen recorder (instance type 2). Records a rectangle of the desktop,
// optionally with the mouse cursor and a halo that shows clicks, together with the microphone,
// what the computer plays, or both mixed, into a video file through a media writer. Pictures
// and sound are placed on one clock (RecordingClock) by when they were captured, so they stay
// together in the file; a pause leaves no gap in the file's time.
//
// Threads: the interface's callers (settings, Run, Pause, Stop, destruction, one at a time);
// "scrn-capture" grabs and pushes pictures; the microphone's thread pushes sound. A failure
// of the capture thread finishes the file there and then; Stop reports it. The system sound's
// thread pushes sound too; with both sources on, the mixer hands the blocks on.
//
// A recording may go on in a new file (CloseOutputFile, OpenOutputFile, resume): the screen and the sound
// sources stay open between files, so the next file records from the moment it is resumed
// instead of waiting for the sources to start again.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "media/src/Instance.h"
#include "media/src/capture/RecordingClock.h"
#include "media/src/capture/ScrnCaptureCursor.h"
#include "media/src/capture/SoundAligner.h"
#include "media/src/capture/SoundIn.h"
#include "media/src/capture/SoundMix.h"
#include "media/src/write/MediaWriter.h"
#include "platform/base/Result.h"

namespace platform::av {
class ScreenGrabber;
}

namespace tramino {

// Codes of the start beside the common ones.
constexpr int kScreenUnavailable = 16;  // no screen, a depth other than 16, 24 or 32 bits, or a failed grab
                                        // (also a Wayland desktop without a working ScreenCast portal)
constexpr int kScreenRefused = 17;      // a Wayland desktop (or the teacher) refused the screen

class CScrnCapture final : public CInstance {
 public:
  CScrnCapture();
  ~CScrnCapture() override;  // stops first

  int Type() const override { return TRAMINO_SCREEN_RECORDER; }

  // 2 for a frame rate outside 1..60 (the rectangle, cursor, sound and colours are taken all
  // the same); the stretch flag has no meaning here.
  int SetOutput(const OutVParam* params, std::int32_t quality, bool stretch) override;
  // -1 for a null path (which clears the stored one).
  int SetOutputFile(std::int32_t containerType, const char* path) override;
  int SetAEffect(int effect) override;
  int GetAEffect(std::int32_t* effect) override;
  int SetAudioInputs(bool microphone, bool systemSound) override;

  // Starts recording; the arguments are not used.
  int Run(const void* clip, bool render, int startMs, bool startPaused, int flag) override;
  int Pause(bool on) override;
  // Stops and finishes the file. 0, or the code of a failure that ended the recording early
  // (the file is finished up to it) or of finishing the file.
  int Stop(int flag) override;
  // Ends the file at this moment (pausing first): what was grabbed and heard before it is
  // written, the file finished; screen and sound sources stay open for OpenOutputFile. 0, or the code
  // of a failure that ended the file early or of finishing it; 4 when no file is being written.
  int CloseOutputFile() override;
  // After CloseOutputFile: the next file, with the output settings as they stand now, recorded
  // from the moment its writer is open, when the call returns (its time 0). 4 when the
  // recorder is not between files.
  int OpenOutputFile(std::int32_t containerType, const char* path) override;

  const OutVParam& Params() const { return m_params; }
  int Quality() const { return m_quality; }

 private:
  int StartCapture();
  void StopCapture();
  // The state of a new file, its pictures and where they are grabbed.
  int PrepareFile();
  // A file at the recording's start: the writer for m_path, the sound sources (kept ones when
  // they fit) and the threads; the clock starts with the first sound.
  int BeginFile();
  bool WithSound() const;
  Result<std::unique_ptr<CMediaWriter>> OpenWriter();
  // Waits for the sound sources to deliver what was captured before the end, and finishes the
  // file, once, from whichever thread gets there first. With KeepSources::No the sources stop.
  enum class KeepSources { No, Yes };
  int FinishRecording(KeepSources keep = KeepSources::No);
  void WaitForLastSound(std::int64_t endUs);
  void StopSoundSources();
  void MakeSoundPath(int sampleFormat, int channels, int rate, int frameSamples);
  void CaptureLoop(std::stop_token stop);
  void EncodeLoop(std::stop_token stop);
  void StopEncoding();
  bool WaitForClock(std::stop_token stop);
  int CaptureFrame();
  void ConvertTo555(std::uint8_t* area, std::ptrdiff_t stride);
  int StartSoundSources(int sampleFormat, int channels, int rate, int frameSamples);
  static void OnAudioBlock(FrameInfo* info, const std::uint8_t* data, int bytes, void* self);
  static void OnSystemSoundBlock(FrameInfo* info, const std::uint8_t* data, int bytes, void* self);
  // A block of either source; false while the clock has not started.
  bool TakesSound();
  void PlaceSound(SoundAligner& aligner, const CSoundIn& source, const std::uint8_t* data, int bytes);
  void WriteSound(const std::uint8_t* data, int bytes);
  // atUs: the recording's start on the steady clock; none: now.
  bool StartClockOnce(std::optional<std::int64_t> atUs = std::nullopt);

  int m_containerType = TRAMINO_CONTAINER_MP4;
  OutVParam m_params{};
  int m_quality = 50;
  std::filesystem::path m_path;
  int m_audioEffect = TRAMINO_AEFFECT_NONE;
  bool m_recordMicrophone = true;
  bool m_recordSystemSound = false;

  // The recording, set up by StartCapture. Read by the capture thread while it runs.
  std::unique_ptr<platform::av::ScreenGrabber> m_grabber;
  FrameInfo m_frameInfo{};
  // A grabbed picture on its way to the writer: bottom row first, borders black.
  struct Picture {
    std::vector<std::uint8_t> pixels;
    FrameInfo info{};
    std::int64_t fillFromSlot = 0;  // the output frames from there up to its own show it too
  };
  PictureView m_view;  // how a picture's pixels are seen from the top row (top set per picture)
  // Grabbed pictures wait here for "scrn-encode", so that a slow conversion or encode (the
  // encoder starting, a busy machine) never holds up the next grab.
  std::mutex m_pictureLock;
  std::condition_variable m_pictureReady;
  // Guarded by m_pictureLock:
  std::vector<std::unique_ptr<Picture>> m_freePictures;
  std::deque<std::unique_ptr<Picture>> m_readyPictures;
  // What the pictures were made for: bytes of a row, rows, how many, and the area grabbed into.
  struct PictureShape {
    std::ptrdiff_t rowBytes;
    int rows, count, offsetX, offsetY, grabWidth, grabHeight;
    bool operator==(const PictureShape&) const = default;
  };
  std::optional<PictureShape> m_pictureShape;
  std::atomic<std::int64_t> m_queueFull{0};  // grabs skipped because every picture waited
  std::atomic<bool> m_encodeFailed{false};
  int m_grabX = 0;                     // the part of the screen grabbed
  int m_grabY = 0;
  int m_grabWidth = 0;
  int m_grabHeight = 0;
  int m_offsetX = 0;                   // where it sits in the picture
  int m_offsetY = 0;
  bool m_convert565 = false;
  std::unique_ptr<CSoundIn> m_soundIn;
  std::unique_ptr<CSoundIn> m_systemIn;
  // What the running sources were opened for: a next file with the same is served by them.
  struct SourcesOpened {
    int containerType, sampleFormat, channels, rate, frameSamples, micDevice, micVolume, effect;
    bool microphone, systemSound;
    bool operator==(const SourcesOpened&) const = default;
  };
  std::optional<SourcesOpened> m_sourcesOpened;
  SourcesOpened SourcesWanted(int sampleFormat, int channels, int rate, int frameSamples) const;
  bool m_fileOpen = false;  // a file is being written; the interface's callers
  // Held by the sources' threads while they place a block, and by whoever replaces the
  // aligners, the mixer or the writer between files.
  std::mutex m_soundLock;
  // Guarded by m_soundLock (null between files: the sources' blocks are dropped):
  std::unique_ptr<SoundMixer> m_mixer;  // both sources on
  // Each source's blocks placed on the clock; with both sources they go on to the mixer,
  // which then pairs blocks of the same moment.
  std::unique_ptr<SoundAligner> m_micAligner;
  std::unique_ptr<SoundAligner> m_systemAligner;
  FrameInfo m_soundInfo{};              // what the written blocks are
  std::unique_ptr<CMediaWriter> m_writer;
  int m_audioRate = 0;
  int m_audioFrameSamples = 0;
  std::int64_t m_audioSamples = 0;  // sound handed to the writer; one sound thread at a time (the mixer's lock)

  RecordingClock m_clock;
  std::int64_t m_lastSlot = -1;     // the output frame the last picture went to; capture thread
  std::int64_t m_pictures = 0;      // pictures written; capture thread
  std::int64_t m_missedSlots = 0;   // output frames no picture was grabbed for; capture thread

  std::atomic<bool> m_paused{false};
  std::atomic<std::int64_t> m_pausedTotalMs{0};
  std::int64_t m_pauseStartMs = 0;
  std::atomic<std::int64_t> m_startTimeMs{-1};
  std::atomic<bool> m_audioReady{false};
  std::atomic<bool> m_videoWaiting{false};
  std::int64_t m_lastFrameMs = -1;

  std::mutex m_finishLock;
  // Guarded by m_finishLock:
  bool m_finished = true;
  int m_failure = 0;  // what ended the recording early

  std::jthread m_encodeThread;
  std::jthread m_thread;
};

}  // namespace tramino
