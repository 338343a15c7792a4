// bench_board [seconds]: shows a fake 1600x1200 camera at 25 pictures a second live in a
// 1030x572 view, turned 90 degrees and zoomed 1.5, for that many seconds (20 by default) on a
// private Xvfb. Beside it, in the same run, the ffmpeg program reads the same lavfi source in
// real time, turns it (transpose) and scales it to the size of the view's render window, into
// the null muxer. Prints the pictures the engine handed to the render window and the pictures
// the window drew against the frame rate, the processor time of both per second and their
// ratio (the X server's own share is printed apart).
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchProcess.h"
#include "bench/board/BenchBoardHost.h"
#include "board/BoardHost.h"
#include "board/camera/CameraPicture.h"
#include "board/camera/LumbrixWnd.h"
#include "core/Log.h"
#include "media/Tramino.h"
#include "platform/sys/ChildProcess.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "platform/ui/window/VideoWindowSurface.h"
#include "platform/ui/window/WinStyles.h"

namespace fs = std::filesystem;
namespace sys = platform::sys;
using Clock = std::chrono::steady_clock;
using bench::CpuSeconds;

namespace {

constexpr int kFps = 25;
constexpr const char* kCamera = "Bench Camera";
constexpr const char* kSource = "testsrc2=size=1600x1200:rate=25";

// Processor seconds of another process so far (user and system), 0 when unknown.
double ProcessCpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double ticks = 0;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  for (int index = 3; index <= 15 && fields >> field; ++index) {
    if (index >= 14) ticks += std::atof(field.c_str());
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}


struct Shown {
  platform::ui::VideoSurfaceCounts counts;
  double cpuSeconds = 0;
  double xCpuSeconds = 0;
  double wallSeconds = 0;
  int renderWidth = 0;
  int renderHeight = 0;
};

platform::ui::VideoSurfaceCounts CountsOf(HWND window) {
  auto surface = platform::ui::VideoSurfaceOf(window);
  return surface ? surface->Counts() : platform::ui::VideoSurfaceCounts{};
}

bool ShowLive(int seconds, const fs::path& folder, pid_t xServer, Shown* out) {
  platform::ui::testing::EnsureUiRuntime();
  LogInit(folder / "log");
  if (Tramino_InitLib() != 0) return false;
  bool ok = false;
  {
    bench::BenchBoardHost board("bench_board", 1, true);
    board.m_savePath = folder;
    CWnd top;
    CLumbrixWnd view;
    if (top.CreateEx(0, nullptr, "bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1030, 572), nullptr, 0) &&
        view.Create(&top, 1001, WS_CHILD | WS_VISIBLE)) {
      CRect rect(0, 0, 1030, 572);
      view.MoveWindow(&rect, TRUE);
      platform::ui::testing::ProcessMessages();
      if (board.m_live.ShowCamera(kCamera, &view, kFitInside) &&
          platform::ui::testing::WaitFor([&] { return board.m_live.IsLiveIn(&view) != FALSE; }, 10000)) {
        board.m_live.Rotate90(90);
        board.m_live.SetScale(1.5f, TRUE);
        HWND render = board.m_live.GetRenderWnd().m_hWnd;
        // Settle: the first pictures carry the camera's start and the window's first paints.
        platform::ui::testing::RunFor(2000);
        const platform::ui::VideoSurfaceCounts before = CountsOf(render);
        const double cpu0 = CpuSeconds(RUSAGE_SELF);
        const double x0 = ProcessCpuSeconds(xServer);
        const Clock::time_point start = Clock::now();
        // Short steps against the clock: one long run of the message loop may end early.
        const Clock::time_point end = start + std::chrono::seconds(seconds);
        while (Clock::now() < end) platform::ui::testing::RunFor(50);
        out->wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        out->cpuSeconds = CpuSeconds(RUSAGE_SELF) - cpu0;
        out->xCpuSeconds = ProcessCpuSeconds(xServer) - x0;
        const platform::ui::VideoSurfaceCounts after = CountsOf(render);
        out->counts.presented = after.presented - before.presented;
        out->counts.wakes = after.wakes - before.wakes;
        out->counts.shown = after.shown - before.shown;
        CRect placed;
        board.m_live.GetRenderWnd().GetClientRect(&placed);
        out->renderWidth = placed.Width();
        out->renderHeight = placed.Height();
        ok = true;
      } else {
        std::fprintf(stderr, "bench_board: the camera did not go live\n");
      }
    }
    board.m_live.Close(FALSE);
    view.m_picture.Close(FALSE);
    if (board.m_live.GetRenderWnd().m_hWnd) board.m_live.GetRenderWnd().DestroyWindow();
    if (view.m_hWnd) view.DestroyWindow();
    if (top.m_hWnd) top.DestroyWindow();
    platform::ui::testing::ProcessMessages();
  }
  Tramino_FiniLib();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  // A private X server: the view is drawn as on a desktop, and nothing of the user's own shows.
  const bench::PrivateSession session = bench::StartPrivateSession("bench-board");
  if (session.display.empty()) {
    std::fprintf(stderr, "bench_board: Xvfb did not start\n");
    return 1;
  }
  const fs::path& folder = session.folder;
  pid_t xServer = 0;
  std::ifstream(folder / "xvfb.pid") >> xServer;
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
  setenv("VELMAR_FAKE_CAMERAS", (std::string(kCamera) + "=" + kSource).c_str(), 1);

  std::printf("%s live in a 1030x572 view, turned 90 and zoomed 1.5, for %d s on Xvfb:\n", kSource, seconds);
  Shown ours;
  const bool shownOk = ShowLive(seconds, folder, xServer, &ours);

  int status = shownOk ? 0 : 1;
  if (shownOk) {
    // Against the time measured, which the message loop may overrun by a step.
    const int expected = static_cast<int>(std::lround(ours.wallSeconds * kFps));
    std::printf("  render window %dx%d\n", ours.renderWidth, ours.renderHeight);
    std::printf("  pictures from the engine: %d of %d, dropped %d (target 0)\n", ours.counts.presented, expected,
                std::max(0, expected - ours.counts.presented));
    std::printf("  pictures drawn by the window: %d of %d, dropped %d (target 0)\n", ours.counts.shown, expected,
                std::max(0, expected - ours.counts.shown));
    std::printf("  ours: %.1f s wall, CPU %.1f %% of one core; X server %.1f %% more\n", ours.wallSeconds,
                100.0 * ours.cpuSeconds / ours.wallSeconds, 100.0 * ours.xCpuSeconds / ours.wallSeconds);

    // The same work without a window: read the source in real time, turn, scale to what the
    // render window shows, as BGRA like the window's surface.
    const std::string filter = "transpose=1,scale=" + std::to_string(std::max(2, ours.renderWidth)) + ":" +
                               std::to_string(std::max(2, ours.renderHeight)) + ",format=bgra";
    const std::vector<std::string> reference = {"ffmpeg", "-hide_banner", "-nostdin", "-v", "error", "-re", "-f",
                                                "lavfi", "-i", kSource, "-t", std::to_string(seconds), "-vf", filter,
                                                "-f", "null", "-"};
    const double child0 = CpuSeconds(RUSAGE_CHILDREN);
    const Clock::time_point refStart = Clock::now();
    auto child = sys::ChildProcess::Start(reference, {sys::ChildOutput::Inherit, sys::ChildInput::Null, {}});
    if (child) child->Wait(INFINITE);
    const double refWall = std::chrono::duration<double>(Clock::now() - refStart).count();
    const double refCpu = CpuSeconds(RUSAGE_CHILDREN) - child0;
    if (!child || child->ExitCode().value_or(1) != 0) {
      std::printf("  ffmpeg failed\n");
      status = 1;
    } else {
      const double oursPerSecond = ours.cpuSeconds / ours.wallSeconds;
      const double theirsPerSecond = refCpu / refWall;
      std::printf("  ffmpeg -re -f lavfi -vf %s -f null: %.1f s wall, CPU %.1f %% of one core\n", filter.c_str(),
                  refWall, 100.0 * theirsPerSecond);
      std::printf("  ratio ours / ffmpeg CPU: %.2f (target <= 1.5); with the X server: %.2f\n",
                  oursPerSecond / theirsPerSecond, (ours.cpuSeconds + ours.xCpuSeconds) / ours.wallSeconds / theirsPerSecond);
    }
  }
  session.Stop();
  return status;
}
