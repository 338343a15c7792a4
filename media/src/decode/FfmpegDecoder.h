// CFfmpegDecoder: decodes a media file. At start it opens a main reader (pictures, or the
// sound of a sound-only file) and, when the clip plays sound, a second reader on its own copy
// of the source for the sound; each runs one decode thread that seeks to the start position,
// applies the clip's speed and cut, converts pictures to planar YUV 4:2:0 (chroma V before U)
// and delivers through the decoder base.
//
// Threads: Start/Stop on the clip's caller (under the clip's lock); one "dec-video" and at
// most one "dec-sound" thread while running. The threads share only the picture position
// (for keeping the sound at most a second ahead in direct mode) and the running count.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "media/src/PaddedPicture.h"
#include "media/src/decode/Decoder.h"
#include "media/src/decode/FileReader.h"

namespace tramino {

class CFfmpegDecoder final : public IDecoder {
 public:
  CFfmpegDecoder() = default;
  ~CFfmpegDecoder() override;

 protected:
  int Start() override;
  void Stop(int flag) override;
  void RequestStop() override { m_stopFlag = true; }

 private:
  // Where one reader starts and how its times map onto the clip.
  struct ReaderClock {
    double msPerUnit = 0.0;
    std::int64_t streamStart = 0;  // stream units
    std::int64_t cutStartTicks = 0;
    int targetMs = 0;
  };

  int Open();
  void CloseReaders();
  int StartThreads();
  void Run(FileReader& reader);
  ReaderClock PrepareReader(FileReader& reader, int* positionMs, int* frameNumber);
  // The frame's time on the clip's clock, or nothing when it carries none.
  bool FrameTimeMs(const AVFrame& frame, const ReaderClock& clock, int* ms) const;
  // How often a decoded frame counts at the clip's speed: 0 dropped, else the copies.
  int Copies(int frameCount) const;
  // Scales (and turns upright) the picture into m_outBuffer, m_outWidth x m_outHeight.
  int ScalePicture(const AVFrame& frame);
  // Bytes of the picture in m_outBuffer (which has room after it).
  int OutBytes() const { return m_outWidth * m_outHeight * 3 / 2; }
  int ScaleInto(const AVFrame& frame, int width, int height, std::uint8_t* y, std::uint8_t* u, std::uint8_t* v);
  void RunPictures(FileReader& reader);
  void RunSound(FileReader& reader);
  void ThreadEnded(const FileReader& reader);

  int m_flvFlag = 1;
  std::unique_ptr<FileReader> m_videoReader;  // the main reader
  std::unique_ptr<FileReader> m_audioReader;

  // The scaled picture: Y, V, U planes one after another. Used by the main thread only.
  std::vector<std::uint8_t> m_outBuffer;
  std::vector<std::uint8_t> m_unturned;  // the picture as stored, before it is turned
  int m_outWidth = 0;
  int m_outHeight = 0;
  Scaler m_scaler;
  PaddedPicture m_padded;
  int m_scalerSourceFormat = -1;
  int m_scalerSourceWidth = 0;
  int m_scalerSourceHeight = 0;

  std::atomic<int> m_videoPosMs{0};
  std::atomic<bool> m_stopFlag{true};
  std::atomic<int> m_runningThreads{0};
  // The threads themselves are started and joined by the caller's thread only.
  std::jthread m_videoThread;
  std::jthread m_audioThread;
};

}  // namespace tramino
