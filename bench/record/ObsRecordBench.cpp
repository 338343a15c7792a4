// bench_record_obs [seconds] [runs]: the enhanced mode's recorder obs32 beside the ffmpeg program
// with the same writer settings, on a 1920x1080 desktop with moving content (a private Xvfb and
// PulseAudio, bench_screen_animator) and system sound, 30 frames a second, for that many seconds
// (20 by default), that many times (3 by default). obs32 talks to a socket server on the main
// program's port, as it does in the suite. Prints for each run and each recorder the frames
// against 30 a second, where the sound starts against the pictures and the processor time per
// second of video; for obs32 also its own count of where frames went missing (frames without a
// picture of their own, of them grabs skipped while the encoder was behind), read from the
// engine's log; then the ratio of the processor times, and how long obs32 takes from its launch
// to "OK" and from "-s" to its answer.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchProcess.h"
#include "bench/record/RecordOutcome.h"
#include "core/FileUtils.h"
#include "core/TextConvert.h"
#include "platform/net/SocketServer.h"
#include "platform/sys/ChildProcess.h"
#include "record/RecordController.h"

namespace fs = std::filesystem;
namespace sys = platform::sys;
using bench::CpuSeconds;
using bench::RunForOutput;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrameRate = 30;
constexpr int kQuality = 35;

using Outcome = bench::RecordOutcome;
using bench::MeasureRecording;

int Bitrate() { return BitrateForFrameRate(BitrateForQuality(kQuality), kFrameRate); }

// The main program's end of the conversation.
class Server {
 public:
  bool Start() {
    m_server.SetReceiver([this](std::string_view, std::string_view text) {
      {
        std::lock_guard lock(m_lock);
        m_texts.emplace_back(text);
      }
      m_arrived.notify_all();
    });
    return static_cast<bool>(m_server.Start(6666));
  }
  std::string Next(std::chrono::seconds within) {
    std::unique_lock lock(m_lock);
    if (!m_arrived.wait_for(lock, within, [this] { return !m_texts.empty(); })) return {};
    std::string text = std::move(m_texts.front());
    m_texts.pop_front();
    return text;
  }
  void Send(const std::string& text) { m_server.Send(text); }

 private:
  platform::net::SocketServer m_server;
  std::mutex m_lock;
  std::condition_variable m_arrived;
  std::deque<std::string> m_texts;
};

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool RecordWithObs(int seconds, const fs::path& bin, const fs::path& folder, Outcome* outcome, double* okMs,
                   double* replyMs) {
  Server server;
  if (!server.Start()) {
    std::fprintf(stderr, "port 6666 is taken\n");
    return false;
  }
  const fs::path output = folder / "obs.flv";
  const double before = CpuSeconds(RUSAGE_CHILDREN);
  const Clock::time_point launched = Clock::now();
  auto child = sys::ChildProcess::Start({(bin / "obs" / "32bit" / "obs32").string(), "0,0,0,0",
                                         (folder / "unused.flv").string(), (bin / "obs" / "32bit").string() + "/",
                                         std::to_string(Bitrate()), "1,1,0", "", "0", std::to_string(kFrameRate)},
                                        {sys::ChildOutput::Discard, sys::ChildInput::Null, {}});
  if (!child) return false;
  if (server.Next(std::chrono::seconds(30)) != "OK") return false;
  *okMs = MsSince(launched);
  const Clock::time_point asked = Clock::now();
  server.Send("-s" + output.string());
  if (server.Next(std::chrono::seconds(10)) != "-s") return false;
  *replyMs = MsSince(asked);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  server.Send("-p");
  const bool finished = server.Next(std::chrono::seconds(30)) == "-e";
  server.Send("-e");
  child->Wait(INFINITE);
  outcome->cpuSeconds = CpuSeconds(RUSAGE_CHILDREN) - before;
  MeasureRecording(output, outcome);
  return finished && outcome->frames > 0;
}

