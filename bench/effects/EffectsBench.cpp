// bench_effects [frames]: every picture operation of the player on a 1920x1080 frame (planar
// YUV for the mirrors, turns, free rotation and adjustments; 24-bit for sepia, smoothing and
// glow), best of three runs of that many frames (10 by default), beside a plain copy of the
// same frame as the floor. Prints ms per frame, the ratio to the copy and the 8 ms target.
// The 24-bit frame is a smooth ramp. Then the whole-frame effects (sepia, smoothing, glow) on
// one thread beside the engine's worker threads, against the 33 ms of a live 30 fps camera; the
// smoothing, whose speed depends on the picture, also on busy frames: a scene of flat areas
// with sharp edges and a little noise, and pure noise (its worst case). Each smoothing frame
// starts with a copy of its picture (about 0.2 ms, the copy row of the first table).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "media/src/PixelFormat.h"
#include "media/src/effects/BandWorkers.h"
#include "media/src/effects/SmoothingEffect.h"
#include "media/src/effects/VideoEffects.h"

using namespace tramino;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kW = 1920;
constexpr int kH = 1080;

struct Timing {
  double ms = 1e9;   // per frame, by the clock on the wall
  double cpu = 0.0;  // processor time per frame of all the program's threads in that round
};

Timing Best(int frames, const std::function<void()>& body) {
  Timing best;
  for (int round = 0; round < 3; ++round) {
    const std::clock_t cpuStart = std::clock();
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < frames; ++i) body();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / frames;
    if (ms < best.ms) best = {ms, 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC / frames};
  }
  return best;
}

