// The interface's picture and sample format codes and their FFmpeg counterparts. The codes
// are fixed by the interface; FFmpeg's enumerations move between versions and never cross it.
#pragma once

#include <cstdint>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libavutil/samplefmt.h>
}

namespace tramino {

constexpr int kPixYuv420 = 0;   // planar, chroma V before U when it leaves a decoder
constexpr int kPixRgb24 = 2;    // blue, green, red bytes; bottom row first
constexpr int kPixBgra = 30;    // blue, green, red, alpha bytes; bottom row first
constexpr int kPixRgb555 = 46;  // 16-bit little-endian 5-5-5; bottom row first
constexpr int kFormatSound = 337;

// AV_PIX_FMT_NONE for a code the interface does not define.
AVPixelFormat ToAvPixelFormat(int code);
// -1 for a format without an interface code.
int FromAvPixelFormat(AVPixelFormat format);
// Packed formats the interface stores bottom row first.
bool IsPackedRgbCode(int code);
// Bytes of one picture: RGB24 w*h*3, RGB555 w*h*2, BGRA w*h*4, anything else w*h*3/2.
std::int64_t PictureBytes(int code, int width, int height);

// Interface sample formats 0..9 are FFmpeg's U8..DBLP, whose values have never moved.
AVSampleFormat ToAvSampleFormat(int code);
int FromAvSampleFormat(AVSampleFormat format);

}  // namespace tramino
