// A monitor's pictures from a PipeWire video stream (the one the ScreenCast portal opened):
// shared-memory buffers in BGRx, BGRA, RGBx or RGBA, the newest picture kept for copying.
// Thread: one owner thread at a time; PipeWire's own thread ("pw-data-loop") fills the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/base/Result.h"

namespace platform::av {

class PipeWireScreen {
 public:
  // Takes over the remote (a file descriptor) and waits up to firstPictureMs for the first picture.
  static Result<std::unique_ptr<PipeWireScreen>> Open(int remote, std::uint32_t node, int firstPictureMs = 5000);
  ~PipeWireScreen();
  PipeWireScreen(const PipeWireScreen&) = delete;
  PipeWireScreen& operator=(const PipeWireScreen&) = delete;

  int Width() const;
  int Height() const;
  // Copies the rectangle of the newest picture into dst as blue, green, red, unused bytes, the
  // top row at dst and each next row dstStride bytes further; outside the picture is black.
  // Fails once the stream has ended.
  Result<void> Grab(int x, int y, int width, int height, std::uint8_t* dst, std::ptrdiff_t dstStride);
  // Pictures the stream delivered so far.
  std::int64_t Pictures() const;

 private:
  struct Impl;
  PipeWireScreen();
  std::unique_ptr<Impl> m_impl;
};

}  // namespace platform::av
