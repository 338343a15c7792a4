// CPlayer: a timeline of video clips shown one after another and audio tracks of clips
// mixed into the sound. This object holds the clip lists and the callbacks; the clips'
// probe notices come back through it to the caller's FIdxCB. Thread: the interface's callers
// (one at a time); probe notices on probe threads. Lock order: the video-list lock before a
// clip's lock; the audio-track lock and the callback lock alone. The list, track and clip
// locks are taken with ApiAwareLock.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "media/src/Clip.h"
#include "media/src/Instance.h"
#include "media/src/InstanceCallbacks.h"
#include "media/src/play/FramePipeline.h"

namespace tramino {

class AudioTrackReader;
class CRender;

class CPlayer final : public CInstance, private IClipOwner {
 public:
  CPlayer();
  ~CPlayer() override;

  int Type() const override { return TRAMINO_PLAYER; }

  int RegFIdxCB(::FIdxCB callback, void* user) override;
  int RegVSizeCB(::VSizeCB callback, void* user) override;
  int RegMarkCB(::MarkCB callback, void* user) override;
  int RegTaskJsCB(::TaskJsCB callback, void* user, std::int32_t extra) override;

  int AddVideoClip(const char* source, bool sync, bool enableAudio, int probeArg, CClip** out) override;
  int AddAudioClip(int trackId, const char* source, bool sync, bool enableAudio, int probeArg, CClip** out) override;
  int DeleteVideoClip(const void* clip, bool* removed) override;
  int DeleteAudioClip(int trackId, const void* clip, bool* removed) override;
  int DeleteAllClips() override;
  bool HoldsClip(const void* clip) override;
  int WithClip(const void* clip, StopFirst stop, int foreignCode, const ClipOp& op) override;
  int GetMediaInfo(CClip* clip, std::int32_t* width, std::int32_t* height, std::int32_t* framePeriodMs,
                   std::int32_t* bitRate) override;
  int GetVideoSize(const void* clip, std::int32_t* width, std::int32_t* height) override;
  // The picture rate as its file states it (num / den) of the clip, or of the timeline's clip
  // with the longest picture period (the one GetMediaInfo reports); 0 / 0 when unstated.
  void GetFrameRate(CClip* clip, int* num, int* den);

  // Picture settings; they take effect from the next frame.
  int SetPlayWindow(HWND window) override;
  int GetPlayWindow(HWND* window) override;
  int SetPictureSetting(PictureSetting setting, std::int32_t value) override;
  int GetPictureSetting(PictureSetting setting, std::int32_t* value) override;
  int SetRotateAngle(std::int32_t degrees, COLORREF background) override;
  int GetRotateAngle(std::int32_t* degrees) override;

  // Playback (see PlayerPlayback.cpp). Run with render false hands every processed frame to
  // the frame sink on the decoder's threads instead of drawing it.
  int Run(const void* clip, bool render, int startMs, bool startPaused, int flag) override;
  int Seek(int timelineMs) override;
  // Stops whatever the player runs: renderer, decoders, track readers and the play state.
  int Stop(int flag) override;
  int Pause(bool pause) override;
  int Refresh() override;
  int GetTotal(std::int32_t* ms) override;
  // The timeline time of the last frame handled, minus the 300 ms that rendered pictures
  // carry ahead.
  int GetPosition(std::int32_t* ms) override;
  int GetSizeAt(int timelineMs, std::int32_t* width, std::int32_t* height) override;
  int GrabFirstFrame(const void* clip, FrameInfo* info, void** buffer, std::int32_t* bytes) override;
  int CapturePicture(int timelineMs, FrameInfo* info, void** buffer, std::int32_t* bytes) override;

  // For an exporter that runs this player without rendering. The sink gets every processed
  // picture and sound block on the decoder's threads: (info, data, bytes, noTrackAudio, user),
  // where data null with bytes above 0 announces a sound block without samples, and
  // noTrackAudio 1 says that the audio tracks had nothing for this picture. A non-zero answer
  // fails the picture.
  using FrameSink = int (*)(FrameInfo* info, const std::uint8_t* data, std::int32_t bytes, std::uint8_t noTrackAudio,
                            void* user);
  void SetFrameSink(FrameSink sink, void* user);
  // The sound format of the blocks a sink receives (default signed 16-bit, 2 channels,
  // 44100 Hz, chunk size chosen by the decoder: frameSamples -1).
  void SetOutputAudioFormat(int sampleFormat, int channels, int sampleRate, int frameSamples);
  // Whether playing the clip (null: the timeline) gives sound: the clip's own (any video clip's
  // for the timeline) or an audio track holding a clip.
  bool HasSound(const void* clip);
  // 0 stopped, 1 running, 2 paused.
  int State() const { return m_state; }

