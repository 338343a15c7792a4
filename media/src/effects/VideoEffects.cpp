// The inner loops are written for the compiler to vectorise; -O2 alone leaves most of them scalar.
#pragma GCC optimize("O3")
#include "media/src/effects/VideoEffects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>

#include "media/src/PixelFormat.h"
#include "media/src/effects/BandWorkers.h"
#include "platform/base/WinTypes.h"

namespace tramino {
namespace {

using Lut = std::array<std::uint8_t, 256>;

std::uint8_t ClampByte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// Bytes per pixel of a packed format, 0 for planar YUV 4:2:0 (and anything unknown).
int PackedBytes(int format) {
  switch (format) {
    case kPixRgb24: return 3;
    case kPixBgra: return 4;
    default: return 0;
  }
}

struct Plane {
  std::uint8_t* data;
  int width;  // bytes per row
  int height;
};

// The planes of a frame as rows of bytes: three for planar YUV 4:2:0, one for packed.
int FramePlanes(int format, std::uint8_t* frame, int w, int h, Plane planes[3]) {
  if (const int bpp = PackedBytes(format)) {
    planes[0] = {frame, w * bpp, h};
    return 1;
  }
  const std::size_t luma = static_cast<std::size_t>(w) * h;
  const std::size_t chroma = static_cast<std::size_t>(w / 2) * (h / 2);
  planes[0] = {frame, w, h};
  planes[1] = {frame + luma, w / 2, h / 2};
  planes[2] = {frame + luma + chroma, w / 2, h / 2};
  return 3;
}

void ApplyLut(std::uint8_t* data, std::size_t count, const Lut& lut) {
  for (std::size_t i = 0; i < count; ++i) data[i] = lut[data[i]];
}

// Colour bytes of a packed picture (alpha left alone).
void ApplyLutPacked(std::uint8_t* data, std::size_t pixels, int bpp, const Lut& lut) {
  if (bpp == 3) {
    ApplyLut(data, pixels * 3, lut);
    return;
  }
  for (std::size_t i = 0; i < pixels; ++i) {
    std::uint8_t* p = data + i * 4;
    p[0] = lut[p[0]];
    p[1] = lut[p[1]];
    p[2] = lut[p[2]];
  }
}

Lut LightnessLut(int value) {
  Lut lut;
  for (int y = 0; y < 256; ++y) lut[y] = ClampByte(y + value);
  return lut;
}

// y' = trunc(k (y - centre) + centre), k = (value + 100) / 100, in single precision.
Lut ScaleLut(int value, int centre) {
  const float k = static_cast<float>(value + 100) / 100.0f;
  Lut lut;
  for (int y = 0; y < 256; ++y) {
    const float scaled = k * static_cast<float>(y - centre) + static_cast<float>(centre);
    lut[y] = ClampByte(static_cast<int>(std::trunc(std::clamp(scaled, -1024.0f, 1024.0f))));
  }
  return lut;
}

void SaturatePacked(std::uint8_t* data, std::size_t pixels, int bpp, int value) {
  const float k = static_cast<float>(value + 100) / 100.0f;
  for (std::size_t i = 0; i < pixels; ++i) {
    std::uint8_t* p = data + i * static_cast<std::size_t>(bpp);
    // The pixel's own grey (BT.601 weights), which saturation moves the colours away from.
    const int grey = (29 * p[0] + 150 * p[1] + 77 * p[2] + 128) >> 8;
    for (int c = 0; c < 3; ++c) {
      const float moved = k * static_cast<float>(p[c] - grey) + static_cast<float>(grey);
      p[c] = ClampByte(static_cast<int>(std::trunc(std::clamp(moved, -1024.0f, 1024.0f))));
    }
  }
}

// Turns one plane of pw x ph bytes clockwise by one or three quarter turns, in tiles so that
// both sides stay in the cache.
void TurnPlane(const std::uint8_t* src, std::uint8_t* dst, int pw, int ph, bool clockwise) {
  constexpr int kTile = 64;
  for (int ty = 0; ty < ph; ty += kTile) {
    const int yEnd = std::min(ph, ty + kTile);
    for (int tx = 0; tx < pw; tx += kTile) {
      const int xEnd = std::min(pw, tx + kTile);
      for (int x = tx; x < xEnd; ++x) {
        // Output row i is source column x (clockwise: read bottom-up), or source column
        // pw-1-k (counter-clockwise: read top-down).
        std::uint8_t* out = clockwise ? dst + static_cast<std::size_t>(x) * ph
                                      : dst + static_cast<std::size_t>(pw - 1 - x) * ph;
        for (int y = ty; y < yEnd; ++y) {
          const int column = clockwise ? ph - 1 - y : y;
          out[column] = src[static_cast<std::size_t>(y) * pw + x];
        }
      }
    }
  }
}

std::int32_t Fixed(double v) { return static_cast<std::int32_t>(std::trunc(v * 65536.0)); }

}  // namespace

void MirrorHorizontal(int format, std::uint8_t* frame, int w, int h) {
  if (!frame || w <= 0 || h <= 0) return;
  Plane planes[3];
  const int bpp = std::max(1, PackedBytes(format));
  const int count = FramePlanes(format, frame, w, h, planes);
  for (int i = 0; i < count; ++i) {
    const Plane& plane = planes[i];
    const int pixels = plane.width / bpp;
    for (int r = 0; r < plane.height; ++r) {
      std::uint8_t* row = plane.data + static_cast<std::size_t>(r) * plane.width;
      if (bpp == 1) {
        std::reverse(row, row + pixels);
        continue;
      }
      for (int a = 0, b = pixels - 1; a < b; ++a, --b) {
        std::swap_ranges(row + a * bpp, row + (a + 1) * bpp, row + b * bpp);
      }
    }
  }
}

void MirrorVertical(int format, std::vector<std::uint8_t>& scratch, std::uint8_t* frame, int w, int h) {
  if (!frame || w <= 0 || h <= 0) return;
  Plane planes[3];
  const int count = FramePlanes(format, frame, w, h, planes);
  try {
    if (scratch.size() < static_cast<std::size_t>(planes[0].width)) scratch.resize(static_cast<std::size_t>(planes[0].width));
  } catch (const std::bad_alloc&) {
    return;
  }
  for (int i = 0; i < count; ++i) {
    const Plane& plane = planes[i];
    const std::size_t rowBytes = static_cast<std::size_t>(plane.width);
    for (int a = 0, b = plane.height - 1; a < b; ++a, --b) {
      std::uint8_t* top = plane.data + a * rowBytes;
      std::uint8_t* bottom = plane.data + b * rowBytes;
      std::memcpy(scratch.data(), top, rowBytes);
      std::memcpy(top, bottom, rowBytes);
      std::memcpy(bottom, scratch.data(), rowBytes);
    }
  }
}

bool RotateQuarterTurns(int format, const std::uint8_t* src, std::uint8_t* dst, int w, int h, int quarterTurns) {
  if (!src || !dst || w <= 0 || h <= 0 || format != kPixYuv420) return false;
  if (quarterTurns < 1 || quarterTurns > 3) return false;
  const std::size_t luma = static_cast<std::size_t>(w) * h;
  const std::size_t chroma = static_cast<std::size_t>(w / 2) * (h / 2);
  const std::size_t offsets[3] = {0, luma, luma + chroma};
  const int widths[3] = {w, w / 2, w / 2};
  const int heights[3] = {h, h / 2, h / 2};
  for (int i = 0; i < 3; ++i) {
    const std::uint8_t* s = src + offsets[i];
    std::uint8_t* d = dst + offsets[i];
    const std::size_t bytes = static_cast<std::size_t>(widths[i]) * heights[i];
    if (quarterTurns == 2) {
      std::reverse_copy(s, s + bytes, d);
    } else {
      TurnPlane(s, d, widths[i], heights[i], quarterTurns == 1);
    }
  }
  return true;
}

void AdjustLightness(std::uint8_t* luma, int w, int h, int value) {
  if (!luma || w <= 0 || h <= 0 || value == 0) return;
  ApplyLut(luma, static_cast<std::size_t>(w) * h, LightnessLut(value));
}

void AdjustContrast(std::uint8_t* luma, int w, int h, int value) {
  if (!luma || w <= 0 || h <= 0 || value == 0) return;
  ApplyLut(luma, static_cast<std::size_t>(w) * h, ScaleLut(value, 127));
}

void AdjustSaturation(std::uint8_t* chroma, int w, int h, int value) {
  if (!chroma || w <= 0 || h <= 0 || value == 0) return;
  ApplyLut(chroma, 2 * static_cast<std::size_t>(w / 2) * (h / 2), ScaleLut(value, 128));
}

void AdjustPicture(int format, std::uint8_t* picture, int w, int h, int lightness, int contrast, int saturation) {
  if (!picture || w <= 0 || h <= 0) return;
  const int bpp = PackedBytes(format);
  if (bpp == 0) {
    const std::size_t luma = static_cast<std::size_t>(w) * h;
    AdjustLightness(picture, w, h, lightness);
    AdjustContrast(picture, w, h, contrast);
    AdjustSaturation(picture + luma, w, h, saturation);
    return;
  }
  const std::size_t pixels = static_cast<std::size_t>(w) * h;
  if (lightness != 0) ApplyLutPacked(picture, pixels, bpp, LightnessLut(lightness));
  if (contrast != 0) ApplyLutPacked(picture, pixels, bpp, ScaleLut(contrast, 127));
  if (saturation != 0) SaturatePacked(picture, pixels, bpp, saturation);
}

namespace {

// The compiler turns the loop into vector operations; the float arithmetic stays the same
// (no fused multiply-adds in either instruction set), and so do the bytes.
void SepiaPixels(std::uint8_t* bgr, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i) {
    std::uint8_t* p = bgr + i * 3;
    const float b = p[0], g = p[1], r = p[2];
    const float nr = 0.393f * r + 0.769f * g + 0.189f * b;
    const float ng = 0.349f * r + 0.686f * g + 0.168f * b;
    const float nb = 0.272f * r + 0.534f * g + 0.131f * b;
    p[2] = static_cast<std::uint8_t>(std::min(nr, 255.0f));
    p[1] = static_cast<std::uint8_t>(std::min(ng, 255.0f));
    p[0] = static_cast<std::uint8_t>(std::min(nb, 255.0f));
  }
}

__attribute__((target("avx2"), flatten)) void SepiaPixelsAvx2(std::uint8_t* bgr, std::size_t pixels) {
  SepiaPixels(bgr, pixels);
}

}  // namespace

