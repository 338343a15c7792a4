// CPlayer: a timeline of video clips shown one after another and audio tracks of clips
// mixed into the sound. This object holds the clip lists and the callbacks; the clips'
// probe notices come back through it to the caller's FIdxCB. Thread: the interface's callers
// (one at a time); probe notices on probe threads. Lock order: the video-list lock before a
// clip's lock; the audio-track lock and the callback lock alone. The list, track and clip
// locks are taken with ApiAwareLock.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "media/src/Clip.h"
#include "media/src/InstanceCallbacks.h"
#include "media/src/Instance.h"

namespace tramino {

class CPlayer final : public CInstance, private IClipOwner {
 public:
  CPlayer() = default;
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

  // Stops whatever the player runs: the current clip's decoder and the play state.
  int Stop(int flag);

  // What an export needs to know of the timeline. HasSound: the clip's own sound (null: any
  // video clip's), or any audio track holding a clip. IsAudioOnlyTimeline: the video list is
  // one clip whose source has sound only.
  bool HasSound(const void* clip);
  bool IsAudioOnlyTimeline();

 private:
  struct AudioTrack {
    int trackId = 0;
    std::vector<std::unique_ptr<CClip>> clips;
  };

  void OnClipProbed(CClip* clip, int durationMs, int frameCount, int ready) override;
  CClip* FindClip(const void* clip);
  int OpenClip(const char* source, bool sync, bool enableAudio, std::unique_ptr<CClip>* out);

  std::mutex m_listLock;
  // Guarded by m_listLock:
  std::vector<std::unique_ptr<CClip>> m_videoClips;
  int m_currentIndex = -1;

  std::mutex m_trackLock;
  // Guarded by m_trackLock:
  std::vector<AudioTrack> m_audioTracks;

  InstanceCallbacks m_callbacks;
};

}  // namespace tramino
