// CCvtAudioFmt: converts sound from a source sample format, channel count and rate to an
// output format and cuts the result into chunks of a fixed number of samples, each with a
// time. The chunk clock advances by one chunk per consumed chunk and jumps forward (never
// back) when pushed sound starts later than the clock. Thread: one owner thread at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/av/FfmpegHandles.h"

namespace tramino {

using namespace platform::av;  // the FFmpeg handles

class CCvtAudioFmt {
 public:
  // Formats are interface sample formats; 2 when the resampler refuses the pair (logged).
  int StartCvt(int inChannels, int inRate, int inFormat, int outChannels, int outRate, int outFormat);
  // Sets the chunk size; a size already set stays unless force. Empties the FIFO.
  int SetChunk(int samples, bool force);
  // Converts sound in the input format (planar formats: the planes one after another) that
  // starts at ptsMs, appending it to the FIFO. 5 for sound without a whole sample.
  int Push(const std::uint8_t* data, int bytes, int ptsMs);
  // The oldest whole chunk (several planes are joined one after another), without taking it.
  // The data may be changed in place until Consume.
  bool Peek(std::uint8_t** data, int* bytes, int* ptsMs, int* chunkMs);
  void Consume();
  void Reset();
  void Free();

  bool IsStarted() const { return m_resampler != nullptr; }
  int ChunkSamples() const { return m_chunkSamples; }
  int ChunkMs() const { return m_chunkMs; }
  int OutFormat() const { return m_outFormat; }
  int OutChannels() const { return m_outChannels; }
  int OutRate() const { return m_outRate; }

 private:
  int OutFrameBytes() const;  // bytes of one sample of every channel in the output format
  bool HasWholeChunk() const;

  Resampler m_resampler;
  std::vector<const std::uint8_t*> m_inPlanes;
  AvBuffer<std::uint8_t> m_outSampleBuffer;
  std::vector<std::uint8_t*> m_outSamples;
  int m_outCapacity = 0;
  std::vector<std::vector<std::uint8_t>> m_fifo;
  int m_fifoFill = 0;  // bytes per plane
  int m_outPlaneCount = 1;
  std::vector<std::uint8_t> m_joined;
  int m_chunkBytes = 0;  // per plane; 0 = not set
  int m_chunkSamples = 0;
  int m_chunkMs = 0;
  int m_headPtsMs = 0;
  int m_inFormat = -1;
  int m_inChannels = 0;
  int m_inRate = 0;
  int m_outFormat = -1;
  int m_outChannels = 0;
  int m_outRate = 0;
};

}  // namespace tramino
