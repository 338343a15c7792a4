// bench_play [seconds]: makes a 1920x1080 25 fps H.264 file of that many seconds (20 by
// default, about 4 Mbit/s so that the renderer shows every picture) and plays it at normal
// speed through the interface into a memory surface. Beside it, in the same run, the ffmpeg
// program decodes the same file in real time (-re). Prints the pictures shown and dropped,
// and the CPU time of both as a share of one core.
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "media/Tramino.h"
#include "platform/av/VideoSurface.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::atomic<bool> g_ended{false};
int32_t OnEnd(void*, int32_t, void*, int32_t) {
  g_ended = true;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  std::random_device random;
  const fs::path folder = fs::temp_directory_path() / ("velmar-bench-play-" + std::to_string(random()));
  fs::create_directories(folder);
  const std::string file = (folder / "testsrc2-1080p.mp4").string();
  std::printf("making %d s of 1920x1080 H.264...\n", seconds);
  const std::string make = "ffmpeg -hide_banner -nostdin -v error -f lavfi -i testsrc2=size=1920x1080:rate=25 -t " +
                           std::to_string(seconds) +
                           " -c:v libx264 -preset veryfast -b:v 4M -maxrate 4M -bufsize 8M -pix_fmt yuv420p -y '" +
                           file + "'";
  if (std::system(make.c_str()) != 0) return 1;
  const int expected = seconds * 25;

  Tramino_InitLib();
  void* player = nullptr;
  Tramino_GetNewInstance(TRAMINO_PLAYER, &player);
  auto surface = std::make_shared<platform::av::MemorySurface>();
  HWND window = reinterpret_cast<HWND>(0xB0B);
  platform::av::VideoSurfaces::Get().Register(window, surface);
  Tramino_SetVPlayWnd(player, window);
  Tramino_RegTaskJsCB(player, &OnEnd, nullptr, 0);
  CClip* clip = nullptr;
  if (Tramino_AddVFile(player, file.c_str(), 3, 50, &clip, 1, 0, 0) != TRAMINO_OK) return 1;

  const double cpu0 = CpuSeconds(RUSAGE_SELF);
  const Clock::time_point start = Clock::now();
  if (Tramino_Run(player, nullptr, 1, 0, 0, 1) != TRAMINO_OK) return 1;
  while (!g_ended && Clock::now() - start < std::chrono::seconds(seconds * 2 + 10)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = CpuSeconds(RUSAGE_SELF) - cpu0;
  const int shown = surface->PresentedCount();
  Tramino_Stop(player, 1);
  Tramino_FiniLib();

  const double childCpu0 = CpuSeconds(RUSAGE_CHILDREN);
  const Clock::time_point refStart = Clock::now();
  const std::string reference = "ffmpeg -hide_banner -nostdin -v error -re -i '" + file + "' -f null -";
  const int refResult = std::system(reference.c_str());
  const double refWall = std::chrono::duration<double>(Clock::now() - refStart).count();
  const double refCpu = CpuSeconds(RUSAGE_CHILDREN) - childCpu0;

  std::printf("pictures shown: %d of %d, dropped %d (target 0)\n", shown, expected, std::max(0, expected - shown));
  std::printf("engine: %.1f s wall, CPU %.1f %% of one core (target < 40 %%)\n", wall, 100.0 * cpu / wall);
  if (refResult == 0) {
    std::printf("ffmpeg -re -f null: %.1f s wall, CPU %.1f %% of one core\n", refWall, 100.0 * refCpu / refWall);
    std::printf("ratio engine / ffmpeg CPU: %.2f\n", (cpu / wall) / (refCpu / refWall));
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
  return shown == expected ? 0 : 1;
}
