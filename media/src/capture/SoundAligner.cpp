#include "media/src/capture/SoundAligner.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/samplefmt.h>
}

#include "media/Tramino.h"
#include "media/src/PixelFormat.h"

namespace tramino {
namespace {

// How far a block may stray from where the stream stands before it is moved: the server's
// dating wavers by a few milliseconds, and filling or cutting for that would click.
constexpr std::int64_t kToleranceUs = 10000;

}  // namespace

SoundAligner::SoundAligner(const RecordingClock& clock, int sampleFormat, int channels, int rate, int frameSamples,
                           Output output)
    : m_clock(clock), m_rate(std::max(rate, 1)), m_frameSamples(std::max(frameSamples, 1)),
      m_output(std::move(output)) {
  const AVSampleFormat format = ToAvSampleFormat(sampleFormat);
  const int bytes = std::max(av_get_bytes_per_sample(format), 1);
  const bool planar = av_sample_fmt_is_planar(format) != 0;
  m_planes = planar ? std::max(channels, 1) : 1;
  m_sampleBytes = planar ? bytes : bytes * std::max(channels, 1);
  m_silence = format == AV_SAMPLE_FMT_U8 || format == AV_SAMPLE_FMT_U8P ? 0x80 : 0;
  m_pending.resize(static_cast<std::size_t>(m_planes));
}

void SoundAligner::Push(const std::uint8_t* data, int samples, std::int64_t capturedUs) {
  if (!data || samples <= 0) return;
  const std::int64_t lengthUs = static_cast<std::int64_t>(samples) * 1000000 / m_rate;
  const std::vector<RecordingClock::Piece> pieces = m_clock.Map(capturedUs, lengthUs);
  int used = 0;
  for (const RecordingClock::Piece& piece : pieces) {
    int first = static_cast<int>(piece.offsetUs * m_rate / 1000000);
    // A piece that runs to the block's end takes every sample left, whatever the rounding.
    int count = piece.offsetUs + piece.lengthUs >= lengthUs
                    ? samples - first
                    : std::min(samples - first, static_cast<int>((piece.lengthUs * m_rate + 500000) / 1000000));
    if (count <= 0) continue;
    m_dropped += first - used;
    const std::int64_t wanted = (piece.timelineUs * m_rate + 500000) / 1000000;
    const std::int64_t gap = wanted - m_placed;
    const std::int64_t tolerance = kToleranceUs * m_rate / 1000000;
    if (gap > tolerance) {
      // The source was silent for a while (it started late, or lost sound): silence keeps the
      // rest in its place.
      Append(nullptr, 0, 0, static_cast<int>(gap));
      m_silenceAdded += gap;
      if (!m_heard) m_silenceBeforeFirst += gap;
    } else if (gap < -tolerance) {
      // Already covered: the overlap goes.
      const int overlap = static_cast<int>(std::min<std::int64_t>(-gap, count));
      first += overlap;
      count -= overlap;
      m_dropped += overlap;
    }
    Append(data, samples, first, count);
    m_heard = m_heard || count > 0;
    used = first + count;
    EmitWholeBlocks();
  }
  m_dropped += samples - used;
}

void SoundAligner::Flush() {
  if (m_pending[0].empty()) return;
  const int have = static_cast<int>(m_pending[0].size()) / m_sampleBytes;
  Append(nullptr, 0, 0, m_frameSamples - have);
  EmitWholeBlocks();
}

void SoundAligner::Append(const std::uint8_t* data, int blockSamples, int first, int count) {
  if (count <= 0) return;
  const std::size_t bytes = static_cast<std::size_t>(count) * m_sampleBytes;
  for (int plane = 0; plane < m_planes; ++plane) {
    std::vector<std::uint8_t>& into = m_pending[static_cast<std::size_t>(plane)];
    if (!data) {
      into.insert(into.end(), bytes, m_silence);
      continue;
    }
    const std::uint8_t* from = data + (static_cast<std::size_t>(plane) * blockSamples + first) * m_sampleBytes;
    into.insert(into.end(), from, from + bytes);
  }
  m_placed += count;
}

void SoundAligner::EmitWholeBlocks() {
  const std::size_t planeBytes = static_cast<std::size_t>(m_frameSamples) * m_sampleBytes;
  while (m_pending[0].size() >= planeBytes) {
    m_block.resize(planeBytes * m_planes);
    for (int plane = 0; plane < m_planes; ++plane) {
      std::vector<std::uint8_t>& from = m_pending[static_cast<std::size_t>(plane)];
      std::memcpy(m_block.data() + plane * planeBytes, from.data(), planeBytes);
      from.erase(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(planeBytes));
    }
    m_output(m_block.data(), static_cast<int>(m_block.size()));
  }
}

}  // namespace tramino