void ApplySepia(std::uint8_t* bgr, int w, int h) { ApplySepia(bgr, w, h, 0); }

void ApplySepia(std::uint8_t* bgr, int w, int h, int threads) {
  if (!bgr || w <= 0 || h <= 0) return;
  static const bool avx2 = __builtin_cpu_supports("avx2");
  // Short bands: a helper that the system stops halfway through one holds the frame up by
  // that band's work only.
  constexpr int kBandRows = 32;
  const std::size_t rowBytes = static_cast<std::size_t>(w) * 3;
  CBandWorkers::Engine().Run((h + kBandRows - 1) / kBandRows, [&](int band) {
    const int r0 = band * kBandRows;
    const std::size_t pixels = static_cast<std::size_t>(std::min(h - r0, kBandRows)) * w;
    std::uint8_t* rows = bgr + static_cast<std::size_t>(r0) * rowBytes;
    if (avx2) SepiaPixelsAvx2(rows, pixels);
    else SepiaPixels(rows, pixels);
  }, threads);
}

void CRotator::SetAngle(double sinAngle, double cosAngle, COLORREF background) {
  m_sin = sinAngle;
  m_cos = cosAngle;
  m_background = background;
  m_srcWidth = m_srcHeight = 0;
}

void CRotator::BuildSpans(std::vector<Span>& spans, int w, int h, int outW, int outH, double s, double c) {
  spans.clear();
  const int cx = w >> 1;
  const int cy = h >> 1;
  const int mx = ((outW - w) >> 1) + cx;
  const int my = ((outH - h) >> 1) + cy;
  const std::int64_t x0 = Fixed(s * my - c * mx + cx);
  const std::int64_t y0 = Fixed(cy - (mx * s + c * my));
  const std::int64_t stepX = Fixed(c);
  const std::int64_t stepY = Fixed(s);
  const std::int64_t rowX = Fixed(-s);
  const std::int64_t rowY = Fixed(c);
  auto covered = [&](std::int64_t sx, std::int64_t sy) {
    return sx >= 0 && (sx >> 16) < w && sy >= 0 && (sy >> 16) < h;
  };
  for (int y = 0; y < outH; ++y) {
    const std::int64_t rx = x0 + y * rowX;
    const std::int64_t ry = y0 + y * rowY;
    int first = -1;
    int last = -1;
    for (int x = 0; x < outW; ++x) {
      if (covered(rx + x * stepX, ry + x * stepY)) {
        if (first < 0) first = x;
        last = x;
      }
    }
    if (first < 0) continue;
    spans.push_back(Span{y * outW + first, last - first + 1, static_cast<std::int32_t>(rx + first * stepX),
                         static_cast<std::int32_t>(ry + first * stepY)});
  }
}

