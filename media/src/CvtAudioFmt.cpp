#include "media/src/CvtAudioFmt.h"

#include <cstring>
#include <new>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libavutil/samplefmt.h>
}

#include "media/Tramino.h"
#include "media/src/EngineLog.h"
#include "media/src/PixelFormat.h"

namespace tramino {

int CCvtAudioFmt::StartCvt(int inChannels, int inRate, int inFormat, int outChannels, int outRate, int outFormat) {
  Free();
  // FFmpeg quietly substitutes what it is not told; a format the interface does not name is
  // refused here instead.
  const bool known = ToAvSampleFormat(inFormat) != AV_SAMPLE_FMT_NONE && ToAvSampleFormat(outFormat) != AV_SAMPLE_FMT_NONE &&
                     inChannels > 0 && outChannels > 0 && inRate > 0 && outRate > 0;
  AVChannelLayout inLayout{};
  AVChannelLayout outLayout{};
  av_channel_layout_default(&inLayout, inChannels);
  av_channel_layout_default(&outLayout, outChannels);
  SwrContext* raw = nullptr;
  const int allocated = swr_alloc_set_opts2(&raw, &outLayout, ToAvSampleFormat(outFormat), outRate, &inLayout,
                                            ToAvSampleFormat(inFormat), inRate, 0, nullptr);
  av_channel_layout_uninit(&inLayout);
  av_channel_layout_uninit(&outLayout);
  m_resampler.reset(raw);
  if (allocated < 0 || !m_resampler) {
    m_resampler.reset();
    if (allocated == AVERROR(ENOMEM)) return TRAMINO_E_ALLOC;
  }
  if (!known || !m_resampler || swr_init(m_resampler.get()) < 0) {
    LogLine(kLogError, "swr_init error. source audio format(%d,%d,%d), dest audio format(%d,%d,%d).", inFormat,
            inChannels, inRate, outFormat, outChannels, outRate);
    Free();
    return TRAMINO_E_ARGUMENT;
  }
  const bool planarIn = av_sample_fmt_is_planar(ToAvSampleFormat(inFormat));
  const bool planarOut = av_sample_fmt_is_planar(ToAvSampleFormat(outFormat));
  m_inPlanes.assign(planarIn ? static_cast<std::size_t>(inChannels) : 1, nullptr);
  m_outPlaneCount = planarOut ? outChannels : 1;
  m_fifo.assign(static_cast<std::size_t>(m_outPlaneCount), {});
  m_inFormat = inFormat;
  m_inChannels = inChannels;
  m_inRate = inRate;
  m_outFormat = outFormat;
  m_outChannels = outChannels;
  m_outRate = outRate;
  return TRAMINO_OK;
}

int CCvtAudioFmt::OutFrameBytes() const {
  const int bps = av_get_bytes_per_sample(ToAvSampleFormat(m_outFormat));
  return bps * m_outChannels;
}

int CCvtAudioFmt::SetChunk(int samples, bool force) {
  if (m_chunkBytes > 0 && !force) return TRAMINO_OK;
  const int total = av_samples_get_buffer_size(nullptr, m_outChannels, samples, ToAvSampleFormat(m_outFormat), 1);
  m_chunkBytes = total > 0 ? total / m_outPlaneCount : 1;
  m_chunkSamples = samples > 0 ? samples : 0;
  m_chunkMs = m_outRate > 0 && samples > 0 ? static_cast<int>(static_cast<std::int64_t>(samples) * 1000 / m_outRate) : 0;
  m_fifoFill = 0;
  return TRAMINO_OK;
}

int CCvtAudioFmt::Push(const std::uint8_t* data, int bytes, int ptsMs) {
  const int inBps = av_get_bytes_per_sample(ToAvSampleFormat(m_inFormat));
  if (!m_resampler || !data || m_inChannels <= 0 || inBps <= 0) return TRAMINO_E_MISSING;
  const int samples = bytes / (inBps * m_inChannels);
  if (samples <= 0) return TRAMINO_E_MISSING;

  const int maxOut = static_cast<int>(av_rescale_rnd(samples, m_outRate, m_inRate, AV_ROUND_UP));
  if (!m_outSampleBuffer || maxOut > m_outCapacity) {
    std::uint8_t* buffer = nullptr;
    m_outSamples.assign(static_cast<std::size_t>(m_outPlaneCount), nullptr);
    if (av_samples_alloc(m_outSamples.data(), nullptr, m_outChannels, maxOut, ToAvSampleFormat(m_outFormat), 1) < 0) {
      m_outSampleBuffer.reset();
      m_outCapacity = 0;
      return TRAMINO_E_ALLOC;
    }
    buffer = m_outSamples[0];
    m_outSampleBuffer.reset(buffer);
    m_outCapacity = maxOut;
  }
  if (m_chunkBytes <= 0) SetChunk(maxOut, false);

  const int frameBytes = OutFrameBytes();
  const int planeSampleBytes = frameBytes / (m_outPlaneCount > 0 ? m_outPlaneCount : 1);
  int fifoMs = 0;
  if (m_fifoFill > 0 && frameBytes > 0 && m_outRate > 0) {
    const std::int64_t fifoSamples = static_cast<std::int64_t>(m_fifoFill) * m_outPlaneCount / frameBytes;
    fifoMs = static_cast<int>(fifoSamples * 1000 / m_outRate);
  }
  if (m_headPtsMs + fifoMs < ptsMs) m_headPtsMs = ptsMs - fifoMs;

  const std::size_t inPlaneBytes = static_cast<std::size_t>(samples) * static_cast<std::size_t>(inBps) *
                                   (m_inPlanes.size() == 1 ? static_cast<std::size_t>(m_inChannels) : 1);
  for (std::size_t i = 0; i < m_inPlanes.size(); ++i) m_inPlanes[i] = data + i * inPlaneBytes;

  // The first call hands over the input; the following calls (with an empty but present
  // input, which drains without flushing the filter) collect what the resampler still holds.
  int inCount = samples;
  for (;;) {
    const int produced =
        swr_convert(m_resampler.get(), m_outSamples.data(), m_outCapacity, m_inPlanes.data(), inCount);
    inCount = 0;
    if (produced <= 0) break;
    const std::size_t add = static_cast<std::size_t>(produced) * static_cast<std::size_t>(planeSampleBytes);
    try {
      for (int p = 0; p < m_outPlaneCount; ++p) {
        std::vector<std::uint8_t>& plane = m_fifo[static_cast<std::size_t>(p)];
        if (plane.size() < static_cast<std::size_t>(m_fifoFill) + add) plane.resize(m_fifoFill + add);
        std::memcpy(plane.data() + m_fifoFill, m_outSamples[static_cast<std::size_t>(p)], add);
      }
    } catch (const std::bad_alloc&) {
      break;
    }
    m_fifoFill += static_cast<int>(add);
  }
  return TRAMINO_OK;
}

bool CCvtAudioFmt::HasWholeChunk() const {
  return !m_fifo.empty() && m_chunkBytes > 0 && m_fifoFill >= m_chunkBytes;
}

bool CCvtAudioFmt::Peek(std::uint8_t** data, int* bytes, int* ptsMs, int* chunkMs) {
  if (!HasWholeChunk()) return false;
  if (m_outPlaneCount == 1) {
    *data = m_fifo[0].data();
  } else {
    const std::size_t total = static_cast<std::size_t>(m_chunkBytes) * static_cast<std::size_t>(m_outPlaneCount);
    try {
      if (m_joined.size() < total) m_joined.resize(total);
    } catch (const std::bad_alloc&) {
      return false;
    }
    for (int p = 0; p < m_outPlaneCount; ++p) {
      std::memcpy(m_joined.data() + static_cast<std::size_t>(p) * m_chunkBytes, m_fifo[static_cast<std::size_t>(p)].data(),
                  static_cast<std::size_t>(m_chunkBytes));
    }
    *data = m_joined.data();
  }
  *bytes = m_chunkBytes * m_outPlaneCount;
  *ptsMs = m_headPtsMs;
  *chunkMs = m_chunkMs;
  return true;
}

void CCvtAudioFmt::Consume() {
  if (!HasWholeChunk()) return;
  const int remaining = m_fifoFill - m_chunkBytes;
  for (std::vector<std::uint8_t>& plane : m_fifo) {
    std::memmove(plane.data(), plane.data() + m_chunkBytes, static_cast<std::size_t>(remaining));
  }
  m_fifoFill = remaining;
  m_headPtsMs += m_chunkMs;
}

void CCvtAudioFmt::Reset() {
  m_fifoFill = 0;
  m_headPtsMs = 0;
}

void CCvtAudioFmt::Free() {
  m_resampler.reset();
  m_inPlanes.clear();
  m_outSampleBuffer.reset();
  m_outSamples.clear();
  m_outCapacity = 0;
  m_fifo.clear();
  m_fifoFill = 0;
  m_joined.clear();
  m_chunkBytes = 0;
  m_chunkSamples = 0;
  m_chunkMs = 0;
  m_headPtsMs = 0;
  m_outPlaneCount = 1;
  m_inFormat = -1;
  m_outFormat = -1;
  m_inChannels = m_outChannels = m_inRate = m_outRate = 0;
}

}  // namespace tramino
