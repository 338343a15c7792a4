// bench_screen [seconds]: records a 1920x1080 desktop with moving content (a private Xvfb and
// bench_screen_animator) for that many seconds (20 by default) at 15 and 30 frames a second
// into MP4, once through the engine's screen recorder and once with `ffmpeg -f x11grab` with
// the same encoder settings (libx264, GOP 12, the writer's bit rate and quantiser range for
// quality 50, all threads). Prints for each the processor time per second of video, the frames
// dropped against the frame rate and the ratio of the two processor times.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "media/Tramino.h"
#include "bench/BenchProcess.h"
#include "platform/sys/ChildProcess.h"

namespace fs = std::filesystem;
namespace sys = platform::sys;
using bench::CpuSeconds;
using bench::RunForOutput;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kQuality = 50;

struct Outcome {
  double cpuSeconds = 0;
  double videoSeconds = 0;
  int frames = 0;
};

// Frames and length of the file's picture stream.
void Measure(const fs::path& file, Outcome* outcome) {
  std::istringstream facts(RunForOutput({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_packets",
                                         "-show_entries", "stream=nb_read_packets,duration", "-of",
                                         "default=noprint_wrappers=1", file.string()}));
  for (std::string line; std::getline(facts, line);) {
    if (line.rfind("duration=", 0) == 0) outcome->videoSeconds = std::atof(line.c_str() + 9);
    if (line.rfind("nb_read_packets=", 0) == 0) outcome->frames = std::atoi(line.c_str() + 16);
  }
}

bool RecordWithEngine(int fps, int seconds, const fs::path& file, Outcome* outcome) {
  void* recorder = nullptr;
  if (Tramino_GetNewInstance(TRAMINO_SCREEN_RECORDER, &recorder) != TRAMINO_OK) return false;
  OutVParam params{};
  params.w = kWidth;
  params.h = kHeight;
  params.recordAudio = 0;
  params.micDevice = -1;
  params.micVolume = -1;
  params.fps = fps;
  if (Tramino_SetOutVParam(recorder, &params, kQuality, 0) != TRAMINO_OK ||
      Tramino_SetOutMediaTypeXxFileName(recorder, TRAMINO_CONTAINER_MP4, file.c_str()) != TRAMINO_OK) {
    return false;
  }
  const double before = CpuSeconds(RUSAGE_SELF);
  const int started = Tramino_Run(recorder, nullptr, 0, 0, 0, 0);
  if (started == TRAMINO_OK) std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const int stopped = Tramino_Stop(recorder, 0);
  outcome->cpuSeconds = CpuSeconds(RUSAGE_SELF) - before;
  Tramino_FreeInstance(&recorder);
  if (started != TRAMINO_OK || stopped != TRAMINO_OK) {
    std::fprintf(stderr, "engine recording failed: %d %d\n", started, stopped);
    return false;
  }
  Measure(file, outcome);
  return true;
}

bool RecordWithFfmpeg(int fps, int seconds, const std::string& display, const fs::path& file, Outcome* outcome) {
  // The media writer's settings for H.264: bit rate w*h*fps*12/100, the finest quantiser from
  // quality, the coarsest H.264's own.
  const long long bitRate = 1LL * kWidth * kHeight * fps * 12 / 100;
  const int qmin = (100 - kQuality) / 10 + 23;
  const std::vector<std::string> argv = {
      "ffmpeg", "-nostdin", "-y", "-v", "error", "-f", "x11grab", "-draw_mouse", "0", "-framerate",
      std::to_string(fps), "-video_size", std::to_string(kWidth) + "x" + std::to_string(kHeight), "-i",
      display + "+0,0", "-t", std::to_string(seconds), "-c:v", "libx264", "-g", "12", "-b:v", std::to_string(bitRate),
      "-qmin", std::to_string(qmin), "-qmax", "51", "-pix_fmt", "yuv420p", "-threads", "0",
      file.string()};
  const double before = CpuSeconds(RUSAGE_CHILDREN);
  auto child = sys::ChildProcess::Start(argv, {sys::ChildOutput::Inherit, sys::ChildInput::Null, {}});
  if (!child) return false;
  child->Wait(INFINITE);
  outcome->cpuSeconds = CpuSeconds(RUSAGE_CHILDREN) - before;
  if (child->ExitCode().value_or(1) != 0) return false;
  Measure(file, outcome);
  return true;
}

void Print(const char* who, int fps, int seconds, const Outcome& o) {
  const int expected = fps * seconds;
  const int dropped = std::max(0, expected - o.frames);
  std::printf("  %-8s %6.2f s of video  %5d frames (%d expected, %d dropped)  %6.2f s processor  %5.3f s per video s\n",
              who, o.videoSeconds, o.frames, expected, dropped, o.cpuSeconds,
              o.videoSeconds > 0 ? o.cpuSeconds / o.videoSeconds : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  // A private X server, so that nothing of the user's own desktop is recorded.
  const bench::PrivateSession session = bench::StartPrivateSession("bench-screen");
  if (session.display.empty()) {
    std::fprintf(stderr, "bench_screen: Xvfb did not start\n");
    return 1;
  }
  const fs::path& folder = session.folder;
  const std::string& display = session.display;
  const fs::path animator = fs::read_symlink("/proc/self/exe").parent_path() / "bench_screen_animator";

  Tramino_InitLib();
  std::printf("Recording %dx%d with moving content for %d s into MP4 (libx264, quality %d):\n", kWidth, kHeight,
              seconds, kQuality);
  int status = 0;
  for (const int fps : {15, 30}) {
    auto mover = sys::ChildProcess::Start({animator.string(), "30"}, {sys::ChildOutput::Inherit, sys::ChildInput::Null, {}});
    if (!mover) {
      std::fprintf(stderr, "bench_screen: the animator did not start\n");
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Outcome ours, theirs;
    const bool engineOk = RecordWithEngine(fps, seconds, folder / ("engine-" + std::to_string(fps) + ".mp4"), &ours);
    const bool ffmpegOk =
        RecordWithFfmpeg(fps, seconds, display, folder / ("ffmpeg-" + std::to_string(fps) + ".mp4"), &theirs);
    mover->Kill();
    mover->Wait(INFINITE);
    std::printf("%d fps:\n", fps);
    if (!engineOk || !ffmpegOk) {
      std::printf("  failed (engine %s, ffmpeg %s)\n", engineOk ? "ok" : "failed", ffmpegOk ? "ok" : "failed");
      status = 1;
      continue;
    }
    Print("engine", fps, seconds, ours);
    Print("ffmpeg", fps, seconds, theirs);
    const double oursPerSecond = ours.cpuSeconds / std::max(ours.videoSeconds, 0.001);
    const double theirsPerSecond = theirs.cpuSeconds / std::max(theirs.videoSeconds, 0.001);
    std::printf("  processor time engine / ffmpeg: %.2f\n", oursPerSecond / theirsPerSecond);
  }
  Tramino_FiniLib();
  session.Stop();
  return status;
}
