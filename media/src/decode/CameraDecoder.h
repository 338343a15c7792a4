// CCameraDecoder: a live camera ("Camera:<name>[:<W>x<H>]"). The platform layer says which
// FFmpeg device input serves the name (V4L2, or a lavfi test source for a fake camera); one
// thread reads and decodes the pictures, converts them to planar YUV 4:2:0 and delivers them
// without time stamps, so that a renderer shows each as soon as it arrives. The camera's
// sound is never decoded. Thread: Start/Stop on the clip's caller; one "cam-read" thread.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

#include "media/src/PaddedPicture.h"
#include "media/src/decode/Decoder.h"
#include "platform/av/FfmpegHandles.h"

namespace tramino {

using namespace platform::av;  // the FFmpeg handles

// Opens the device of a camera source text ("video=<name>[:<size>]"). 95 when the input kind
// is missing, 96 when the camera is unknown or does not open, 101 without stream facts.
int OpenCamera(const std::string& text, InputCtx* out, const std::atomic<bool>* stop = nullptr);

// The camera row of the source table: 19 for other kinds or a device without pictures or
// sound.
int ProbeCamera(CSource& source, MediaInfo& info, bool* needIndex);

class CCameraDecoder final : public IDecoder {
 public:
  ~CCameraDecoder() override;

 protected:
  int Start() override;
  void Stop(int flag) override;
  void RequestStop() override { m_stopFlag = true; }

 private:
  int Open();
  void Close();
  int Scale(const AVFrame& frame);
  void Read();

  InputCtx m_input;
  CodecCtx m_codec;
  Frame m_frame;
  int m_videoIndex = -1;
  Scaler m_scaler;
  PaddedPicture m_padded;
  int m_scalerFormat = -1;
  int m_scalerWidth = 0;
  int m_scalerHeight = 0;
  std::vector<std::uint8_t> m_out;  // Y, U, V
  int m_outWidth = 0;
  int m_outHeight = 0;
  int m_frameNumber = 0;
  std::atomic<bool> m_stopFlag{true};
  std::jthread m_thread;
};

}  // namespace tramino
