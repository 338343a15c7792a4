// Turning a planar YUV 4:2:0 picture (planes one after another, no padding) by quarter turns,
// for files whose pictures are stored on their side. Any thread.
#pragma once

#include <cstdint>

namespace tramino {

// Writes src (width x height, both even) turned clockwise by degrees (90, 180 or 270) into
// dst, which is height x width for 90 and 270. The two chroma planes keep their order.
void TurnPicture420(const std::uint8_t* src, int width, int height, int degrees, std::uint8_t* dst);

}  // namespace tramino
