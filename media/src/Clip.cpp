#include "media/src/Clip.h"

#include "media/Tramino.h"
#include "media/src/ApiLock.h"
#include "media/src/SourceHandlerTable.h"
#include "media/src/TimeBase.h"

namespace tramino {

CClip::~CClip() { Destroy(); }

int CClip::Open(const char* source, bool sync, IClipOwner* owner) {
  ApiAwareLock guard(m_lock);
  DestroyDecoder(m_decoder);
  m_source = source ? source : "";
  m_owner = owner;
  IndexCallback notice = [this](int durationMs, int frameCount, int ready) {
    if (m_owner) m_owner->OnClipProbed(this, durationMs, frameCount, ready);
  };
  return OpenSource(source, sync, notice, &m_decoder);
}

void CClip::Destroy() {
  m_param = 0;
  ApiAwareLock guard(m_lock);
  DestroyDecoder(m_decoder);
  m_owner = nullptr;
}

int CClip::SetInfo(int startMs, int endMs, int timelineStartMs) {
  return SetInfoAndSpeed(startMs, endMs, timelineStartMs, m_speedIndex);
}

int CClip::SetInfoAndSpeed(int startMs, int endMs, int timelineStartMs, int speedIndex) {
  ApiAwareLock guard(m_lock);
  const MediaInfo* info = Info();
  if (!info) return TRAMINO_E_NOT_STARTED;
  const int duration = info->durationMs;
  if (duration < endMs || duration < startMs || (startMs > 0 && endMs > 0 && startMs >= endMs)) {
    return TRAMINO_E_ARGUMENT;
  }
  if (!IsValidSpeedIndex(speedIndex)) return TRAMINO_E_ARGUMENT;
  m_endMs = endMs;
  m_startMs = startMs;
  // 0 is a place like any other: a clip can be moved back to the start of the timeline.
  if (timelineStartMs >= 0) m_timelineStartMs = timelineStartMs;
  m_speedIndex = speedIndex;
  return TRAMINO_OK;
}

int CClip::SetSpeedIndex(int speedIndex) {
  if (!IsValidSpeedIndex(speedIndex)) return TRAMINO_E_ARGUMENT;
  m_speedIndex = speedIndex;
  return TRAMINO_OK;
}

int CClip::Length(int* ms) const {
  ApiAwareLock guard(m_lock);
  int length;
  if (m_startMs < m_endMs && m_startMs >= 0 && m_endMs > 0) {
    length = m_endMs - m_startMs;
  } else {
    const MediaInfo* info = Info();
    if (!info) return TRAMINO_E_NOT_STARTED;
    length = info->durationMs;
    if (m_startMs > 0) length -= m_startMs;
  }
  *ms = FfToCc(m_speedIndex, length);
  return TRAMINO_OK;
}

int CClip::StartAt(int offsetMs, IDecoder::Mode mode) {
  const int position = CcToFf(m_speedIndex, offsetMs);
  ApiAwareLock guard(m_lock);
  if (!m_decoder) return TRAMINO_E_NOT_STARTED;
  m_decoder->SetCut(m_startMs, m_endMs, m_speedIndex, m_volume);
  return m_decoder->StartDecoder(m_startMs > 0 ? position + m_startMs : position, mode);
}

int CClip::PictureSize(int* width, int* height) const {
  ApiAwareLock guard(m_lock);
  const MediaInfo* info = Info();
  if (!info) return TRAMINO_E_NOT_STARTED;
  if (!info->HasUsableVideo()) return TRAMINO_E_NOT_SUPPORTED;
  *width = info->width;
  *height = info->height;
  return TRAMINO_OK;
}

int CClip::SourceDuration(int* ms) const {
  ApiAwareLock guard(m_lock);
  const MediaInfo* info = Info();
  if (!info) return TRAMINO_E_NOT_STARTED;
  *ms = info->durationMs;
  return TRAMINO_OK;
}

bool CClip::HasAudio() const {
  ApiAwareLock guard(m_lock);
  const MediaInfo* info = Info();
  return m_enableAudio && m_decoder && m_decoder->GetEnableAudio() && info && info->HasUsableAudio();
}

bool CClip::IsAudioOnly() const {
  ApiAwareLock guard(m_lock);
  const MediaInfo* info = Info();
  return info && info->audioOnly;
}

bool CClip::IsProbeFinished() const {
  ApiAwareLock guard(m_lock);
  const MediaInfo* info = Info();
  return !info || info->IsProbeDone();
}

int CClip::Clone(std::unique_ptr<CClip>* out) const {
  ApiAwareLock guard(m_lock);
  if (!m_decoder) return TRAMINO_E_MISSING;
  auto copy = std::make_unique<CClip>();
  if (const int result = CloneDecoder(m_decoder.get(), &copy->m_decoder); result != TRAMINO_OK) return result;
  copy->m_source = m_source;
  copy->SetInfoAndSpeed(m_startMs, m_endMs, m_timelineStartMs, m_speedIndex);
  copy->m_volume = m_volume;
  *out = std::move(copy);
  return TRAMINO_OK;
}

bool CClip::SameAs(const CClip* other) const {
  return other && other->m_source == m_source && other->m_startMs == m_startMs && other->m_endMs == m_endMs &&
         other->m_speedIndex == m_speedIndex && other->m_volume == m_volume;
}

}  // namespace tramino
