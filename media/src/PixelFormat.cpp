#include "media/src/PixelFormat.h"

namespace tramino {

AVPixelFormat ToAvPixelFormat(int code) {
  switch (code) {
    case kPixYuv420: return AV_PIX_FMT_YUV420P;
    case kPixRgb24: return AV_PIX_FMT_BGR24;
    case kPixBgra: return AV_PIX_FMT_BGRA;
    case kPixRgb555: return AV_PIX_FMT_RGB555LE;
    default: return AV_PIX_FMT_NONE;
  }
}

int FromAvPixelFormat(AVPixelFormat format) {
  switch (format) {
    case AV_PIX_FMT_YUV420P: return kPixYuv420;
    case AV_PIX_FMT_BGR24: return kPixRgb24;
    case AV_PIX_FMT_BGRA: return kPixBgra;
    case AV_PIX_FMT_RGB555LE: return kPixRgb555;
    default: return -1;
  }
}

bool IsPackedRgbCode(int code) { return code == kPixRgb24 || code == kPixBgra || code == kPixRgb555; }

std::int64_t PictureBytes(int code, int width, int height) {
  const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
  switch (code) {
    case kPixRgb24: return pixels * 3;
    case kPixRgb555: return pixels * 2;
    case kPixBgra: return pixels * 4;
    default: return pixels * 3 / 2;
  }
}

static_assert(AV_SAMPLE_FMT_U8 == 0 && AV_SAMPLE_FMT_S16 == 1 && AV_SAMPLE_FMT_S32 == 2 && AV_SAMPLE_FMT_FLT == 3 &&
                  AV_SAMPLE_FMT_DBL == 4 && AV_SAMPLE_FMT_U8P == 5 && AV_SAMPLE_FMT_S16P == 6 &&
                  AV_SAMPLE_FMT_S32P == 7 && AV_SAMPLE_FMT_FLTP == 8 && AV_SAMPLE_FMT_DBLP == 9,
              "interface sample format codes follow FFmpeg's first ten sample formats");

AVSampleFormat ToAvSampleFormat(int code) {
  if (code < 0 || code > 9) return AV_SAMPLE_FMT_NONE;
  return static_cast<AVSampleFormat>(code);
}

int FromAvSampleFormat(AVSampleFormat format) {
  const int value = static_cast<int>(format);
  return value >= 0 && value <= 9 ? value : -1;
}

}  // namespace tramino