double BestMs(int frames, const std::function<void()>& body) { return Best(frames, body).ms; }

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  std::mt19937 random(1);
  std::vector<std::uint8_t> yuv(static_cast<std::size_t>(kW) * kH * 3 / 2);
  std::vector<std::uint8_t> bgr(static_cast<std::size_t>(kW) * kH * 3);
  for (auto& b : yuv) b = static_cast<std::uint8_t>(random());
  for (std::size_t i = 0; i < bgr.size(); ++i) bgr[i] = static_cast<std::uint8_t>((i / 3 % kW) * 255 / kW);
  std::vector<std::uint8_t> out(yuv.size());
  std::vector<std::uint8_t> scratch;
  std::vector<std::uint8_t> work = bgr;
  // Areas of three levels per channel in 97 x 61 blocks, with noise of +-3 and a gentle ramp.
  std::vector<std::uint8_t> scene(bgr.size());
  for (std::size_t i = 0; i < scene.size(); ++i) {
    const int x = static_cast<int>(i / 3 % kW), y = static_cast<int>(i / 3 / kW);
    scene[i] = static_cast<std::uint8_t>(((x / 97 + y / 61 + static_cast<int>(i % 3)) % 3) * 80 + 30 + random() % 7 + x * y / 500 % 20);
  }
  std::vector<std::uint8_t> noise(bgr.size());
  for (auto& b : noise) b = static_cast<std::uint8_t>(random());
  CRotator rotator;
  rotator.SetAngle(std::sin(0.5), std::cos(0.5), 0);

  const double copyYuv = BestMs(frames, [&] { std::memcpy(out.data(), yuv.data(), yuv.size()); });
  const double copyBgr = BestMs(frames, [&] { std::memcpy(work.data(), bgr.data(), bgr.size()); });
  struct Row {
    const char* name;
    bool rgb;
    std::function<void()> run;
  };
  auto smoothOnce = [&](const std::vector<std::uint8_t>& picture, SmoothingWay way = {}) {
    return [&, way] {
      // The filter's speed depends on the picture, so every frame starts from the same one.
      std::memcpy(work.data(), picture.data(), picture.size());
      ApplySmoothing(work.data(), kW, kH, way);
    };
  };
  const Row rows[] = {
      {"mirror horizontal", false, [&] { MirrorHorizontal(kPixYuv420, yuv.data(), kW, kH); }},
      {"mirror vertical", false, [&] { MirrorVertical(kPixYuv420, scratch, yuv.data(), kW, kH); }},
      {"quarter turn", false, [&] { RotateQuarterTurns(kPixYuv420, yuv.data(), out.data(), kW, kH, 1); }},
      {"half turn", false, [&] { RotateQuarterTurns(kPixYuv420, yuv.data(), out.data(), kW, kH, 2); }},
      {"free rotation", false, [&] { rotator.Rotate(yuv.data(), kW, kH); }},
      {"lightness", false, [&] { AdjustLightness(yuv.data(), kW, kH, 10); }},
      {"contrast", false, [&] { AdjustContrast(yuv.data(), kW, kH, 10); }},
      {"saturation", false, [&] { AdjustSaturation(yuv.data() + kW * kH, kW, kH, 10); }},
      {"sepia", true, [&] { ApplySepia(work.data(), kW, kH); }},
      {"smoothing", true, smoothOnce(bgr)},
      {"glow", true, [&] { ApplyGlow(work.data(), kW, kH); }},
  };
  std::printf("1920x1080, best of 3 x %d frames; reference: a plain copy of the frame\n", frames);
  std::printf("copy YUV %.2f ms, copy 24-bit %.2f ms\n", copyYuv, copyBgr);
  std::printf("%-18s %10s %10s %8s\n", "operation", "ms/frame", "x copy", "< 8 ms");
  bool all = true;
  for (const Row& row : rows) {
    const double ms = BestMs(frames, row.run);
    const bool ok = ms < 8.0;
    all = all && ok;
    std::printf("%-18s %10.2f %10.1f %8s\n", row.name, ms, ms / (row.rgb ? copyBgr : copyYuv), ok ? "yes" : "NO");
  }

  // The figures mean little without the load that other programs put on the processors.
  std::string load;
  std::getline(std::ifstream("/proc/loadavg"), load);
  const int threads = CBandWorkers::Engine().Threads();
  std::printf("\nwhole-frame effects on 1 thread and on the engine's %d threads (%s AVX2), against the 33 ms\n"
              "of a live 30 fps camera; load average %s\n",
              threads, SmoothingHasAvx2() ? "with" : "without", load.c_str());
  // On a loaded machine the pool's threads wait for processors: its processor time per frame
  // (all threads) tells the work apart from the waiting.
  std::printf("%-10s %-7s %10s %10s %9s %9s %8s %9s\n", "effect", "picture", "1 thread", "pool", "speed-up", "pool/33ms",
              "<= 33 ms", "pool cpu");
  const struct {
    const char* effect;
    const char* picture;
    std::function<void(int)> run;  // on that many threads, 0: the whole pool
  } effects[] = {
      {"sepia", "ramp", [&](int n) { ApplySepia(work.data(), kW, kH, n); }},
      {"smoothing", "ramp", [&](int n) { smoothOnce(bgr, SmoothingWay{n, 0, SmoothingWay::Isa::Best})(); }},
      {"smoothing", "scene", [&](int n) { smoothOnce(scene, SmoothingWay{n, 0, SmoothingWay::Isa::Best})(); }},
      {"smoothing", "noise", [&](int n) { smoothOnce(noise, SmoothingWay{n, 0, SmoothingWay::Isa::Best})(); }},
      {"glow", "ramp", [&](int n) { ApplyGlow(work.data(), kW, kH, n); }},
  };
  const int busyFrames = std::max(1, frames / 2);
  for (const auto& e : effects) {
    const double one = BestMs(busyFrames, [&] { e.run(1); });
    const Timing pool = Best(busyFrames, [&] { e.run(0); });
    const double many = pool.ms;
    const bool ok = many <= 33.0;
    all = all && ok;
    std::printf("%-10s %-7s %10.2f %10.2f %9.1f %9.2f %8s %9.2f\n", e.effect, e.picture, one, many, one / many, many / 33.0,
                ok ? "yes" : "NO", pool.cpu);
  }
  return all ? 0 : 1;
}
