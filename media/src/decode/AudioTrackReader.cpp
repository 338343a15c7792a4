#include "media/src/decode/AudioTrackReader.h"

#include <algorithm>
#include <cstring>

#include "media/src/ApiLock.h"
#include "media/src/Clip.h"

namespace tramino {

std::int16_t MixSamples(std::int16_t a, std::int16_t b) {
  const std::int32_t product = static_cast<std::int32_t>(a) * static_cast<std::int32_t>(b);
  const std::int32_t mixed = static_cast<std::int32_t>(a) + b - (product >> 16);
  return static_cast<std::int16_t>(std::clamp(mixed, -32768, 32767));
}

void MixInto(std::uint8_t* chunk, const std::uint8_t* track, int bytes) {
  const int samples = bytes / 2;
  for (int i = 0; i < samples; ++i) {
    std::int16_t a;
    std::int16_t b;
    std::memcpy(&a, chunk + 2 * i, 2);
    std::memcpy(&b, track + 2 * i, 2);
    const std::int16_t m = MixSamples(a, b);
    std::memcpy(chunk + 2 * i, &m, 2);
  }
}

AudioTrackReader::AudioTrackReader(std::vector<CClip*> clips) : m_clips(std::move(clips)) {}

AudioTrackReader::~AudioTrackReader() { StopClip(1); }

void AudioTrackReader::SetFormat(int sampleFormat, int channels, int sampleRate, int frameSamples) {
  m_sampleFormat = sampleFormat;
  m_channels = channels;
  m_sampleRate = sampleRate;
  m_frameSamples = frameSamples;
}

int AudioTrackReader::StartClip(CClip* clip, int offsetMs) {
  {
    ApiAwareLock guard(clip->Lock());
    IDecoder* decoder = clip->Decoder();
    if (!decoder) return TRAMINO_E_NOT_STARTED;
    decoder->SetOutputAudioFormat(m_sampleFormat, m_channels, m_sampleRate, m_frameSamples);
  }
  const int result = clip->StartAt(offsetMs, IDecoder::Mode::Render);
  if (result == TRAMINO_OK) m_reading = clip;
  return result;
}

void AudioTrackReader::StopClip(int flag) {
  CClip* clip = m_reading;
  m_reading = nullptr;
  if (!clip) return;
  ApiAwareLock guard(clip->Lock());
  if (IDecoder* decoder = clip->Decoder()) decoder->StopDecoder(flag);
}

bool AudioTrackReader::Read(int t, FrameInfo* info, const std::uint8_t** data, int* bytes) {
  if (!m_reading || t < m_rangeStart || t >= m_rangeEnd) {
    // The last clip that starts at or before t is the one that may be playing.
    auto found = std::find_if(m_clips.rbegin(), m_clips.rend(),
                              [t](const CClip* clip) { return clip && clip->GetTimelineStartMs() <= t; });
    if (found == m_clips.rend()) return false;
    CClip* clip = *found;
    if (clip == m_reading || (!m_reading && t >= m_rangeStart && t < m_rangeEnd)) return false;
    int length = 0;
    if (clip->Length(&length) != TRAMINO_OK || length <= 0) return false;
    StopClip(1);
    m_rangeStart = clip->GetTimelineStartMs();
    m_rangeEnd = m_rangeStart + length;
    if (t >= m_rangeStart && t < m_rangeEnd) StartClip(clip, t - m_rangeStart);
    return false;
  }

  CClip* clip = m_reading;
  for (;;) {
    FrameInfo* chunkInfo = nullptr;
    std::uint8_t* chunk = nullptr;
    int chunkBytes = 0;
    bool ended = false;
    int result;
    {
      ApiAwareLock guard(clip->Lock());
      IDecoder* decoder = clip->Decoder();
      result = decoder ? decoder->ReadAudioChunk(&chunkInfo, &chunk, &chunkBytes, &ended) : TRAMINO_E_MISSING;
      if (result == TRAMINO_OK && !ended) {
        *info = *chunkInfo;
        info->ptsMs += clip->GetTimelineStartMs();
        if (t < info->ptsMs + info->durationMs) {
          m_buffer.assign(chunk, chunk + chunkBytes);
          decoder->MarkHeld(false);
          *data = m_buffer.data();
          *bytes = chunkBytes;
          return true;
        }
        decoder->MarkHeld(false);  // ended before t: passed over
        continue;
      }
    }
    StopClip(0);
    return false;
  }
}

}  // namespace tramino
