// bench_record [seconds]: records a 1920x1080 desktop with moving content (a private Xvfb and
// PulseAudio, bench_screen_animator) with system sound for that many seconds (20 by default),
// once through the FFmpeg engine (the recorder program `Tarvix` with the engine's reader
// thread, then the join) and once with the ffmpeg program alone on the same capture command.
// Prints for each the processor time per second of video and the frames against 15 a second,
// and the ratio of the two processor times.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchProcess.h"
#include "bench/record/RecordOutcome.h"
#include "platform/sys/ChildProcess.h"
#include "record/RecorFFMPEGApp.h"

namespace fs = std::filesystem;
namespace sys = platform::sys;
using bench::CpuSeconds;
using bench::RunForOutput;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrameRate = 15;  // the normal mode's fixed rate
constexpr int kQuality = 35;

using Outcome = bench::RecordOutcome;
using bench::MeasureRecording;

RecordParams Params(const fs::path& recorder, const fs::path& toolFolder) {
  RecordParams params;
  params.recordMicrophone = 0;
  params.recordSystemSound = 1;
  params.drawMouse = 1;
  params.rect = RECT{0, 0, kWidth, kHeight};
  params.bitrate = FfmpegBitrateForArea(kWidth, kHeight, kQuality);
  params.recorderPath = recorder.string();
  params.toolFolder = toolFolder.string() + "/";
  return params;
}

bool RecordWithEngine(int seconds, const fs::path& recorder, const std::string& display, const fs::path& folder,
                      Outcome* outcome) {
  CRecorFFMPEGApp engine;
  if (engine.SetParams(Params(recorder, folder)) != kRecordOk || !engine.SetWorkFolder(folder / "temp")) return false;
  engine.SetScreen(SIZE{kWidth, kHeight}, display);
  engine.SetJoinerPath(recorder.string());
  const fs::path output = folder / "engine.mp4";
  engine.SetOutputFile(output.string());
  const double before = CpuSeconds(RUSAGE_SELF) + CpuSeconds(RUSAGE_CHILDREN);
  if (engine.Start(TRUE) != kRecordOk) return false;
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const int stopped = engine.Stop();
  outcome->cpuSeconds = CpuSeconds(RUSAGE_SELF) + CpuSeconds(RUSAGE_CHILDREN) - before;
  if (stopped != kRecordOk) {
    std::fprintf(stderr, "engine recording failed: %d\n", stopped);
    return false;
  }
  MeasureRecording(output, outcome);
  return true;
}

bool RecordWithFfmpeg(int seconds, const std::string& display, const fs::path& folder, Outcome* outcome) {
  RecordParams params = Params("ffmpeg", folder);
  const fs::path output = folder / "ffmpeg.mp4";
  params.segmentFile = output.string();
  CaptureSources sources;
  sources.systemSoundMonitor = "velmar_null.monitor";
  const std::vector<std::string> argv = BuildFfmpegCaptureArgs(params, SIZE{kWidth, kHeight}, display, sources, true);
  const double before = CpuSeconds(RUSAGE_CHILDREN);
  auto child = sys::ChildProcess::Start(argv, {sys::ChildOutput::Discard, sys::ChildInput::Pipe, {}});
  if (!child) return false;
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  child->Signal(SIGINT);
  child->Wait(INFINITE);
  outcome->cpuSeconds = CpuSeconds(RUSAGE_CHILDREN) - before;
  MeasureRecording(output, outcome);
  return outcome->frames > 0;
}

void Print(const char* who, const Outcome& o) { bench::PrintRecording(who, o, kFrameRate); }

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const bench::PrivateSession session = bench::StartPrivateSession("bench-record");
  if (session.display.empty()) {
    std::fprintf(stderr, "bench_record: Xvfb did not start\n");
    return 1;
  }
  const fs::path& folder = session.folder;
  const std::string& display = session.display;
  const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
  auto mover = sys::ChildProcess::Start({(bin / "bench_screen_animator").string(), std::to_string(2 * seconds + 30)},
                                        {sys::ChildOutput::Inherit, sys::ChildInput::Null, {}});
  if (!mover) {
    std::fprintf(stderr, "bench_record: the animator did not start\n");
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  std::printf("Recording %dx%d with moving content and system sound for %d s (normal mode, %d fps):\n", kWidth,
              kHeight, seconds, kFrameRate);
  Outcome ours, theirs;
  const bool engineOk = RecordWithEngine(seconds, bin / "Tarvix", display, folder, &ours);
  const bool ffmpegOk = RecordWithFfmpeg(seconds, display, folder, &theirs);
  mover->Kill();
  mover->Wait(INFINITE);
  int status = 0;
  if (!engineOk || !ffmpegOk) {
    std::printf("  failed (engine %s, ffmpeg %s)\n", engineOk ? "ok" : "failed", ffmpegOk ? "ok" : "failed");
    status = 1;
  } else {
    Print("engine", ours);
    Print("ffmpeg", theirs);
    const double oursPerSecond = ours.cpuSeconds / std::max(ours.videoSeconds, 0.001);
    const double theirsPerSecond = theirs.cpuSeconds / std::max(theirs.videoSeconds, 0.001);
    std::printf("  processor time engine / ffmpeg: %.3f\n", oursPerSecond / theirsPerSecond);
  }
  session.Stop();
  return status;
}
