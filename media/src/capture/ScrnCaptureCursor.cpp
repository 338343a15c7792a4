#include "media/src/capture/ScrnCaptureCursor.h"

#include <algorithm>
#include <cstring>

#include "media/src/PixelFormat.h"

namespace tramino {
namespace {

struct Rgb {
  int r, g, b;
};

Rgb ReadPixel(const std::uint8_t* p, int format) {
  if (format == kPixRgb555) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return {((v >> 10) & 0x1F) * 255 / 31, ((v >> 5) & 0x1F) * 255 / 31, (v & 0x1F) * 255 / 31};
  }
  return {p[2], p[1], p[0]};
}

void WritePixel(std::uint8_t* p, int format, Rgb c) {
  if (format == kPixRgb555) {
    const auto v = static_cast<std::uint16_t>((c.r * 31 / 255) << 10 | (c.g * 31 / 255) << 5 | (c.b * 31 / 255));
    std::memcpy(p, &v, 2);
    return;
  }
  p[0] = static_cast<std::uint8_t>(c.b);
  p[1] = static_cast<std::uint8_t>(c.g);
  p[2] = static_cast<std::uint8_t>(c.r);
}

int BytesPerPixel(int format) { return format == kPixBgra ? 4 : format == kPixRgb24 ? 3 : 2; }

}  // namespace

COLORREF HaloColour(const OutVParam& params, bool leftDown, bool rightDown) {
  if (rightDown) return params.haloColorRight;
  if (leftDown) return params.haloColorLeft;
  return params.haloColor;
}

void DrawCursor(const PictureView& picture, const platform::av::ScreenGrabber::Cursor& cursor,
                const CursorPlacement& placement) {
  if (!cursor.visible) return;
  const int left = std::max(placement.clipLeft, 0), top = std::max(placement.clipTop, 0);
  const int right = std::min(placement.clipRight, picture.width);
  const int bottom = std::min(placement.clipBottom, picture.height);
  const int bytes = BytesPerPixel(picture.format);
  auto at = [&](int x, int y) { return picture.top + y * picture.stride + static_cast<std::ptrdiff_t>(x) * bytes; };

  // The disc is centred on the hot spot, where the click happens.
  if (placement.halo != kNoHalo) {
    const Rgb halo{static_cast<int>(placement.halo & 0xFF), static_cast<int>((placement.halo >> 8) & 0xFF),
                   static_cast<int>((placement.halo >> 16) & 0xFF)};
    for (int y = std::max(top, placement.hotY - kHaloRadius); y < std::min(bottom, placement.hotY + kHaloRadius); ++y) {
      for (int x = std::max(left, placement.hotX - kHaloRadius); x < std::min(right, placement.hotX + kHaloRadius);
           ++x) {
        const double dx = x + 0.5 - placement.hotX, dy = y + 0.5 - placement.hotY;
        if (dx * dx + dy * dy > kHaloRadius * kHaloRadius) continue;
        const Rgb under = ReadPixel(at(x, y), picture.format);
        WritePixel(at(x, y), picture.format,
                   {(halo.r * kHaloAlpha + under.r * (255 - kHaloAlpha)) / 255,
                    (halo.g * kHaloAlpha + under.g * (255 - kHaloAlpha)) / 255,
                    (halo.b * kHaloAlpha + under.b * (255 - kHaloAlpha)) / 255});
      }
    }
  }

  // The image has premultiplied alpha.
  const int originX = placement.hotX - cursor.hotX, originY = placement.hotY - cursor.hotY;
  for (int cy = 0; cy < cursor.height; ++cy) {
    const int y = originY + cy;
    if (y < top || y >= bottom) continue;
    for (int cx = 0; cx < cursor.width; ++cx) {
      const int x = originX + cx;
      if (x < left || x >= right) continue;
      const std::uint32_t argb = cursor.argb[static_cast<std::size_t>(cy) * cursor.width + cx];
      const int alpha = static_cast<int>(argb >> 24);
      if (alpha == 0) continue;
      const Rgb under = ReadPixel(at(x, y), picture.format);
      const Rgb over{static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                     static_cast<int>(argb & 0xFF)};
      WritePixel(at(x, y), picture.format,
                 {std::min(255, over.r + under.r * (255 - alpha) / 255), std::min(255, over.g + under.g * (255 - alpha) / 255),
                  std::min(255, over.b + under.b * (255 - alpha) / 255)});
    }
  }
}

}  // namespace tramino
