// CExporter: turns a timeline (or one clip of it) into a media file through an inner player
// that runs without rendering and hands every processed picture and block of sound to a media
// writer. Everything a caller can do to a player's clips it can do to an exporter, which
// forwards it to the inner player under its clip lock and re-emits the inner player's
// callbacks with its own handle and user pointer.
//
// Thread: the interface's callers (one at a time); forwarded callbacks and the frame sink on
// the inner player's threads. Lock order: run lock, clip lock, settings lock. The sink takes
// no lock: it reads the stop flags and the writer pointer, and the writer is deleted only
// after the inner player's threads have ended.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "media/src/Instance.h"
#include "media/src/InstanceCallbacks.h"
#include "media/src/play/Player.h"
#include "media/src/write/MediaWriter.h"

namespace tramino {

// The output record as an exporter starts with it.
OutVParam DefaultOutVParam();

class CExporter final : public CInstance {
 public:
  CExporter();
  ~CExporter() override;

  int Type() const override { return TRAMINO_EXPORTER; }

  int RegFIdxCB(::FIdxCB callback, void* user) override;
  int RegVSizeCB(::VSizeCB callback, void* user) override;
  int RegMarkCB(::MarkCB callback, void* user) override;
  // The exporter keeps no extra value: its TaskJsCB always gets 0.
  int RegTaskJsCB(::TaskJsCB callback, void* user, std::int32_t extra) override;

  // Output settings, copied as they are; they are checked when an export starts.
  int SetOutput(const OutVParam* params, std::int32_t quality, bool stretch) override;
  // A null path empties the stored one.
  int SetOutputFile(std::int32_t containerType, const char* path) override;

  // Clips of an export always carry their own sound.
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

  // Picture settings, forwarded to the inner player under the settings lock.
  int SetPlayWindow(HWND window) override;
  int GetPlayWindow(HWND* window) override;
  int SetPictureSetting(PictureSetting setting, std::int32_t value) override;
  int GetPictureSetting(PictureSetting setting, std::int32_t* value) override;
  int SetRotateAngle(std::int32_t degrees, COLORREF background) override;
  int GetRotateAngle(std::int32_t* degrees) override;

  // Playback: Run exports and Stop finishes (flag 0) or abandons (1) the file. An export is
  // never rendered, so seeking and pausing have nothing to do; refreshing and capturing the
  // shown picture are not offered.
  int Run(const void* clip, bool, int, bool, int) override { return RunExport(clip); }
  int Seek(int) override { return TRAMINO_OK; }
  int Stop(int flag) override { return StopExport(flag); }
  int Pause(bool) override { return TRAMINO_OK; }
  int GetTotal(std::int32_t* ms) override;
  int GetPosition(std::int32_t* ms) override;
  int GetSizeAt(int timelineMs, std::int32_t* width, std::int32_t* height) override;
  int GrabFirstFrame(const void* clip, FrameInfo* info, void** buffer, std::int32_t* bytes) override;

  // Starts writing the timeline (null) or one of its clips; returns once the inner player
  // runs. The caller learns the end through TaskJsCB and then calls StopExport.
  int RunExport(const void* clip);
  // Stops the inner player and closes the file: abort 0 finishes it, 1 drops what is queued.
  // Answers 0, or the writer's 10 (disk full) or 12 when the file could not be written.
  int StopExport(int abort);

  // The frame sink of the inner player (info, data, bytes, noTrackAudio, exporter).
  static std::int32_t Sink(FrameInfo* info, const std::uint8_t* data, std::int32_t bytes, std::uint8_t noTrackAudio,
                           void* self);

  // Test seams, empty in the product. Each runs on an engine thread and may hold it, so that a
  // test can make one thread lag behind the others every time instead of only under load:
  // started on Run's thread once the inner player runs (before Run returns), frame on a
  // decoder thread for every frame that reaches the sink, before it is written. Set while no
  // export runs.
  struct Seams {
    std::function<void()> started;
    std::function<void(const FrameInfo& info)> frame;
  };
  void SetSeams(Seams seams) { m_seams = std::move(seams); }

 private:
  // Reads what the source says when the settings leave something to learn.
  int ReadSourceFacts(const void* clip, const OutVParam& params, struct SourceFacts* facts);
  // Whether the export has sound: the clip's (or any video clip's) own, or any audio track's.
  bool TimelineHasSound(const void* clip);
  // Points the inner player's sound and frames at the writer and runs it without rendering.
  int StartInnerPlayer(const void* clip);
  static void ForwardFIdx(void* player, ::CClip* clip, std::int32_t durationMs, std::int32_t frameCount,
                          std::int32_t ready, void* self);
  static void ForwardVSize(void* player, void* self);
  static void ForwardMark(void* player, std::int32_t format, std::uint8_t* pixels, std::int32_t bytes,
                          std::int32_t width, std::int32_t height, std::int32_t ptsMs, void* self);
  static std::int32_t ForwardTaskJs(void* player, std::int32_t result, void* self, std::int32_t extra);

  // Clip operations and the inner player's lifetime. Recursive: a synchronous clip open calls
  // back while it holds the lock.
  std::recursive_mutex m_clipLock;
  // Guarded by m_clipLock:
  std::unique_ptr<CPlayer> m_player;

  InstanceCallbacks m_callbacks;

  // Run, Stop and Pause.
  std::recursive_mutex m_runLock;
  std::atomic<bool> m_stopRequested{true};
  std::atomic<bool> m_abortOnStop{false};
  bool m_running = false;  // guarded by m_runLock

  // Forwarded settings and the writer's lifetime.
  std::mutex m_settingsLock;
  // Guarded by m_settingsLock:
  OutVParam m_outParams = DefaultOutVParam();
  std::int32_t m_quality = 50;
  bool m_stretch = false;
  std::int32_t m_containerType = TRAMINO_CONTAINER_MP4;
  std::string m_outputPath;
  std::unique_ptr<CMediaWriter> m_writer;
  // What the sink pushes to; set while the inner player runs.
  std::atomic<CMediaWriter*> m_sinkWriter{nullptr};

  Seams m_seams;  // changed only while no export runs
};

}  // namespace tramino
