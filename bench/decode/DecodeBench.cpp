// bench_decode [seconds]: makes a 1920x1080 H.264 file of that many seconds (20 by default)
// with the ffmpeg program, then decodes it to the last picture as fast as it goes, three times
// each: through a clip and the engine's file decoder (direct delivery, the path of an export),
// and with `ffmpeg -i file -f null -`. Both decode with FFmpeg's automatic thread count.
// Prints pictures per second for both, their ratio and the engine's peak memory.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "media/Tramino.h"
#include "media/src/Clip.h"
#include "media/src/decode/Decoder.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Counter {
  std::atomic<int> pictures{0};
  std::atomic<bool> ended{false};
  std::atomic<int> result{0};

  static int OnFrame(FrameInfo* info, std::uint8_t**, std::int32_t*, void* user, std::uint8_t) {
    if (info->format != TRAMINO_FORMAT_SOUND) ++static_cast<Counter*>(user)->pictures;
    return TRAMINO_OK;
  }
  static void OnEnd(int result, void* user) {
    auto* self = static_cast<Counter*>(user);
    self->result = result;
    self->ended = true;
  }
};

std::string Quoted(const fs::path& path) {
  std::string quoted = "'";
  quoted += path.string();
  quoted += '\'';
  return quoted;
}

int Run(const std::string& command) {
  const int status = std::system(command.c_str());
  return status == 0 ? 0 : 1;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// One decode of the whole file through the engine; the pictures seen and the seconds taken.
bool DecodeWithEngine(const fs::path& file, int* pictures, double* seconds) {
  tramino::CClip clip;
  if (clip.Open(file.c_str(), true, nullptr) != TRAMINO_OK) return false;
  clip.SetEnableAudio(false);
  Counter counter;
  tramino::IDecoder* decoder = clip.Decoder();
  decoder->SetEnableAudio(false);
  decoder->SetFrameCallback(&Counter::OnFrame, &counter);
  decoder->SetEndCallback(&Counter::OnEnd, &counter);
  const Clock::time_point start = Clock::now();
  if (clip.StartAt(0, tramino::IDecoder::Mode::Direct) != TRAMINO_OK) return false;
  while (!counter.ended) std::this_thread::sleep_for(std::chrono::microseconds(200));
  *seconds = Seconds(Clock::now() - start);
  decoder->StopDecoder(0);
  *pictures = counter.pictures;
  return counter.result == TRAMINO_OK;
}

bool DecodeWithFfmpeg(const fs::path& file, double* seconds) {
  const Clock::time_point start = Clock::now();
  const int result = Run("ffmpeg -hide_banner -nostdin -v error -i " + Quoted(file) + " -f null -");
  *seconds = Seconds(Clock::now() - start);
  return result == 0;
}

long PeakMemoryKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  std::random_device random;
  const fs::path folder = fs::temp_directory_path() / ("velmar-bench-decode-" + std::to_string(random()));
  fs::create_directories(folder);
  const fs::path file = folder / "testsrc2-1080p.mp4";
  if (file.string().find('\'') != std::string::npos) return 1;

  std::printf("making %d s of 1920x1080 H.264...\n", seconds);
  if (Run("ffmpeg -hide_banner -nostdin -v error -f lavfi -i testsrc2=size=1920x1080:rate=25 -t " +
          std::to_string(seconds) + " -c:v libx264 -preset veryfast -pix_fmt yuv420p -y " + Quoted(file)) != 0) {
    std::fprintf(stderr, "ffmpeg could not make the test file\n");
    return 1;
  }
  const int expected = seconds * 25;

  double bestEngine = 1e9;
  double bestFfmpeg = 1e9;
  int pictures = 0;
  for (int round = 0; round < 3; ++round) {
    double engineSeconds = 0;
    double ffmpegSeconds = 0;
    if (!DecodeWithEngine(file, &pictures, &engineSeconds) || !DecodeWithFfmpeg(file, &ffmpegSeconds)) {
      std::fprintf(stderr, "decoding failed\n");
      return 1;
    }
    bestEngine = std::min(bestEngine, engineSeconds);
    bestFfmpeg = std::min(bestFfmpeg, ffmpegSeconds);
  }
  const double engineFps = pictures / bestEngine;
  const double ffmpegFps = expected / bestFfmpeg;
  std::printf("pictures decoded by the engine: %d of %d\n", pictures, expected);
  std::printf("engine (clip + file decoder): %8.1f pictures/s\n", engineFps);
  std::printf("ffmpeg -f null:               %8.1f pictures/s\n", ffmpegFps);
  std::printf("ratio engine / ffmpeg:        %8.2f (target >= 0.90)\n", engineFps / ffmpegFps);
  std::printf("engine peak memory:           %8.1f MB (target < 200)\n", PeakMemoryKb() / 1024.0);
  std::error_code ec;
  fs::remove_all(folder, ec);
  return pictures == expected ? 0 : 1;
}
