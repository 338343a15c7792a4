// Mixing the screen recorder's two sound sources (microphone and system sound) into one
// stream. Both deliver blocks of one encoder frame in the writer's format on their own
// threads; a block goes out once the other source has one for the same place, added sample by
// sample and held to the format's range. A source that falls behind by more than the lag
// limit no longer holds the other back: its missing part is silence, and as many of its late
// blocks are dropped when they come, so that the stream keeps the length of the time recorded.
//
// Thread: Push from both sources' threads; the output callback runs on the pushing thread,
// one block at a time, under the mixer's lock (so blocks leave in order).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace tramino {

// Adds `add` into `into` (bytes of TRAMINO_SAMPLE_* samples, planar or packed: each sample
// meets its counterpart), saturating at the format's limits. Unknown formats stay unchanged.
void MixSamplesSaturating(int sampleFormat, std::uint8_t* into, const std::uint8_t* add, int bytes);

class SoundMixer {
 public:
  enum Input : int { kMicrophone = 0, kSystemSound = 1 };
  using Output = std::function<void(const std::uint8_t* data, int bytes)>;

  // maxLagBlocks: how many blocks one source may be ahead before it goes out alone.
  SoundMixer(int sampleFormat, int maxLagBlocks, Output output);

  void Push(Input input, const std::uint8_t* data, int bytes);
  // Hands on what still waits (the end of a recording): pairs mixed, the rest alone. Call
  // once both sources have stopped.
  void Flush();

 private:
  void MixPairsLocked();

  int m_sampleFormat;
  std::size_t m_maxLag;
  Output m_output;

  std::mutex m_lock;
  // Guarded by m_lock:
  std::deque<std::vector<std::uint8_t>> m_pending[2];
  int m_late[2] = {0, 0};  // blocks of a source whose place went out without them
};

}  // namespace tramino