bool RecordWithFfmpeg(int seconds, const std::string& display, const fs::path& folder, Outcome* outcome) {
  const fs::path output = folder / "ffmpeg.flv";
  // The writer's settings for the H.264 FLV at quality 35: GOP 12, quantisers 29..51.
  const std::string bitrate = std::to_string(Bitrate()) + "k";
  const std::vector<std::string> argv = {
      "ffmpeg", "-y", "-thread_queue_size", "1024", "-f", "x11grab", "-framerate", std::to_string(kFrameRate),
      "-video_size", std::to_string(kWidth) + "x" + std::to_string(kHeight), "-draw_mouse", "1", "-i",
      display + "+0,0", "-thread_queue_size", "1024", "-f", "pulse", "-i", "velmar_null.monitor", "-c:v", "libx264",
      "-preset", "veryfast", "-b:v", bitrate, "-g", "12", "-qmin", "29", "-qmax", "51", "-pix_fmt", "yuv420p",
      "-c:a", "aac", "-b:a", "128k", "-f", "flv", "file:" + output.string()};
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

// The last count the screen recorder wrote of a file's pictures, or "". obs32 hands the engine's
// lines to the day's log of the data folder (UTF-16LE), so that is where they are.
std::string RecorderCounters() {
  std::vector<fs::path> days;
  std::error_code ec;
  for (fs::directory_iterator it(GetDataFolder() / "log", ec), end; !ec && it != end; it.increment(ec)) {
    days.push_back(it->path());
  }
  std::sort(days.begin(), days.end());
  std::string last;
  for (const fs::path& day : days) {
    std::ifstream file(day, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() < 2) continue;
    std::istringstream lines(Utf16LeBytesToUtf8(std::string_view(bytes).substr(2)));
    for (std::string line; std::getline(lines, line);) {
      const auto at = line.find("screen: ");
      if (at != std::string::npos && line.find("pictures written", at) != std::string::npos) last = line.substr(at + 8);
    }
  }
  while (!last.empty() && (last.back() == '\r' || last.back() == '\n')) last.pop_back();
  return last;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const bench::PrivateSession session = bench::StartPrivateSession("bench-record-obs");
  if (session.display.empty()) {
    std::fprintf(stderr, "bench_record_obs: Xvfb did not start\n");
    return 1;
  }
  const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
  auto mover = sys::ChildProcess::Start({(bin / "bench_screen_animator").string(),
                                         std::to_string(runs * (2 * seconds + 60))},
                                        {sys::ChildOutput::Inherit, sys::ChildInput::Null, {}});
  if (!mover) {
    std::fprintf(stderr, "bench_record_obs: the animator did not start\n");
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  std::printf("Recording %dx%d with moving content and system sound for %d s (enhanced mode, %d fps, %d kbit/s), %d runs:\n",
              kWidth, kHeight, seconds, kFrameRate, Bitrate(), runs);
  int status = 0;
  for (int run = 1; run <= runs; ++run) {
    const fs::path folder = session.folder / ("run" + std::to_string(run));
    fs::create_directories(folder);
    Outcome ours, theirs;
    double okMs = 0, replyMs = 0;
    const bool obsOk = RecordWithObs(seconds, bin, folder, &ours, &okMs, &replyMs);
    const bool ffmpegOk = RecordWithFfmpeg(seconds, session.display, folder, &theirs);
    std::printf(" run %d:\n", run);
    if (!obsOk || !ffmpegOk) {
      std::printf("  failed (obs32 %s, ffmpeg %s)\n", obsOk ? "ok" : "failed", ffmpegOk ? "ok" : "failed");
      status = 1;
      continue;
    }
    Print("obs32", ours);
    Print("ffmpeg", theirs);
    std::printf("  obs32's own count: %s\n", RecorderCounters().c_str());
    const double oursPerSecond = ours.cpuSeconds / std::max(ours.videoSeconds, 0.001);
    const double theirsPerSecond = theirs.cpuSeconds / std::max(theirs.videoSeconds, 0.001);
    std::printf("  processor time obs32 / ffmpeg: %.3f\n", oursPerSecond / theirsPerSecond);
    std::printf("  launch to \"OK\": %.0f ms   \"-s\" to its answer: %.0f ms\n", okMs, replyMs);
  }
  mover->Kill();
  mover->Wait(INFINITE);
  session.Stop();
  return status;
}
