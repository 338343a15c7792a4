// Reading back what the engine wrote: the container's own view through libavformat, the
// engine's probe, and the first decoded picture through the engine's file decoder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace media_test {

struct ContainerFacts {
  bool opened = false;
  std::string format;  // the demuxer's name list, e.g. "mov,mp4,m4a,3gp,3g2,mj2"
  std::string videoCodec;
  std::string audioCodec;
  int width = 0;
  int height = 0;
  int videoPackets = 0;
  int audioPackets = 0;
  std::int64_t videoEndMs = 0;   // end of the last picture
  std::int64_t lastVideoMs = 0;  // start of the last picture
  std::int64_t audioEndMs = 0;  // end of the last sound packet
  std::int64_t audioMs = 0;     // how much sound the packets hold, all together
};
ContainerFacts ReadContainer(const std::filesystem::path& path);

struct ProbeFacts {
  int result = -1;  // the engine's open result
  int width = 0;
  int height = 0;
  int durationMs = 0;
  int framePeriodMs = 0;
  bool hasSound = false;
};
ProbeFacts EngineProbe(const std::filesystem::path& path);

// The first picture as the engine's decoder hands it out: planar 4:2:0, V before U.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> yuv;
  std::uint8_t Luma(int x, int y) const { return yuv[static_cast<std::size_t>(y) * width + x]; }
  // First chroma plane (V) and second (U) at a chroma position.
  std::uint8_t V(int cx, int cy) const { return yuv[Plane(0) + static_cast<std::size_t>(cy) * (width / 2) + cx]; }
  std::uint8_t U(int cx, int cy) const { return yuv[Plane(1) + static_cast<std::size_t>(cy) * (width / 2) + cx]; }
  std::size_t Plane(int i) const {
    const std::size_t luma = static_cast<std::size_t>(width) * height;
    return luma + static_cast<std::size_t>(i) * (luma / 4);
  }
};
Picture FirstPicture(const std::filesystem::path& path);

}  // namespace media_test
