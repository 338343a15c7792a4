#include "media/src/PictureTurn.h"

#include <cstddef>

namespace tramino {
namespace {

void TurnPlane(const std::uint8_t* src, int w, int h, int degrees, std::uint8_t* dst) {
  const std::ptrdiff_t W = w;
  const std::ptrdiff_t H = h;
  switch (degrees) {
    case 90:  // (x, y) -> (h - 1 - y, x), rows of h
      for (std::ptrdiff_t y = 0; y < H; ++y) {
        const std::uint8_t* row = src + y * W;
        std::uint8_t* column = dst + (H - 1 - y);
        for (std::ptrdiff_t x = 0; x < W; ++x) column[x * H] = row[x];
      }
      break;
    case 180:  // (x, y) -> (w - 1 - x, h - 1 - y)
      for (std::ptrdiff_t y = 0; y < H; ++y) {
        const std::uint8_t* row = src + y * W;
        std::uint8_t* out = dst + (H - 1 - y) * W + (W - 1);
        for (std::ptrdiff_t x = 0; x < W; ++x) out[-x] = row[x];
      }
      break;
    case 270:  // (x, y) -> (y, w - 1 - x), rows of h
      for (std::ptrdiff_t y = 0; y < H; ++y) {
        const std::uint8_t* row = src + y * W;
        std::uint8_t* column = dst + (W - 1) * H + y;
        for (std::ptrdiff_t x = 0; x < W; ++x) column[-x * H] = row[x];
      }
      break;
    default:
      break;
  }
}

}  // namespace

void TurnPicture420(const std::uint8_t* src, int width, int height, int degrees, std::uint8_t* dst) {
  const std::size_t luma = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  const std::size_t chroma = luma / 4;
  TurnPlane(src, width, height, degrees, dst);
  for (int plane = 0; plane < 2; ++plane) {
    TurnPlane(src + luma + plane * chroma, width / 2, height / 2, degrees, dst + luma + plane * chroma);
  }
}

}  // namespace tramino