void CRotator::Build(int w, int h) {
  const int outW = (w + 15) / 16 * 16;
  const int outH = (h + 15) / 16 * 16;
  const std::size_t luma = static_cast<std::size_t>(outW) * outH;
  const std::size_t chroma = static_cast<std::size_t>(outW / 2) * (outH / 2);
  m_output.assign(luma + 2 * chroma, 0);
  const double r = GetRValue(m_background);
  const double g = GetGValue(m_background);
  const double b = GetBValue(m_background);
  const auto y = static_cast<std::uint8_t>(0.257 * r + 0.504 * g + 0.098 * b + 16);
  const auto u = static_cast<std::uint8_t>(0.439 * b - 0.291 * g - 0.148 * r + 128);
  const auto v = static_cast<std::uint8_t>(0.439 * r - 0.368 * g - 0.071 * b + 128);
  // The engine's frames carry their chroma planes V first, U second.
  std::fill(m_output.begin(), m_output.begin() + static_cast<std::ptrdiff_t>(luma), y);
  std::fill(m_output.begin() + static_cast<std::ptrdiff_t>(luma), m_output.begin() + static_cast<std::ptrdiff_t>(luma + chroma), v);
  std::fill(m_output.begin() + static_cast<std::ptrdiff_t>(luma + chroma), m_output.end(), u);
  m_stepX = Fixed(m_cos);
  m_stepY = Fixed(m_sin);
  BuildSpans(m_lumaSpans, w, h, outW, outH, m_sin, m_cos);
  BuildSpans(m_chromaSpans, w >> 1, h >> 1, outW >> 1, outH >> 1, m_sin, m_cos);
  m_srcWidth = w;
  m_srcHeight = h;
  m_outWidth = outW;
  m_outHeight = outH;
}

