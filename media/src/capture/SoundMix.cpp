#include "media/src/capture/SoundMix.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "media/Tramino.h"

namespace tramino {
namespace {

template <typename T, typename Wide>
void AddClamped(std::uint8_t* into, const std::uint8_t* add, int bytes, Wide low, Wide high, Wide zero = 0) {
  const int count = bytes / static_cast<int>(sizeof(T));
  for (int i = 0; i < count; ++i) {
    T a, b;
    std::memcpy(&a, into + i * sizeof(T), sizeof(T));
    std::memcpy(&b, add + i * sizeof(T), sizeof(T));
    // Unsigned 8-bit sound is centred on 128: one of the two centres is taken off.
    const Wide sum = std::clamp<Wide>(static_cast<Wide>(a) + static_cast<Wide>(b) - zero, low, high);
    const T out = static_cast<T>(sum);
    std::memcpy(into + i * sizeof(T), &out, sizeof(T));
  }
}

}  // namespace

void MixSamplesSaturating(int sampleFormat, std::uint8_t* into, const std::uint8_t* add, int bytes) {
  switch (sampleFormat) {
    case TRAMINO_SAMPLE_U8:
    case TRAMINO_SAMPLE_U8P: AddClamped<std::uint8_t, int>(into, add, bytes, 0, 255, 128); break;
    case TRAMINO_SAMPLE_S16:
    case TRAMINO_SAMPLE_S16P: AddClamped<std::int16_t, int>(into, add, bytes, -32768, 32767); break;
    case TRAMINO_SAMPLE_S32:
    case TRAMINO_SAMPLE_S32P:
      AddClamped<std::int32_t, std::int64_t>(into, add, bytes, std::numeric_limits<std::int32_t>::min(),
                                             std::numeric_limits<std::int32_t>::max());
      break;
    case TRAMINO_SAMPLE_FLT:
    case TRAMINO_SAMPLE_FLTP: AddClamped<float, float>(into, add, bytes, -1.0f, 1.0f); break;
    case TRAMINO_SAMPLE_DBL:
    case TRAMINO_SAMPLE_DBLP: AddClamped<double, double>(into, add, bytes, -1.0, 1.0); break;
    default: break;
  }
}

SoundMixer::SoundMixer(int sampleFormat, int maxLagBlocks, Output output)
    : m_sampleFormat(sampleFormat), m_maxLag(static_cast<std::size_t>(std::max(maxLagBlocks, 1))),
      m_output(std::move(output)) {}

void SoundMixer::Push(Input input, const std::uint8_t* data, int bytes) {
  if (!data || bytes <= 0) return;
  std::lock_guard lock(m_lock);
  if (m_late[input] > 0) {
    --m_late[input];
    return;
  }
  m_pending[input].emplace_back(data, data + bytes);
  MixPairsLocked();
  // The other source stalls: this one's sound goes on without it.
  auto& mine = m_pending[input];
  while (mine.size() > m_maxLag) {
    m_output(mine.front().data(), static_cast<int>(mine.front().size()));
    mine.pop_front();
    ++m_late[1 - input];
  }
}

void SoundMixer::Flush() {
  std::lock_guard lock(m_lock);
  MixPairsLocked();
  for (auto& pending : m_pending) {
    for (const auto& block : pending) m_output(block.data(), static_cast<int>(block.size()));
    pending.clear();
  }
}

void SoundMixer::MixPairsLocked() {
  auto& mine = m_pending[kMicrophone];
  auto& other = m_pending[kSystemSound];
  while (!mine.empty() && !other.empty()) {
    std::vector<std::uint8_t> block = std::move(mine.front());
    mine.pop_front();
    const std::vector<std::uint8_t>& partner = other.front();
    MixSamplesSaturating(m_sampleFormat, block.data(), partner.data(),
                         static_cast<int>(std::min(block.size(), partner.size())));
    other.pop_front();
    m_output(block.data(), static_cast<int>(block.size()));
  }
}

}  // namespace tramino
