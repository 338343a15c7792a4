#include "media/src/play/Player.h"

#include <algorithm>

#include "media/src/ApiLock.h"
#include "media/src/decode/AudioTrackReader.h"
#include "media/src/play/Render.h"

namespace tramino {
namespace {

::CClip* ToHandle(CClip* clip) { return reinterpret_cast<::CClip*>(clip); }

// Destroys clips taken out of the lists, outside every list lock.
void DestroyAll(std::vector<std::unique_ptr<CClip>>& clips) { clips.clear(); }

}  // namespace

CPlayer::~CPlayer() {
  DeleteAllClips();
  m_callbacks.Clear();
}

int CPlayer::RegFIdxCB(::FIdxCB callback, void* user) {
  m_callbacks.SetFIdx(callback, user);
  return TRAMINO_OK;
}

int CPlayer::RegVSizeCB(::VSizeCB callback, void* user) {
  m_callbacks.SetVSize(callback, user);
  return TRAMINO_OK;
}

int CPlayer::RegMarkCB(::MarkCB callback, void* user) {
  m_callbacks.SetMark(callback, user);
  return TRAMINO_OK;
}

int CPlayer::RegTaskJsCB(::TaskJsCB callback, void* user, std::int32_t extra) {
  m_callbacks.SetTaskJs(callback, user, extra);
  return TRAMINO_OK;
}

void CPlayer::OnClipProbed(CClip* clip, int durationMs, int frameCount, int ready) {
  m_callbacks.FIdx(Handle(), ToHandle(clip), durationMs, frameCount, ready);
}

int CPlayer::OpenClip(const char* source, bool sync, bool enableAudio, std::unique_ptr<CClip>* out) {
  auto clip = std::make_unique<CClip>();
  clip->SetEnableAudio(enableAudio);
  if (const int result = clip->Open(source, sync, this); result != TRAMINO_OK) return result;
  *out = std::move(clip);
  return TRAMINO_OK;
}

int CPlayer::AddVideoClip(const char* source, bool sync, bool enableAudio, int, CClip** out) {
  std::unique_ptr<CClip> clip;
  if (const int result = OpenClip(source, sync, enableAudio, &clip); result != TRAMINO_OK) return result;
  CClip* raw = clip.get();
  {
    ApiAwareLock guard(m_listLock);
    m_videoClips.push_back(std::move(clip));
  }
  *out = raw;
  return TRAMINO_OK;
}

int CPlayer::AddAudioClip(int trackId, const char* source, bool sync, bool enableAudio, int, CClip** out) {
  std::unique_ptr<CClip> clip;
  if (const int result = OpenClip(source, sync, enableAudio, &clip); result != TRAMINO_OK) return result;
  CClip* raw = clip.get();
  {
    ApiAwareLock guard(m_trackLock);
    auto track = std::find_if(m_audioTracks.begin(), m_audioTracks.end(),
                              [trackId](const AudioTrack& t) { return t.trackId == trackId; });
    if (track == m_audioTracks.end()) {
      m_audioTracks.push_back(AudioTrack{trackId, {}});
      track = std::prev(m_audioTracks.end());
    }
    track->clips.push_back(std::move(clip));
  }
  *out = raw;
  return TRAMINO_OK;
}

int CPlayer::DeleteVideoClip(const void* clip, bool* removed) {
  Stop(1);
  *removed = false;
  if (!clip) return TRAMINO_E_HANDLE;
  std::vector<std::unique_ptr<CClip>> doomed;
  {
    ApiAwareLock guard(m_listLock);
    auto it = std::find_if(m_videoClips.begin(), m_videoClips.end(),
                           [clip](const std::unique_ptr<CClip>& c) { return c.get() == clip; });
    if (it != m_videoClips.end()) {
      doomed.push_back(std::move(*it));
      m_videoClips.erase(it);
    }
  }
  *removed = !doomed.empty();
  DestroyAll(doomed);
  return TRAMINO_OK;
}

int CPlayer::DeleteAudioClip(int trackId, const void* clip, bool* removed) {
  Stop(1);
  *removed = false;
  if (!clip) return TRAMINO_E_HANDLE;
  std::vector<std::unique_ptr<CClip>> doomed;
  {
    ApiAwareLock guard(m_trackLock);
    for (AudioTrack& track : m_audioTracks) {
      if (track.trackId != trackId) continue;
      auto it = std::find_if(track.clips.begin(), track.clips.end(),
                             [clip](const std::unique_ptr<CClip>& c) { return c.get() == clip; });
      if (it != track.clips.end()) {
        doomed.push_back(std::move(*it));
        track.clips.erase(it);
      }
      break;
    }
  }
  *removed = !doomed.empty();
  DestroyAll(doomed);
  return TRAMINO_OK;
}

int CPlayer::DeleteAllClips() {
  Stop(1);
  std::vector<std::unique_ptr<CClip>> doomed;
  {
    ApiAwareLock guard(m_listLock);
    doomed = std::move(m_videoClips);
    m_videoClips.clear();
  }
  {
    ApiAwareLock guard(m_trackLock);
    for (AudioTrack& track : m_audioTracks) {
      for (auto& clip : track.clips) doomed.push_back(std::move(clip));
    }
    m_audioTracks.clear();
  }
  DestroyAll(doomed);
  return TRAMINO_OK;
}

CClip* CPlayer::FindClip(const void* clip) {
  if (!clip) return nullptr;
  {
    ApiAwareLock guard(m_listLock);
    for (const auto& c : m_videoClips) {
      if (c.get() == clip) return c.get();
    }
  }
  ApiAwareLock guard(m_trackLock);
  for (const AudioTrack& track : m_audioTracks) {
    for (const auto& c : track.clips) {
      if (c.get() == clip) return c.get();
    }
  }
  return nullptr;
}

bool CPlayer::HoldsClip(const void* clip) { return FindClip(clip) != nullptr; }

int CPlayer::WithClip(const void* clip, StopFirst stop, int foreignCode, const ClipOp& op) {
  if (stop == StopFirst::Yes) Stop(1);
  // Looked up after the stop: the stop may have waited, and the clip must still be ours.
  CClip* found = FindClip(clip);
  if (!found) return foreignCode;
  return op(*found);
}

int CPlayer::GetMediaInfo(CClip* clip, std::int32_t* width, std::int32_t* height, std::int32_t* framePeriodMs,
                          std::int32_t* bitRate) {
  if (clip) {
    ApiAwareLock clipGuard(clip->Lock());
    const IDecoder* decoder = clip->Decoder();
    const MediaInfo* info = decoder ? decoder->GetMediaInfo() : nullptr;
    if (!info) return TRAMINO_E_NOT_STARTED;
    if (info->audioOnly) return TRAMINO_OK;
    if (info->HasUsableVideo()) {
      *width = info->width;
      *height = info->height;
      *framePeriodMs = info->framePeriodMs;
    }
    *bitRate = info->bitRate;
    return TRAMINO_OK;
  }

  ApiAwareLock guard(m_listLock);
  if (m_videoClips.empty()) return TRAMINO_E_NOT_STARTED;
  int result = TRAMINO_OK;
  int period = 0;
  bool first = true;
  for (const auto& entry : m_videoClips) {
    if (!entry) return TRAMINO_E_MISSING;
    ApiAwareLock clipGuard(entry->Lock());
    const IDecoder* decoder = entry->Decoder();
    const MediaInfo* info = decoder ? decoder->GetMediaInfo() : nullptr;
    const bool usable = info && info->HasUsableVideo();
    if (!usable && m_videoClips.size() == 1 && info && info->audioOnly) return TRAMINO_OK;
    if (first) {
      *width = usable ? info->width : 0;
      *height = usable ? info->height : 0;
      *bitRate = usable ? info->bitRate : 0;
      first = false;
    }
    if (info && info->framePeriodMs > period) period = info->framePeriodMs;
    result = info ? TRAMINO_OK : TRAMINO_E_NOT_STARTED;
  }
  *framePeriodMs = period > 0 ? period : 40;
  return result;
}

void CPlayer::GetFrameRate(CClip* clip, int* num, int* den) {
  *num = *den = 0;
  auto take = [&](CClip& c, int* period) {
    ApiAwareLock clipGuard(c.Lock());
    const IDecoder* decoder = c.Decoder();
    const MediaInfo* info = decoder ? decoder->GetMediaInfo() : nullptr;
    if (!info || info->framePeriodMs <= *period) return;
    *period = info->framePeriodMs;
    *num = info->frameRateNum;
    *den = info->frameRateDen;
  };
  int period = 0;
  if (clip) {
    take(*clip, &period);
    return;
  }
  ApiAwareLock guard(m_listLock);
  for (const auto& entry : m_videoClips) {
    if (entry) take(*entry, &period);
  }
}

int CPlayer::GetVideoSize(const void* clip, std::int32_t* width, std::int32_t* height) {
  CClip* target = nullptr;
  {
    ApiAwareLock guard(m_listLock);
    if (m_videoClips.empty()) return TRAMINO_E_NOT_STARTED;
    if (!clip) target = m_videoClips.front().get();
  }
  if (!target) target = FindClip(clip);
  if (!target) return TRAMINO_E_HANDLE;
  int w = 0;
  int h = 0;
  if (const int result = target->PictureSize(&w, &h); result != TRAMINO_OK) return result;
  *width = w;
  *height = h;
  return TRAMINO_OK;
}

int CPlayer::GetRotateAngle(std::int32_t* degrees) {
  ApiAwareLock play(m_playLock);
  *degrees = m_rotateDegrees;
  return TRAMINO_OK;
}

bool CPlayer::IsAudioOnlyTimeline() {
  ApiAwareLock guard(m_listLock);
  return m_videoClips.size() == 1 && m_videoClips.front() && m_videoClips.front()->IsAudioOnly();
}

}  // namespace tramino
