// AudioTrackReader: reads the sound of one audio track of a player at timeline times, starting
// each of the track's clips when the timeline reaches it. Built by the player at each start
// over a copy of the track's clip list (the clips stay the track's); destroyed at stop.
// Thread: one at a time: the renderer's drawing thread in render mode, the decoder thread
// that delivers the pictures otherwise.
#pragma once

#include <cstdint>
#include <vector>

#include "media/Tramino.h"

namespace tramino {

class CClip;

// Mixes two 16-bit samples: a + b - ((a * b) >> 16), clamped to the sample range.
std::int16_t MixSamples(std::int16_t a, std::int16_t b);
// Mixes track samples into a chunk in place (both signed 16-bit, the same byte count).
void MixInto(std::uint8_t* chunk, const std::uint8_t* track, int bytes);

class AudioTrackReader {
 public:
  explicit AudioTrackReader(std::vector<CClip*> clips);
  ~AudioTrackReader();
  AudioTrackReader(const AudioTrackReader&) = delete;
  AudioTrackReader& operator=(const AudioTrackReader&) = delete;

  // The format the clips' decoders are asked for, and the size of one block.
  void SetFormat(int sampleFormat, int channels, int sampleRate, int frameSamples);

  // The block of sound that is playing at timeline time t (its time already in timeline
  // milliseconds). False when the track is silent there, and on the first call inside a clip
  // (which starts it: its sound comes with the next call). The data stays valid until the
  // next call.
  bool Read(int t, FrameInfo* info, const std::uint8_t** data, int* bytes);

 private:
  int StartClip(CClip* clip, int offsetMs);
  void StopClip(int flag);

  std::vector<CClip*> m_clips;
  int m_sampleFormat = 1;
  int m_channels = 2;
  int m_sampleRate = 44100;
  int m_frameSamples = 1152;
  std::vector<std::uint8_t> m_buffer;
  CClip* m_reading = nullptr;
  int m_rangeStart = 0;
  int m_rangeEnd = 0;
};

}  // namespace tramino
