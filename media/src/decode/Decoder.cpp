#include "media/src/decode/Decoder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <thread>

#include "media/src/PixelFormat.h"
#include "media/src/TimeBase.h"

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace tramino {
namespace {

constexpr int kAudioOnlySlotBytes = 1 << 20;

void SleepOneMs() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

template <typename T>
void ScaleIntegers(std::uint8_t* data, int bytes, double factor) {
  const std::size_t count = static_cast<std::size_t>(bytes) / sizeof(T);
  for (std::size_t i = 0; i < count; ++i) {
    T sample;
    std::memcpy(&sample, data + i * sizeof(T), sizeof(T));
    double scaled = std::trunc(static_cast<double>(sample) * factor);
    scaled = std::clamp(scaled, static_cast<double>(std::numeric_limits<T>::min()),
                        static_cast<double>(std::numeric_limits<T>::max()));
    sample = static_cast<T>(scaled);
    std::memcpy(data + i * sizeof(T), &sample, sizeof(T));
  }
}

template <typename T>
void ScaleFloats(std::uint8_t* data, int bytes, double factor) {
  const std::size_t count = static_cast<std::size_t>(bytes) / sizeof(T);
  for (std::size_t i = 0; i < count; ++i) {
    T sample;
    std::memcpy(&sample, data + i * sizeof(T), sizeof(T));
    sample = static_cast<T>(std::clamp(static_cast<double>(sample) * factor, -1.0, 1.0));
    std::memcpy(data + i * sizeof(T), &sample, sizeof(T));
  }
}

void ScaleUnsigned8(std::uint8_t* data, int bytes, double factor) {
  for (int i = 0; i < bytes; ++i) {
    const double scaled = std::trunc((static_cast<double>(data[i]) - 128.0) * factor) + 128.0;
    data[i] = static_cast<std::uint8_t>(std::clamp(scaled, 0.0, 255.0));
  }
}

}  // namespace

void ApplyVolume(std::uint8_t* data, int bytes, int sampleFormat, int volume) {
  volume = std::clamp(volume, 0, 100);
  if (volume == 50 || !data || bytes <= 0) return;
  const double factor = volume <= 50 ? volume * 0.02 : (volume - 50) * 0.04 + 1.0;
  switch (ToAvSampleFormat(sampleFormat)) {
    case AV_SAMPLE_FMT_S16:
    case AV_SAMPLE_FMT_S16P: ScaleIntegers<std::int16_t>(data, bytes, factor); break;
    case AV_SAMPLE_FMT_S32:
    case AV_SAMPLE_FMT_S32P: ScaleIntegers<std::int32_t>(data, bytes, factor); break;
    case AV_SAMPLE_FMT_FLT:
    case AV_SAMPLE_FMT_FLTP: ScaleFloats<float>(data, bytes, factor); break;
    case AV_SAMPLE_FMT_DBL:
    case AV_SAMPLE_FMT_DBLP: ScaleFloats<double>(data, bytes, factor); break;
    case AV_SAMPLE_FMT_U8:
    case AV_SAMPLE_FMT_U8P: ScaleUnsigned8(data, bytes, factor); break;
    default: break;
  }
}

IDecoder::~IDecoder() = default;

void IDecoder::SetSourceAndInfo(std::unique_ptr<CSource> source, std::shared_ptr<MediaInfo> info) {
  m_source = std::move(source);
  m_mediaInfo = std::move(info);
}

void IDecoder::SetFrameCallback(FrameCallback callback, void* user) {
  m_frameCallback = callback;
  m_frameUser = user;
}

void IDecoder::SetEndCallback(EndCallback callback, void* user) {
  m_endCallback = callback;
  m_endUser = user;
}

void IDecoder::SetCut(int cutStartMs, int cutEndMs, int speedIndex, int volume) {
  m_cutStartMs = cutStartMs;
  m_cutEndMs = cutEndMs;
  m_speedIndex = speedIndex;
  m_volume = volume;
}

void IDecoder::SetOutputAudioFormat(int sampleFormat, int channels, int sampleRate, int chunkSamples) {
  m_outSampleFormat = sampleFormat;
  m_outChannels = channels;
  m_outSampleRate = sampleRate;
  m_outChunkSamples = chunkSamples;
}

int IDecoder::GetDurationMs(int* ms) const {
  if (!m_mediaInfo) return TRAMINO_E_NOT_STARTED;
  *ms = m_mediaInfo->durationMs;
  return TRAMINO_OK;
}

int IDecoder::GetVideoFormat(FrameInfo* out) const {
  if (!m_mediaInfo) return TRAMINO_E_NOT_STARTED;
  if (!m_mediaInfo->HasUsableVideo()) return TRAMINO_E_NOT_SUPPORTED;
  out->format = m_mediaInfo->pixelFormat;
  out->width = m_mediaInfo->width;
  out->height = m_mediaInfo->height;
  out->framePeriodMs = m_mediaInfo->framePeriodMs;
  return TRAMINO_OK;
}

int IDecoder::GetVideoSize(int* width, int* height) const {
  if (!m_mediaInfo) return TRAMINO_E_NOT_STARTED;
  if (!m_mediaInfo->HasUsableVideo()) return TRAMINO_E_NOT_SUPPORTED;
  *width = m_mediaInfo->width;
  *height = m_mediaInfo->height;
  return TRAMINO_OK;
}

bool IDecoder::HasAudio() const { return m_enableAudio && m_mediaInfo && m_mediaInfo->HasUsableAudio(); }

bool IDecoder::IsAudioOnly() const { return m_mediaInfo && m_mediaInfo->audioOnly; }

bool IDecoder::IsProbeDone() const { return !m_mediaInfo || m_mediaInfo->IsProbeDone(); }

int IDecoder::CutEndOnTimeline() const {
  const int start = std::max(m_cutStartMs, 0);
  return start + FfToCc(m_speedIndex, m_cutEndMs - start);
}

int IDecoder::PoolSlotCount() const {
  switch (m_mediaInfo ? m_mediaInfo->kind : SourceKind::File) {
    case SourceKind::Camera: return 5;
    case SourceKind::Blank: return 25;
    default: return 10;
  }
}

int IDecoder::StartDecoder(int startPosMs, Mode mode) {
  StopDecoder(1);
  if (!m_source || !m_mediaInfo) return TRAMINO_E_NOT_STARTED;
  const MediaInfo& info = *m_mediaInfo;

  int slotBytes = kAudioOnlySlotBytes;
  if (!info.audioOnly) {
    if (!info.HasUsableVideo()) return TRAMINO_E_NOT_STARTED;
    const std::int64_t bytes = PictureBytes(info.pixelFormat, info.width, info.height);
    if (bytes <= 0 || bytes > std::numeric_limits<int>::max()) return TRAMINO_E_NOT_STARTED;
    slotBytes = static_cast<int>(bytes);
    m_videoInfo = FrameInfo{};
    m_hasVideoInfo = true;
  }

  // Sound that cannot be set up only leaves the clip silent.
  if (m_enableAudio && info.HasUsableAudio()) {
    try {
      auto converter = std::make_unique<CCvtAudioFmt>();
      if (converter->StartCvt(info.channels, info.sampleRate, info.sampleFormat, m_outChannels, m_outSampleRate,
                              m_outSampleFormat) == TRAMINO_OK) {
        if (m_outChunkSamples > 0) converter->SetChunk(m_outChunkSamples, true);
        if (mode == Mode::Render) m_audioPool = std::make_unique<CFramePool>();
        m_audioConverter = std::move(converter);
        m_audioInfo = FrameInfo{};
        m_audioInfo.format = kFormatSound;
        m_audioInfo.sampleFormat = m_outSampleFormat;
        m_audioInfo.channels = m_outChannels;
        m_audioInfo.bitsPerSample = 8 * av_get_bytes_per_sample(ToAvSampleFormat(m_outSampleFormat));
        m_audioInfo.sampleRate = m_outSampleRate;
        m_hasAudioInfo = true;
      }
    } catch (const std::bad_alloc&) {
      m_audioConverter.reset();
      m_audioPool.reset();
      m_hasAudioInfo = false;
    }
  }

  if (mode == Mode::Render) {
    if (const int result = m_videoPool.Create(slotBytes, PoolSlotCount(), 0, 0); result != TRAMINO_OK) {
      StopDecoder(1);
      return result;
    }
    m_readPool = &m_videoPool;
    m_writePool = &m_videoPool;
  }

  m_startPosMs = startPosMs;
  m_mode = mode;
  m_baseFrameNumber.reset();
  m_keepCounter = 0;
  m_stopRequested = false;
  m_finished = false;
  m_lastResult = TRAMINO_OK;
  if (const int result = Start(); result != TRAMINO_OK) {
    StopDecoder(1);
    return result;
  }
  return TRAMINO_OK;
}

void IDecoder::StopDecoder(int flag) {
  m_stopRequested = true;
  Stop(flag);
  m_audioConverter.reset();
  m_audioPool.reset();
  m_hasAudioInfo = false;
  m_readPool = nullptr;
  m_writePool = nullptr;
  m_videoPool.Clear();
  m_hasVideoInfo = false;
  m_chromaBuffer.clear();
  m_chromaBuffer.shrink_to_fit();
  m_finished = true;
}

void IDecoder::NotifyEnd() {
  m_finished = true;
  if (!m_stopRequested && m_endCallback) m_endCallback(m_lastResult, m_endUser);
}

int IDecoder::DeliverVideo(std::uint8_t* data, int bytes, int width, int height, int ptsMs, int durationMs,
                           int frameNumber, bool swapChroma, int keepEvery) {
  if (!data || bytes < 1) return TRAMINO_E_ARGUMENT;
  if (!m_mediaInfo || !m_hasVideoInfo) return TRAMINO_E_MISSING;
  if (PastCutEnd(ptsMs)) return TRAMINO_E_ARGUMENT;
  if (m_stopRequested) return TRAMINO_OK;
  if (m_mode == Mode::Render) ptsMs += kRenderDelayMs;
  if (m_cutStartMs > 0) {
    if (ptsMs < m_cutStartMs) return TRAMINO_OK;
    ptsMs -= m_cutStartMs;
    if (!m_baseFrameNumber || frameNumber < *m_baseFrameNumber) m_baseFrameNumber = frameNumber;
    frameNumber -= *m_baseFrameNumber;
  }

  if (m_mode == Mode::Direct) {
    m_videoInfo.format = m_mediaInfo->pixelFormat;
    m_videoInfo.ptsMs = ptsMs;
    m_videoInfo.durationMs = durationMs;
    m_videoInfo.frameNumber = frameNumber;
    m_videoInfo.width = width;
    m_videoInfo.height = height;
    std::uint8_t* picture = data;
    if (swapChroma) {
      if (m_chromaBuffer.size() < static_cast<std::size_t>(bytes)) m_chromaBuffer.resize(static_cast<std::size_t>(bytes));
      const std::size_t luma = static_cast<std::size_t>(bytes) * 2 / 3;
      const std::size_t chroma = static_cast<std::size_t>(bytes) / 6;
      std::memcpy(m_chromaBuffer.data(), data, luma);
      std::memcpy(m_chromaBuffer.data() + luma, data + luma + chroma, chroma);
      std::memcpy(m_chromaBuffer.data() + luma + chroma, data + luma, chroma);
      picture = m_chromaBuffer.data();
    }
    if (!m_frameCallback) return TRAMINO_OK;
    std::int32_t size = bytes;
    return m_frameCallback(&m_videoInfo, &picture, &size, m_frameUser, m_mediaInfo->audioOnly ? 1 : 0);
  }

  CFramePool* pool = m_writePool;
  if (!pool) return TRAMINO_E_MISSING;
  if (width != pool->GetWidth() || height != pool->GetHeight()) {
    while (!pool->IsEmpty() && !m_stopRequested) SleepOneMs();
    std::lock_guard guard(m_lock);
    if (const int result = pool->Recreate(bytes, width, height); result != TRAMINO_OK) return result;
  }
  for (;;) {
    {
      std::lock_guard guard(m_lock);
      if (!pool->IsFull()) {
        // Heavy streams are thinned on screen: k = 1 keeps every picture, 2 every second, and
        // anything above 2 is raised by 2 (3 keeps one in 5).
        unsigned k = keepEvery <= 0 ? 1u : static_cast<unsigned>(keepEvery);
        if (k > 2) k += 2;
        if (++m_keepCounter % k == 0) pool->Push(data, bytes, ptsMs, durationMs, frameNumber, swapChroma);
        return TRAMINO_OK;
      }
    }
    if (m_stopRequested) return TRAMINO_OK;
    SleepOneMs();
  }
}

int IDecoder::BytesBeforeCutEnd(const std::uint8_t** data, int bytes, int ptsMs) {
  if (m_cutEndMs <= 0) return bytes;
  const MediaInfo& info = *m_mediaInfo;
  const AVSampleFormat format = ToAvSampleFormat(info.sampleFormat);
  const int sampleBytes = av_get_bytes_per_sample(format);
  if (sampleBytes <= 0 || info.channels <= 0 || info.sampleRate <= 0) return bytes;
  const std::int64_t samples = bytes / (sampleBytes * info.channels);
  const std::int64_t keep = static_cast<std::int64_t>(CutEndOnTimeline() - ptsMs) * info.sampleRate / 1000;
  if (keep >= samples) return bytes;
  if (keep <= 0) return 0;
  const std::size_t keepBytes = static_cast<std::size_t>(keep) * sampleBytes * info.channels;
  if (av_sample_fmt_is_planar(format) && info.channels > 1) {
    const std::size_t planeBytes = static_cast<std::size_t>(samples) * sampleBytes;
    const std::size_t keepPlane = static_cast<std::size_t>(keep) * sampleBytes;
    m_trimBuffer.resize(keepBytes);
    for (int c = 0; c < info.channels; ++c) {
      std::memcpy(m_trimBuffer.data() + c * keepPlane, *data + c * planeBytes, keepPlane);
    }
    *data = m_trimBuffer.data();
  }
  return static_cast<int>(keepBytes);
}

bool IDecoder::DeliverAudio(const std::uint8_t* data, int bytes, int ptsMs, int* producedMs, int volume) {
  if (!data || bytes <= 0 || !m_audioConverter || !m_mediaInfo || !m_source) return false;
  if (PastCutEnd(ptsMs)) return false;
  // A block that runs over the cut end is cut there: sound past it would push every later
  // clip's sound back by as much, and a long timeline would drift out of step with its
  // pictures.
  bytes = BytesBeforeCutEnd(&data, bytes, ptsMs);
  if (bytes <= 0) return false;
  if (m_mode == Mode::Render ? !m_audioPool : (!m_frameCallback || !m_hasAudioInfo)) return false;
  if (m_stopRequested) return false;
  if (m_cutStartMs > 0) {
    if (ptsMs < m_cutStartMs) return false;
    ptsMs -= m_cutStartMs;
  }
  volume = std::clamp(volume, 0, 100);
  if (m_audioConverter->Push(data, bytes, ptsMs) != TRAMINO_OK) {
    if (producedMs) *producedMs = 0;
    return true;
  }
  int produced = 0;
  std::uint8_t* chunk = nullptr;
  int chunkBytes = 0;
  int chunkPts = 0;
  int chunkMs = 0;
  while (m_audioConverter->Peek(&chunk, &chunkBytes, &chunkPts, &chunkMs)) {
    if (m_mode == Mode::Render) {
      if (!m_audioPool->HasStorage()) {
        int slots = m_mediaInfo->framePeriodMs < 50 ? 100 : 200;
        if (m_speedIndex == 0) slots *= 4;
        else if (m_speedIndex == 1) slots *= 3;
        else if (m_speedIndex == 2) slots *= 2;
        if (m_audioPool->Create(chunkBytes, slots, 0, 0) != TRAMINO_OK) return false;
      }
      if (m_source->IsFile()) {
        while (m_audioPool->IsFull() && !m_stopRequested) SleepOneMs();
      }
    }
    ApplyVolume(chunk, chunkBytes, m_audioConverter->OutFormat(), volume);
    if (m_mode == Mode::Render) {
      if (!m_audioPool->Push(chunk, chunkBytes, chunkPts, chunkMs, 0, false)) return false;
    } else {
      m_audioInfo.ptsMs = chunkPts;
      m_audioInfo.durationMs = chunkMs;
      std::int32_t size = chunkBytes;
      m_frameCallback(&m_audioInfo, &chunk, &size, m_frameUser, m_mediaInfo->audioOnly ? 1 : 0);
    }
    m_audioConverter->Consume();
    produced += chunkMs;
  }
  if (producedMs) *producedMs = produced;
  return true;
}

int IDecoder::ReadVideoFrame(FrameInfo** info, std::uint8_t** data, int* bytes, bool* ended) {
  CFramePool* pool = m_readPool;
  if (!pool || !m_hasVideoInfo || !m_mediaInfo) return TRAMINO_E_MISSING;
  *info = &m_videoInfo;
  auto endedResult = [&]() -> int {
    if (!ended) return TRAMINO_E_NOT_STARTED;
    *ended = true;
    return m_lastResult;
  };
  for (;;) {
    if (m_stopRequested) return endedResult();
    {
      std::lock_guard guard(m_lock);
      const bool empty = pool->IsEmpty();
      if (!empty) break;
      if (m_finished) return endedResult();
    }
    SleepOneMs();
  }
  if (ended) *ended = false;
  CFramePool::Slot slot;
  if (const int result = pool->Take(&slot); result != TRAMINO_OK) return result;
  m_videoInfo.ptsMs = slot.ptsMs;
  m_videoInfo.durationMs = slot.durationMs;
  m_videoInfo.frameNumber = slot.frameNumber;
  m_videoInfo.format = m_mediaInfo->pixelFormat;
  m_videoInfo.width = pool->GetWidth();
  m_videoInfo.height = pool->GetHeight();
  std::uint8_t* picture = slot.data;
  std::int32_t size = slot.bytes;
  if (m_frameCallback) m_frameCallback(&m_videoInfo, &picture, &size, m_frameUser, m_mediaInfo->audioOnly ? 1 : 0);
  *data = picture;
  *bytes = size;
  return TRAMINO_OK;
}

int IDecoder::ReadAudioChunk(FrameInfo** info, std::uint8_t** data, int* bytes, bool* ended) {
  CFramePool* pool = m_audioPool.get();
  if (!pool || !m_hasAudioInfo || !m_mediaInfo) return TRAMINO_E_MISSING;
  *info = &m_audioInfo;
  for (;;) {
    if (!pool->IsEmpty()) break;
    if (!ended) return TRAMINO_E_NO_CHUNK;
    if (m_stopRequested || m_finished) {
      *ended = true;
      return m_lastResult;
    }
    SleepOneMs();
  }
  if (ended) *ended = false;
  CFramePool::Slot slot;
  if (const int result = pool->Take(&slot); result != TRAMINO_OK) return result;
  m_audioInfo.ptsMs = slot.ptsMs;
  m_audioInfo.durationMs = slot.durationMs;
  *data = slot.data;
  *bytes = slot.bytes;
  if (m_frameCallback && m_mediaInfo->audioOnly) {
    // Without pictures the sound is what moves the player's position on. The player gets a
    // copy: what it does to the frame's time must not reach the chunk the reader plays.
    FrameInfo seen = m_audioInfo;
    std::uint8_t* seenData = slot.data;
    std::int32_t seenBytes = slot.bytes;
    m_frameCallback(&seen, &seenData, &seenBytes, m_frameUser, 1);
  }
  return TRAMINO_OK;
}

void IDecoder::MarkHeld(bool video) {
  if (video) {
    if (CFramePool* pool = m_readPool) pool->MarkHeld();
  } else if (m_audioPool) {
    m_audioPool->MarkHeld();
  }
}

}  // namespace tramino
