// Noise suppression for 16-bit interleaved sound, in place, backed by WebRTC audio processing.
// The suppressor works on 10 ms frames, so the sound it hands back is 10 ms late: the first
// 10 ms are silence and the last 10 ms never leave it. Thread: one owner thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/Result.h"

namespace platform::av {

class NoiseSuppressor {
 public:
  // How hard noise is pushed down; more also colours the voice more.
  enum class Policy { Mild = 0, Medium = 1, Aggressive = 2, VeryAggressive = 3 };

  // Any rate from 8000 to 96000 Hz, one or two channels.
  static Result<std::unique_ptr<NoiseSuppressor>> Create(int sampleRate, int channels, Policy policy);
  ~NoiseSuppressor();
  NoiseSuppressor(const NoiseSuppressor&) = delete;
  NoiseSuppressor& operator=(const NoiseSuppressor&) = delete;

  // frames sample frames (channels samples each), replaced by the suppressed sound 10 ms back.
  void Process(std::int16_t* samples, std::size_t frames);

  int SampleRate() const { return m_rate; }
  int Channels() const { return m_channels; }

 private:
  struct Impl;
  NoiseSuppressor(std::unique_ptr<Impl> impl, int rate, int channels);
  void ProcessOneFrame();

  std::unique_ptr<Impl> m_impl;
  const int m_rate;
  const int m_channels;
  const std::size_t m_frameLength;        // sample frames per 10 ms
  std::vector<std::int16_t> m_input;      // interleaved, less than one 10 ms frame waiting
  std::vector<std::int16_t> m_output;     // interleaved, suppressed and not yet handed back
  std::size_t m_outputRead = 0;           // samples of m_output already handed back
  std::vector<std::vector<float>> m_planes;
};

}  // namespace platform::av
