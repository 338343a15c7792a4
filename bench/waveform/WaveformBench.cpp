// bench_waveform [seconds]: makes an M4A (AAC sound) and a 320x240 MP4 (H.264 with AAC sound)
// of that many seconds (3600 by default) with the ffmpeg program, then for each: the editor's
// waveform service decoding the envelope from scratch, beside `ffmpeg -threads 1 -i f -vn -ac 1
// -ar 2000 -f s16le -` taking the sound out at the envelope's rate (one thread each); wall and
// CPU seconds, their ratios and the growth of the peak memory; then the cached envelope read
// back by a second service, and the peaks of the whole file as one block at "100%" (a column
// per 10 ms). Targets: 1.2 x ffmpeg, 40 MB, 50 ms and 200 ms. The service decodes at background
// priority (nice 10), so ffmpeg is also run at that priority: on a busy machine the ratio to it
// is the like-for-like one ("x nice"), the plain ratio also holds what the scheduler gives.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "editor/timeline/AudioWaveSrv.h"
#include "editor/timeline/ClipWaveform.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

int Run(const std::string& command) { return std::system(command.c_str()) == 0 ? 0 : 1; }

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM").
long StatusKb(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(key + ":", 0) == 0) return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
  }
  return 0;
}

// Starts the peak high-water mark afresh, so that the growth of one decode shows.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

bool WaitDecoded(CAudioWaveSrv& service, const std::string& path) {
  for (;;) {
    CAudWaveDec* decoder = service.FindDecoder(path);
    if (!decoder) return false;
    if (decoder->IsDecoded()) return true;
    if (!decoder->IsDecoding()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

struct Figures {
  double wall = 0, cpu = 0;
};

Figures RunFfmpeg(const char* name, const std::string& prefix, const fs::path& file) {
  Figures figures;
  const double cpu = CpuSeconds(RUSAGE_CHILDREN);
  const Clock::time_point start = Clock::now();
  const int result = Run(prefix + "ffmpeg -hide_banner -nostdin -v error -threads 1 -i " + Quoted(file) +
                         " -vn -ac 1 -ar 2000 -f s16le - > /dev/null");
  figures.wall = Seconds(Clock::now() - start);
  figures.cpu = CpuSeconds(RUSAGE_CHILDREN) - cpu;
  if (result != 0) std::printf("%s: ffmpeg failed\n", name);
  return figures;
}

void Bench(const char* name, const fs::path& file, const fs::path& cache, int seconds, bool* allMet) {
  const std::string path = file.string();
  Figures ours, theirs;
  long growthKb = 0;
  size_t values = 0;
  {
    ResetPeakMemory();
    const long before = StatusKb("VmRSS");
    const double cpu = CpuSeconds(RUSAGE_SELF);
    const Clock::time_point start = Clock::now();
    CAudioWaveSrv service(cache);
    service.RequestWaveform(nullptr, path);
    if (!WaitDecoded(service, path)) {
      std::printf("%s: the service did not decode %s\n", name, path.c_str());
      *allMet = false;
      return;
    }
    ours.wall = Seconds(Clock::now() - start);
    ours.cpu = CpuSeconds(RUSAGE_SELF) - cpu;
    growthKb = StatusKb("VmHWM") - before;
    values = service.FindDecoder(path)->CopyEnvelope().size();
  }
  theirs = RunFfmpeg(name, "", file);
  const Figures niced = RunFfmpeg(name, "nice -n 10 ", file);
  // A second service finds the envelope in the cache.
  double reopenMs = 0, peaksMs = 0;
  size_t columns = 0;
  {
    CAudioWaveSrv service(cache);
    const Clock::time_point start = Clock::now();
    service.RequestWaveform(nullptr, path);
    const double requestMs = Seconds(Clock::now() - start) * 1000;
    WaitDecoded(service, path);
    reopenMs = Seconds(Clock::now() - start) * 1000;
    std::printf("%s: cached reopen %.1f ms, of which the request (file key, thread start) %.1f ms\n", name, reopenMs,
                requestMs);
    const int width = seconds * 100;  // "100%": 10 pixels are 100 ms
    auto peaks = std::make_shared<WavePeaks>();
    const Clock::time_point peakStart = Clock::now();
    service.RequestPeaks(path, peaks, 0, seconds * 1000, width);
    for (;;) {
      {
        std::lock_guard hold(peaks->lock);
        if (peaks->state.width == width) break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    peaksMs = Seconds(Clock::now() - peakStart) * 1000;
    std::lock_guard hold(peaks->lock);
    columns = peaks->peaks.size();
  }
  const double ratio = ours.wall / theirs.wall;
  const bool met = ratio <= 1.2 && growthKb <= 40 * 1024 && reopenMs <= 50 && peaksMs <= 200;
  *allMet = *allMet && met;
  std::printf("%-4s %9.2f %9.2f %9.2f %9.2f %7.2f %7.2f %7.2f %8.1f %8.1f %8.1f   %zu values, %zu columns  %s\n",
              name, ours.wall, ours.cpu, theirs.wall, theirs.cpu, ratio, ours.cpu / theirs.cpu, ours.wall / niced.wall,
              growthKb / 1024.0, reopenMs, peaksMs, values, columns, met ? "met" : "NOT MET");
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3600;
  std::mt19937_64 random(std::random_device{}());
  const fs::path folder = fs::temp_directory_path() / ("bench-waveform-" + std::to_string(random() % 1000000));
  fs::create_directories(folder);
  const fs::path m4a = folder / "long.m4a";
  const fs::path mp4 = folder / "long.mp4";
  const std::string length = std::to_string(seconds);
  std::printf("making %d s of M4A and MP4 ...\n", seconds);
  std::fflush(stdout);
  const std::string sound = "-f lavfi -i \"sine=frequency=440:sample_rate=44100:duration=" + length + "\"";
  if (Run("ffmpeg -hide_banner -nostdin -v error -y " + sound + " -c:a aac -b:a 96k " + Quoted(m4a)) != 0 ||
      Run("ffmpeg -hide_banner -nostdin -v error -y -f lavfi -i \"testsrc2=size=320x240:rate=25:duration=" + length +
          "\" " + sound + " -c:v libx264 -preset ultrafast -g 250 -c:a aac -b:a 96k -shortest " + Quoted(mp4)) != 0) {
    std::printf("the ffmpeg program could not make the files\n");
    fs::remove_all(folder);
    return 2;
  }
  std::printf("%-4s %9s %9s %9s %9s %7s %7s %7s %8s %8s %8s\n", "file", "wall s", "cpu s", "ff wall", "ff cpu",
              "x wall", "x cpu", "x nice", "peak MB", "reopen", "peaks ms");
  bool allMet = true;
  Bench("m4a", m4a, folder / "waves", seconds, &allMet);
  Bench("mp4", mp4, folder / "waves", seconds, &allMet);
  std::printf("targets: wall <= 1.2 x ffmpeg, peak growth <= 40 MB, cached reopen <= 50 ms, peaks <= 200 ms\n");
  fs::remove_all(folder);
  return allMet ? 0 : 1;
}
