// PaddedPicture: where a scaler writes a picture that the engine keeps packed (rows one after
// another, no padding). swscale's vector code stores whole registers, so it writes narrow rows
// (any chroma row of a picture under 32 pixels wide) past their end: into the next row, and
// past the end of the last plane. Such pictures are scaled into a buffer with the library's
// alignment and padding first and then copied row by row into the packed one; pictures whose
// rows are whole multiples of the alignment are scaled straight into place.
// Thread: one owner thread at a time.
#pragma once

#include <cstdint>

#include "platform/av/FfmpegHandles.h"

namespace tramino {

using namespace platform::av;  // the FFmpeg handles

class PaddedPicture {
 public:
  PaddedPicture() = default;
  ~PaddedPicture();
  PaddedPicture(const PaddedPicture&) = delete;
  PaddedPicture& operator=(const PaddedPicture&) = delete;

  // Row alignment (and trailing room) the scaler's output gets.
  static constexpr int kAlign = 64;

  // Scales the source slice into the planes of dst (format, width x height); dst may have
  // negative strides (bottom-up) and exchanged planes. False when the scratch picture cannot
  // be allocated.
  bool Scale(SwsContext* scaler, const std::uint8_t* const srcData[4], const int srcStride[4], int srcHeight,
             AVPixelFormat format, int width, int height, std::uint8_t* const dstData[4], const int dstStride[4]);

  void Free();

 private:
  bool Reserve(AVPixelFormat format, int width, int height);

  std::uint8_t* m_data[4] = {};  // m_data[0] owns the buffer (av_image_alloc)
  int m_stride[4] = {};
  AVPixelFormat m_format = AV_PIX_FMT_NONE;
  int m_width = 0;
  int m_height = 0;
};

}  // namespace tramino