  // The video list is one clip whose source has sound only.
  bool IsAudioOnlyTimeline();

 private:
  struct AudioTrack {
    int trackId = 0;
    std::vector<std::unique_ptr<CClip>> clips;
  };

  void OnClipProbed(CClip* clip, int durationMs, int frameCount, int ready) override;
  CClip* FindClip(const void* clip);
  int OpenClip(const char* source, bool sync, bool enableAudio, std::unique_ptr<CClip>* out);

  // Playback internals (PlayerPlayback.cpp, PlayerFrames.cpp); m_playLock held.
  int StopLocked(int flag);
  int SeekLocked(int timelineMs);
  int StartRendered(CClip* clip, int offsetMs, bool paused);
  int StartForSink(CClip* clip);
  int BuildTrackReaders(bool render);
  // The clip at timeline time t with the clips laid end to end (as the total length counts
  // them), its index or -1; *start receives where it begins.
  int FindClipAt(int t, int* start);
  CClip* ClipAt(int index);
  int ClipIndex(const CClip* clip);
  int GrabPicture(CClip* clip, int offsetMs, FrameInfo* info, void** buffer, std::int32_t* bytes);
  int GrabCoverPicture(CClip* clip, FrameInfo* info, void** buffer, std::int32_t* bytes);
  void ReportSize(int width, int height);
  // The clip ended: move on to the next one or report the end.
  void ClipEnded(int result, const std::atomic<bool>* cancelled);

  // Frames (PlayerFrames.cpp), on the decoder's or the renderer's threads.
  static int OnFrame(FrameInfo* info, std::uint8_t** data, std::int32_t* bytes, void* user, std::uint8_t audioOnly);
  static void OnRendererEnd(int result, void* user, const std::atomic<bool>& cancelled);
  static void OnDecoderEnd(int result, void* user);
  int ProcessFrame(FrameInfo* info, std::uint8_t** data, std::int32_t* bytes, bool audioOnly);
  int ProcessSound(FrameInfo* info, std::uint8_t* data, std::int32_t bytes, bool audioOnly);

  std::mutex m_listLock;
  // Guarded by m_listLock:
  std::vector<std::unique_ptr<CClip>> m_videoClips;
  int m_currentIndex = -1;

  std::mutex m_trackLock;
  // Guarded by m_trackLock:
  std::vector<AudioTrack> m_audioTracks;

  InstanceCallbacks m_callbacks;

  // Run, Seek, Stop, Pause, Refresh, the queries that read the play state and the clip-end
  // handling. Taken with ApiAwareLock on the interface's threads; the clip-end handler, which
  // runs on a thread that a stop may be joining, only tries it (see ClipEnded).
  std::recursive_mutex m_playLock;
  std::atomic<int> m_stopping{0};  // stops under way that may join the clip-end handler
  std::atomic<int> m_state{0};
  // Guarded by m_playLock:
  bool m_singleClip = false;
  bool m_renderMode = false;
  bool m_paused = false;
  int m_totalMs = 0;
  std::unique_ptr<CRender> m_renderer;
  std::vector<std::unique_ptr<AudioTrackReader>> m_trackReaders;
  std::unique_ptr<CClip> m_grabClone;
  HWND m_playWindow = nullptr;
  bool m_useGdi = false;
  int m_rotateDegrees = 0;
  int m_outSampleFormat = TRAMINO_SAMPLE_S16;
  int m_outChannels = 2;
  int m_outSampleRate = 44100;
  int m_outFrameSamples = -1;

  // Read by the frame threads:
  std::atomic<int> m_positionMs{0};
  std::atomic<int> m_timeOffsetMs{0};
  std::atomic<int> m_shownWidth{0};
  std::atomic<int> m_shownHeight{0};
  std::atomic<bool> m_ownAudio{false};
  std::atomic<bool> m_frameRenderMode{false};
  std::atomic<CRender*> m_activeRenderer{nullptr};
  std::atomic<FrameSink> m_sink{nullptr};
  std::atomic<void*> m_sinkUser{nullptr};
  CFramePipeline m_pipeline;
};

}  // namespace tramino
