// Drawing on a frame the engine hands out (24-bit rows, bottom row first), or on a 32-bit one
// laid out alike, in top-down picture coordinates, for the overlays of exported frames.
#pragma once

#include <cstdint>

#include "platform/ui/gdiplus/Gdiplus.h"

struct FrameGraphics {
  FrameGraphics(uint8_t* pixels, int width, int height, Gdiplus::PixelFormat format = Gdiplus::PixelFormat24bppRGB)
      : bitmap(width, height, width * (format == Gdiplus::PixelFormat24bppRGB ? 3 : 4), format, pixels),
        graphics(&bitmap) {
    graphics.ScaleTransform(1.0f, -1.0f);
    graphics.TranslateTransform(0.0f, static_cast<Gdiplus::REAL>(-height));
  }
  FrameGraphics(const FrameGraphics&) = delete;
  FrameGraphics& operator=(const FrameGraphics&) = delete;

  Gdiplus::Bitmap bitmap;
  Gdiplus::Graphics graphics;
};

// A colour matrix that keeps colours and scales alpha.
inline Gdiplus::ColorMatrix AlphaMatrix(float alpha) {
  Gdiplus::ColorMatrix matrix{};
  for (int i = 0; i < 5; ++i) matrix.m[i][i] = 1.0f;
  matrix.m[3][3] = alpha;
  return matrix;
}