bool CRotator::Rotate(const std::uint8_t* frame, int w, int h) {
  if (!IsActive() || !frame || w <= 0 || h <= 0) return false;
  if (w != m_srcWidth || h != m_srcHeight) {
    try {
      Build(w, h);
    } catch (const std::bad_alloc&) {
      m_srcWidth = m_srcHeight = 0;
      return false;
    }
  }
  const int cw = w >> 1;
  const std::size_t srcLuma = static_cast<std::size_t>(w) * h;
  const std::size_t srcChroma = static_cast<std::size_t>(cw) * (h >> 1);
  const std::size_t outLuma = static_cast<std::size_t>(m_outWidth) * m_outHeight;
  const std::size_t outChroma = static_cast<std::size_t>(m_outWidth >> 1) * (m_outHeight >> 1);
  std::uint8_t* out = m_output.data();
  for (const Span& span : m_lumaSpans) {
    std::int32_t sx = span.sx;
    std::int32_t sy = span.sy;
    std::uint8_t* o = out + span.offset;
    for (int i = 0; i < span.count; ++i, sx += m_stepX, sy += m_stepY) {
      o[i] = frame[static_cast<std::size_t>(sy >> 16) * w + static_cast<std::size_t>(sx >> 16)];
    }
  }
  const std::uint8_t* c1 = frame + srcLuma;
  const std::uint8_t* c2 = c1 + srcChroma;
  std::uint8_t* o1 = out + outLuma;
  std::uint8_t* o2 = o1 + outChroma;
  for (const Span& span : m_chromaSpans) {
    std::int32_t sx = span.sx;
    std::int32_t sy = span.sy;
    for (int i = 0; i < span.count; ++i, sx += m_stepX, sy += m_stepY) {
      const std::size_t from = static_cast<std::size_t>(sy >> 16) * cw + static_cast<std::size_t>(sx >> 16);
      o1[span.offset + i] = c1[from];
      o2[span.offset + i] = c2[from];
    }
  }
  return true;
}

}  // namespace tramino
