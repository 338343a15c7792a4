// Pictures: one frame held in memory turned into the bytes of a JPEG or BMP file, for the
// snapshots the main program saves. Keeps no state between calls. Any thread.
#pragma once

#include <cstdint>
#include <memory>

#include "media/Tramino.h"

namespace tramino {

enum class PictureKind : int { Jpeg = 0, Bmp = 1 };

// A picture file image. The bytes are an array allocation because the interface hands them to
// the caller, who gives them back to Tramino_FreeBuf.
struct PictureBuffer {
  std::unique_ptr<std::uint8_t[]> data;
  int bytes = 0;
};

constexpr int kBmpHeaderBytes = 54;

// Dispatches on the frame's format (0 planar 4:2:0 with V before U, 2 bottom-up 24-bit) and
// kind (a PictureKind value). outWidth or outHeight below 1: the input's size. 0 success,
// 1 allocation or scaler failure or an empty result, 2 bad input, 5 encoder failure.
int CvtToPicture(const FrameInfo& info, const std::uint8_t* pixels, int bytes, int kind, int outWidth, int outHeight,
                 PictureBuffer* out);

// The building blocks (the caller has checked that the pixels cover the picture). Sizes that
// go to the JPEG encoder are rounded up to multiples of 16.
int JpegFromYuv(const std::uint8_t* yuvVU, int width, int height, int outWidth, int outHeight, PictureBuffer* out);
int JpegFromRgb(const std::uint8_t* bgrBottomUp, int width, int height, int outWidth, int outHeight,
                PictureBuffer* out);
int BmpFromYuv(const std::uint8_t* yuvVU, int width, int height, int outWidth, int outHeight, PictureBuffer* out);
// The 54-byte header followed by the pixel rows. Rows of bytes == width * height * 3 that are
// not a multiple of 4 bytes long are padded as the format requires; any other byte count is
// copied unchanged.
int BmpWrap(const std::uint8_t* pixels, int bytes, int width, int height, PictureBuffer* out);

}  // namespace tramino
