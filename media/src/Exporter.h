// CExporter: turns a timeline (or one clip of it) into a media file through an inner player.
// Everything a caller can do to a player's clips it can do to an exporter, which forwards it
// to the inner player under its clip lock and re-emits the inner player's callbacks with its
// own handle and user pointer. Thread: the interface's callers (one at a time); forwarded
// callbacks on the inner player's threads.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "media/src/Instance.h"
#include "media/src/InstanceCallbacks.h"
#include "media/src/Player.h"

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
  int SetOutput(const OutVParam& params, std::int32_t quality, bool stretch) override;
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

 private:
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

  // Forwarded settings and the writer's lifetime.
  std::mutex m_settingsLock;
  // Guarded by m_settingsLock:
  OutVParam m_outParams = DefaultOutVParam();
  std::int32_t m_quality = 50;
  bool m_stretch = false;
  std::int32_t m_containerType = TRAMINO_CONTAINER_MP4;
  std::string m_outputPath;
};

}  // namespace tramino
