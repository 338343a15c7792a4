// CAudioCaptureFile: the file of a dubbing run. 16-bit interleaved sound from the microphone
// goes in; the container the file name chooses (MP3 or AAC) comes out. Finishing first empties
// the converter, the sample queue and the encoder, which hold the last sound back, so that
// everything heard before the end reaches the file. Thread: one at a time (the capture thread,
// or the watchdog once the capture thread has let go of the run).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/av/FfmpegHandles.h"

struct AVAudioFifo;

namespace tramino {

using namespace platform::av;  // the FFmpeg handles

class CAudioCaptureFile {
 public:
  // Asked before every encoder frame: how many frames the file may hold in all.
  using FrameLimit = std::function<std::int64_t()>;

  explicit CAudioCaptureFile(FrameLimit limit);
  ~CAudioCaptureFile();  // an unfinished file is left without its trailer
  CAudioCaptureFile(const CAudioCaptureFile&) = delete;
  CAudioCaptureFile& operator=(const CAudioCaptureFile&) = delete;

  // Creates path with an encoder for sound of inChannels at *inRate. When the encoder does not
  // take that rate, *inRate becomes one it takes (the microphone is then asked for it).
  // 0 or the audio capture's code of the step that failed.
  int Open(const std::string& path, int* inRate, int inChannels);
  bool HeaderWritten() const { return m_headerWritten; }
  int SampleRate() const;
  int FrameSize() const;

  // Queues the sound and encodes every whole encoder frame within the limit. 0, or the code
  // of a failed encoding or write.
  int Write(const std::int16_t* samples, int frames);

  // Encodes what is still queued (within the limit; the last frame may be short), empties the
  // encoder, writes the trailer and releases the file. 0, the trailer's code when the file
  // could not be finished, else the code of a failed encoding or write.
  int Finish();

  // Sound handed to the encoder: whole frames, and the last, short one; all of it is in the
  // finished file.
  std::int64_t FramesEncoded() const { return m_framesEncoded; }
  std::int64_t SamplesEncoded() const { return m_samplesEncoded; }

 private:
  int Queue(std::uint8_t** planes, int frames);
  int EncodeWholeFrames();
  int EncodeFrame(int samples);
  int WritePackets();
  void Release();

  const FrameLimit m_limit;
  std::string m_path;
  OutputCtx m_output;
  AVStream* m_stream = nullptr;  // owned by m_output
  CodecCtx m_encoder;
  bool m_headerWritten = false;
  Resampler m_resampler;  // none when the microphone's format is the encoder's
  AvBuffer<std::uint8_t> m_resampledData;  // the converted samples of one block, all planes
  std::vector<std::uint8_t*> m_resampledPlanes;
  int m_resampledCapacity = 0;
  AudioFifo m_pending;  // converted sound short of a whole frame
  Frame m_frame;
  Packet m_packet;
  std::int64_t m_framesEncoded = 0;
  std::int64_t m_samplesEncoded = 0;
};

}  // namespace tramino
