// Lays one sound source's blocks on the recording's timeline (RecordingClock) by the time their
// samples were captured, and hands the result on as an unbroken stream of encoder-sized blocks
// that starts at the recording's start: sound from before the start or from inside a pause is
// left out, a stretch the source did not deliver becomes silence, and sound that would overlap
// what was already placed is dropped. The n-th sample out therefore belongs at n / rate in the
// file, next to the pictures of that moment.
//
// Thread: Push and Flush on one thread at a time (the source's); the output runs on it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "media/src/capture/RecordingClock.h"

namespace tramino {

class SoundAligner {
 public:
  // data: frameSamples samples in the block format, planes one after another.
  using Output = std::function<void(const std::uint8_t* data, int bytes)>;

  // sampleFormat: an interface sample format (TRAMINO_SAMPLE_*), planar or packed.
  SoundAligner(const RecordingClock& clock, int sampleFormat, int channels, int rate, int frameSamples,
               Output output);

  // A block of `samples` samples in the block format (planes one after another), its first
  // sample captured at capturedUs (SteadyUs).
  void Push(const std::uint8_t* data, int samples, std::int64_t capturedUs);
  // Ends the stream: what is left is made up to a whole block with silence and handed on.
  void Flush();

  // Samples placed so far (silence included), and what was made up or left out on the way.
  // Placed may be read from any thread.
  std::int64_t Placed() const { return m_placed; }
  // The recording's time up to which the sound is placed.
  std::int64_t PlacedUs() const { return m_placed * 1000000 / m_rate; }
  std::int64_t SilenceAdded() const { return m_silenceAdded; }
  // Of SilenceAdded, what was made up before the source's first sound: the time from the
  // recording's start to the first block it delivered.
  std::int64_t SilenceBeforeFirstSound() const { return m_silenceBeforeFirst; }
  std::int64_t Dropped() const { return m_dropped; }

 private:
  // Appends count samples of the block, from sample first on (null: silence).
  void Append(const std::uint8_t* data, int blockSamples, int first, int count);
  void EmitWholeBlocks();

  const RecordingClock& m_clock;
  int m_planes = 1;
  int m_sampleBytes = 0;  // bytes of one sample in one plane
  std::uint8_t m_silence = 0;
  int m_rate;
  int m_frameSamples;
  Output m_output;

  std::vector<std::vector<std::uint8_t>> m_pending;  // per plane, less than a block after each push
  std::vector<std::uint8_t> m_block;
  std::atomic<std::int64_t> m_placed{0};
  std::int64_t m_silenceAdded = 0;
  std::int64_t m_silenceBeforeFirst = 0;
  bool m_heard = false;  // a block of the source was placed
  std::int64_t m_dropped = 0;
};

}  // namespace tramino
