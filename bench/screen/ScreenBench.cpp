// bench_screen [seconds]: records a 1920x1080 desktop with moving content (a private Xvfb and
// bench_screen_animator) for that many seconds (20 by default) at 15 and 30 frames a second
// into MP4, once through the engine's screen recorder and once with `ffmpeg -f x11grab` with
// the same encoder settings (libx264, GOP 12, the writer's bit rate and quantiser range for
// quality 50, all threads). Prints for each the processor time per second of video, the frames
// dropped against the frame rate and the ratio of the two processor times.
//
// bench_screen wayland [seconds]: the same at 30 frames a second on a private headless Wayland
// desktop (tests/support/wayland-session.sh, kept moving by its 30 Hz clock bar), the engine
// through the ScreenCast portal and PipeWire beside `wf-recorder` on the same output with the
// same encoder settings, three runs. The engine's processor time is counted with the portal's
// backend and PipeWire, which copy the pictures for it; the compositor's is shown beside.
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
#ifdef VELMAR_BENCH_WAYLAND
#include <signal.h>

#include <fstream>

#include "tests/support/WaylandSession.h"
#endif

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

#ifdef VELMAR_BENCH_WAYLAND
// Processor seconds (user and system) a process of the desktop used so far; 0 when it is gone.
double ProcessCpuSeconds(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  for (int n = 3; n <= 15 && fields >> field; ++n) {
    if (n == 14) utime = std::stoull(field);
    if (n == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

int ServicePid(const fs::path& folder, const char* service) {
  std::ifstream in(folder / (std::string(service) + ".pid"));
  int pid = 0;
  in >> pid;
  return pid;
}

// The desktop's processes that work while a screen is recorded.
struct DesktopCpu {
  double compositor = 0;  // sway
  double portal = 0;      // the portal's wlr backend and PipeWire: they serve the engine only
  static DesktopCpu Now(const fs::path& folder) {
    DesktopCpu cpu;
    cpu.compositor = ProcessCpuSeconds(ServicePid(folder, "sway"));
    cpu.portal = ProcessCpuSeconds(ServicePid(folder, "portal-wlr")) + ProcessCpuSeconds(ServicePid(folder, "pipewire")) +
                 ProcessCpuSeconds(ServicePid(folder, "wireplumber"));
    return cpu;
  }
  DesktopCpu operator-(const DesktopCpu& o) const { return {compositor - o.compositor, portal - o.portal}; }
};

// Pictures of the file as a decoder gives them (a variable-rate file counts what it holds).
int DecodedFrames(const fs::path& file) {
  const std::string out = RunForOutput({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames",
                                        "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", file.string()});
  return std::atoi(out.c_str());
}

bool RecordWithWfRecorder(int fps, int seconds, const fs::path& file, Outcome* outcome) {
  // The media writer's settings for MP4 (libx264 at its default preset), as for ffmpeg above.
  const long long bitRate = 1LL * kWidth * kHeight * fps * 12 / 100;
  const int qmin = (100 - kQuality) / 10 + 23;
  const std::vector<std::string> argv = {
      "wf-recorder", "-o", "HEADLESS-1", "-c", "libx264", "-x", "yuv420p", "-p", "preset=medium", "-p",
      "b=" + std::to_string(bitRate), "-p", "g=12", "-p", "qmin=" + std::to_string(qmin), "-p", "qmax=51", "-p",
      "threads=0", "-f", file.string()};
  const double before = CpuSeconds(RUSAGE_CHILDREN);
  auto child = sys::ChildProcess::Start(argv, {sys::ChildOutput::Discard, sys::ChildInput::Null, {}});
  if (!child) return false;
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  child->Signal(SIGINT);
  if (child->Wait(20000) != WAIT_OBJECT_0) {
    child->Kill();
    child->Wait(INFINITE);
    return false;
  }
  outcome->cpuSeconds = CpuSeconds(RUSAGE_CHILDREN) - before;
  Measure(file, outcome);
  return true;
}

int RunWayland(int seconds) {
  constexpr int kFps = 30;
  constexpr int kRuns = 3;
  testing_support::WaylandSession& session = testing_support::WaylandSession::Get();
  if (!session.Ok()) {
    std::fprintf(stderr, "bench_screen: %s\n", session.Why().c_str());
    return 1;
  }
  const fs::path folder = session.Folder();
  Tramino_InitLib();
  double load[3] = {};
  getloadavg(load, 3);
  std::printf("Recording the %dx%d headless Wayland output (30 Hz clock bar) at %d fps for %d s into MP4 (libx264, "
              "quality %d), engine through the ScreenCast portal beside wf-recorder; load %.1f %.1f %.1f on %ld cores:\n",
              kWidth, kHeight, kFps, seconds, kQuality, load[0], load[1], load[2], sysconf(_SC_NPROCESSORS_ONLN));
  int status = 0;
  for (int run = 1; run <= kRuns; ++run) {
    Outcome ours, theirs;
    const fs::path oursFile = folder / ("engine-" + std::to_string(run) + ".mp4");
    const fs::path theirsFile = folder / ("wf-recorder-" + std::to_string(run) + ".mp4");
    const DesktopCpu before = DesktopCpu::Now(folder);
    const bool engineOk = RecordWithEngine(kFps, seconds, oursFile, &ours);
    const DesktopCpu forOurs = DesktopCpu::Now(folder) - before;
    const DesktopCpu middle = DesktopCpu::Now(folder);
    const bool wfOk = RecordWithWfRecorder(kFps, seconds, theirsFile, &theirs);
    const DesktopCpu forTheirs = DesktopCpu::Now(folder) - middle;
    std::printf("run %d:\n", run);
    if (!engineOk || !wfOk) {
      std::printf("  failed (engine %s, wf-recorder %s)\n", engineOk ? "ok" : "failed", wfOk ? "ok" : "failed");
      status = 1;
      continue;
    }
    ours.frames = DecodedFrames(oursFile);
    theirs.frames = DecodedFrames(theirsFile);
    const double oursProcess = ours.cpuSeconds;
    ours.cpuSeconds += forOurs.portal;
    Print("engine", kFps, seconds, ours);
    Print("wf-rec", kFps, seconds, theirs);
    const double oursPerSecond = ours.cpuSeconds / std::max(ours.videoSeconds, 0.001);
    const double theirsPerSecond = theirs.cpuSeconds / std::max(theirs.videoSeconds, 0.001);
    std::printf("  engine: %.2f s in its process, %.2f s in the portal's backend and PipeWire; compositor %.2f s "
                "(engine) / %.2f s (wf-recorder)\n",
                oursProcess, forOurs.portal, forOurs.compositor, forTheirs.compositor);
    std::printf("  frames dropped engine %.1f %% / wf-recorder %.1f %% (against %d a second of the run)\n",
                100.0 * std::max(0, kFps * seconds - ours.frames) / (kFps * seconds),
                100.0 * std::max(0, kFps * seconds - theirs.frames) / (kFps * seconds), kFps);
    // A recorder that drops pictures encodes fewer: per picture, with the compositor's copies.
    const double oursPerFrame = (ours.cpuSeconds + forOurs.compositor) * 1000 / std::max(ours.frames, 1);
    const double theirsPerFrame = (theirs.cpuSeconds + forTheirs.compositor) * 1000 / std::max(theirs.frames, 1);
    std::printf("  per recorded picture with the compositor: engine %.1f ms / wf-recorder %.1f ms = %.2f\n",
                oursPerFrame, theirsPerFrame, oursPerFrame / theirsPerFrame);
    std::printf("  processor time per video second engine / wf-recorder: %.2f (engine's process alone: %.2f)\n",
                oursPerSecond / theirsPerSecond,
                oursProcess / std::max(ours.videoSeconds, 0.001) / theirsPerSecond);
  }
  Tramino_FiniLib();
  return status;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "wayland") {
#ifdef VELMAR_BENCH_WAYLAND
    return RunWayland(argc > 2 ? std::max(1, std::atoi(argv[2])) : 20);
#else
    std::fprintf(stderr, "bench_screen: built without the tests' Wayland session\n");
    return 1;
#endif
  }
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
