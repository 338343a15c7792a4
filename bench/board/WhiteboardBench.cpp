// The whiteboard rows. The tablet is the simulated one of VELMAR_FAKE_TABLET played through a
// FIFO, so each sample takes the whole path of a real tablet's: the source's reader thread,
// the binding (mapping, posting WM_HANDBOARD_DATA) and the canvas's tablet branch. A feeding
// thread writes 250 samples a second, in 20 rows of one second each that end with the pen
// lifted. The mouse reference posts the same points to the same canvas as a press, moves and
// a release per row, at the same rate, from a thread as well. "On screen" is the sample's
// point readable in its stroke's colour on the X server's root window; the time runs from the
// moment the feeding thread hands the sample over (for the tablet: writes its line, so the
// backlog counted from there is an upper bound of the posted-but-unhandled samples). A
// sample the feeding thread hands over a whole period late comes together with the next
// one, as no tablet sends them: it joins the backlog only once it has waited a period, and
// how many there were is printed.
#include "bench/board/WhiteboardBench.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchProcess.h"
#include "bench/board/BenchBoardHost.h"
#include "bench/board/CanvasScene.h"
#include "board/BoardHost.h"
#include "board/DrawObj.h"
#include "board/DrawWnd.h"
#include "board/HandBoardYouJi.h"
#include "board/camera/CameraPicture.h"
#include "board/camera/LumbrixWnd.h"
#include "board/whiteboard/BaiBanWnd.h"
#include "board/whiteboard/WBContainer.h"
#include "core/Log.h"
#include "media/Tramino.h"
#include "platform/av/ScreenGrabber.h"
#include "platform/base/Thread.h"
#include "platform/sys/ChildProcess.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "platform/ui/window/UiRuntime.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/window/WinStyles.h"

namespace bench {
namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;
namespace sys = platform::sys;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kSamples = 5000;
constexpr int kRate = 250;
constexpr int kPerRow = 250;
constexpr int kRepaints = 20;
constexpr auto kPeriod = std::chrono::microseconds(1000000 / kRate);
constexpr COLORREF kTabletColour = RGB(10, 200, 30);
constexpr COLORREF kMouseColour = RGB(200, 10, 200);
// A sample not seen this long after the canvas took it counts as missed, with its time then.
constexpr auto kGiveUp = std::chrono::milliseconds(500);
// The key the binding sends the frame, and the one the script ends its set-up with.
constexpr UINT kKeyCommand = 0x2AA2;
constexpr int kMarkerKey = 9;


// The main frame as far as the tablet's keys go: the set-up waits for its marker key.
class KeyWindow : public CWnd {
 public:
  int m_keys = 0;

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (message == kKeyCommand) ++m_keys;
    return CWnd::OnWndMsg(message, wParam, lParam, result);
  }
};

struct Sample {
  int x, y, pressure;  // tablet units
  POINT client;        // where the canvas puts it
  POINT screen;
  bool measured;  // it ends a drawn segment (a row's first two samples draw none, its last lifts the pen)
};

struct PathTimes {
  std::vector<double> ms;  // post to screen, per measured sample
  int largestBacklog = 0;
  int missed = 0;  // not on screen within kGiveUp of being taken
  int late = 0;    // handed over a period or more after their time
};

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs the UI loop while `feed` hands the samples over from its own thread, and times each
// measured sample from its hand-over until its point shows in `colour`. `handledPoint` is
// where the canvas last took a sample (client coordinates); every sample's point is unique,
// so it tells how far the canvas got. The screen is watched from a thread of its own, on the
// grabber's own connection: the program's loop reads nothing back from the X server while
// it draws, and a watcher on the same thread would stall it at every look and count the
// samples that piled up meanwhile as the program's backlog.
PathTimes Drive(platform::av::ScreenGrabber& grabber, const std::vector<Sample>& samples, COLORREF colour,
                const std::function<void(int)>& feed, const std::function<POINT()>& handledPoint) {
  const int count = static_cast<int>(samples.size());
  std::vector<Clock::time_point> handedOver(samples.size());
  std::vector<Clock::time_point> taken(samples.size());  // when the loop saw the canvas take it
  std::vector<char> onTime(samples.size());
  std::atomic<int> fed{0};
  std::atomic<int> published{-1};  // taken[] is written up to here
  std::atomic<bool> allSeen{false};
  const Clock::time_point begin = Clock::now() + std::chrono::milliseconds(100);
  std::jthread feeder = platform::StartThread("bench-feed", [&](std::stop_token stop) {
    for (int i = 0; i < count && !stop.stop_requested(); ++i) {
      const Clock::time_point due = begin + std::chrono::microseconds(1000000LL * i / kRate);
      std::this_thread::sleep_until(due);
      handedOver[static_cast<size_t>(i)] = Clock::now();
      onTime[static_cast<size_t>(i)] = handedOver[static_cast<size_t>(i)] - due < kPeriod;
      feed(i);
      fed.store(i + 1, std::memory_order_release);
    }
  });

  PathTimes times;
  int lastMeasured = count - 1;
  while (lastMeasured >= 0 && !samples[static_cast<size_t>(lastMeasured)].measured) --lastMeasured;
  std::jthread watcher = platform::StartThread("bench-watch", [&](std::stop_token stop) {
    int oldest = 0;  // the first measured sample not yet seen
    while (!stop.stop_requested() && oldest <= lastMeasured) {
      const int handled = published.load(std::memory_order_acquire);
      bool waiting = oldest > handled;
      // Segments show in the order they were drawn: the oldest one not seen yet is looked for
      // first, and nothing newer while it is missing.
      while (oldest <= handled) {
        const Sample& s = samples[static_cast<size_t>(oldest)];
        if (!s.measured) {
          ++oldest;
          continue;
        }
        const Clock::time_point from = handedOver[static_cast<size_t>(oldest)];
        if (RootPixel(grabber, s.screen.x, s.screen.y) != colour) {
          if (Clock::now() - taken[static_cast<size_t>(oldest)] < kGiveUp) {
            waiting = true;
            break;
          }
          ++times.missed;
        }
        times.ms.push_back(MsSince(from));
        ++oldest;
      }
      if (waiting) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    allSeen.store(true, std::memory_order_release);
  });

  int handled = -1;  // the last sample the canvas took
  const Clock::time_point end = begin + std::chrono::seconds(count / kRate + 10);
  while (Clock::now() < end && !allSeen.load(std::memory_order_acquire)) {
    int available = fed.load(std::memory_order_acquire);
    int backlog = 0;
    const Clock::time_point now = Clock::now();
    for (int j = handled + 1; j < available; ++j)
      backlog += onTime[static_cast<size_t>(j)] || now - handedOver[static_cast<size_t>(j)] >= kPeriod;
    times.largestBacklog = std::max(times.largestBacklog, backlog);
    // One turn of the loop at a time: a longer pump would hide the backlog.
    platform::ui::ProcessPendingMessages();
    available = fed.load(std::memory_order_acquire);
    const POINT last = handledPoint();
    for (int j = handled + 1; j < available; ++j) {
      const POINT& p = samples[static_cast<size_t>(j)].client;
      if (p.x == last.x && p.y == last.y) {
        for (int k = handled + 1; k <= j; ++k) taken[static_cast<size_t>(k)] = Clock::now();
        handled = j;
        published.store(handled, std::memory_order_release);
        break;
      }
    }
  }
  watcher.request_stop();
  watcher.join();
  feeder.request_stop();
  feeder.join();
  times.late = static_cast<int>(std::count(onTime.begin(), onTime.begin() + fed.load(), 0));
  return times;
}

// 20 rows of 250 samples across the tablet, the pen lifted at each row's end; mapped as the
// binding and the canvas map them. Empty when two samples would land on one point.
std::vector<Sample> TabletSamples(CHandBoard& binding, CDrawWnd& canvas) {
  std::vector<Sample> samples;
  for (int i = 0; i < kSamples; ++i) {
    const int row = i / kPerRow;
    const int k = i % kPerRow;
    Sample s{20 + k * 7, 60 + row * 50, k == kPerRow - 1 ? 0 : 800, {}, {}, k >= 2 && k < kPerRow - 1};
    HandBoardSample mapped{s.x, s.y, s.pressure, 0};
    binding.MapPoint(&mapped);
    POINT point{mapped.x, mapped.y};
    if (!canvas.MapScreenToCanvas(&point)) return {};
    s.screen = point;
    canvas.ScreenToClient(&point);
    s.client = point;
    for (const Sample& other : samples) {
      if (other.client.x == point.x && other.client.y == point.y) return {};
    }
    samples.push_back(s);
  }
  return samples;
}

void RemoveObjectsFrom(CDrawWnd& canvas, std::size_t keep) {
  while (canvas.m_objects.size() > keep) canvas.RemoveObject(canvas.m_objects.back());
  canvas.Invalidate(FALSE);
  ui::ProcessMessages();
}

// Times a repaint of the whole page with every pane on `pattern`, until the X server has it.
double RepaintPage(platform::av::ScreenGrabber& grabber, CWBContainer& page, int pattern) {
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 2; ++col) page.GetPane(row, col)->GetCanvas().m_pattern = pattern;
  }
  const Clock::time_point start = Clock::now();
  page.Refresh(FALSE);
  ui::ProcessMessages();
  RootPixel(grabber, 0, 0);  // the X server has everything sent before
  return MsSince(start);
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

constexpr int kValues = 13;

int MeasureOnPage(platform::av::ScreenGrabber& grabber, const fs::path& folder, CBaiBanWnd& board,
                  tagDrawSettings& settings) {
  CWBContainer& page = *board.GetCurrentPage();
  page.SetLayout(CWBContainer::kFourPanes);
  ui::RunFor(1500);  // the page's delayed refresh
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 2; ++col) {
      if (!page.GetPane(row, col)) {
        std::fprintf(stderr, "bench_board_canvas: the page has no pane (%d, %d)\n", row, col);
        return 1;
      }
    }
  }

  // (a) The patterns, with empty canvases: the pane backgrounds are all that differs. The
  // page is repainted again and again under one pattern, in turns so that a change of load
  // meets both; the first repaint after the change is apart.
  std::vector<double> blank, intersected, intersectedFirst;
  for (int round = 0; round < kRepaints / 5; ++round) {
    RepaintPage(grabber, page, 0);
    for (int i = 0; i < 5; ++i) blank.push_back(RepaintPage(grabber, page, 0));
    intersectedFirst.push_back(RepaintPage(grabber, page, 4));
    for (int i = 0; i < 5; ++i) intersected.push_back(RepaintPage(grabber, page, 4));
  }
  RepaintPage(grabber, page, 0);

  // (b) The tablet into pane (0, 0), holding the scene.
  CDrawWnd& canvas = page.GetPane(0, 0)->GetCanvas();
  AddScene(canvas, settings);
  const std::size_t sceneSize = canvas.m_objects.size();
  ui::RunFor(500);

  const fs::path fifo = folder / "pen";
  if (::mkfifo(fifo.c_str(), 0600) != 0) return 1;
  setenv("VELMAR_FAKE_TABLET", ("28BD:0905=" + fifo.string()).c_str(), 1);
  KeyWindow keys;
  keys.CreateEx(0, nullptr, "keys", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0);
  int status = 1;
  PathTimes tablet, mouse;
  {
    YouJi::CHandBoardYouJi binding;
    binding.SetKeyWindow(keys.m_hWnd);
    const int pen = binding.Open() ? ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC) : -1;
    SetHandBoard(&binding);
    // A tablet as big as the screen, so its units are screen pixels before the canvas maps them.
    if (pen >= 0 && WriteAll(pen, "range " + std::to_string(kWidth) + " " + std::to_string(kHeight) + " 1000\nkey " +
                                      std::to_string(kMarkerKey) + " down\n") &&
        ui::WaitFor([&] { return keys.m_keys > 0; }, 5000)) {
      board.SetToolKind(DRAWKIND_HANDBOARD);
      ui::ProcessMessages();
      canvas.OnLButtonDown(0, CPoint(5, 5));  // a press with the tablet tool points the tablet here
      ui::RunFor(300);
      const std::vector<Sample> samples = TabletSamples(binding, canvas);
      if (samples.empty()) {
        std::fprintf(stderr, "bench_board_canvas: two tablet samples land on one point\n");
      } else {
        std::vector<std::string> lines;
        for (const Sample& s : samples)
          lines.push_back("pen " + std::to_string(s.x) + " " + std::to_string(s.y) + " " +
                          std::to_string(s.pressure) + "\n");
        tablet = Drive(
            grabber, samples, kTabletColour, [&](int i) { WriteAll(pen, lines[static_cast<size_t>(i)]); },
            [&] { return canvas.m_tabLast; });
        binding.ClearTarget();

        // The same stroke by the mouse, on the canvas as the scene left it.
        RemoveObjectsFrom(canvas, sceneSize);
        settings.color = kMouseColour;
        board.SetToolKind(DRAWKIND_PEN);
        ui::RunFor(300);
        // A real mouse reaches the canvas through its catch window.
        const HWND target = canvas.m_hook.m_hWnd ? canvas.m_hook.m_hWnd : canvas.m_hWnd;
        mouse = Drive(
            grabber, samples, kMouseColour,
            [&](int i) {
              const Sample& s = samples[static_cast<size_t>(i)];
              const int k = i % kPerRow;
              const UINT message = k == 0 ? WM_LBUTTONDOWN : k == kPerRow - 1 ? WM_LBUTTONUP : WM_MOUSEMOVE;
              ::PostMessage(target, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON,
                            MAKELPARAM(s.client.x, s.client.y));
            },
            [&] { return canvas.m_lastPt; });
        RemoveObjectsFrom(canvas, sceneSize);
        status = 0;
      }
    } else {
      std::fprintf(stderr, "bench_board_canvas: the simulated tablet did not open\n");
    }
    SetHandBoard(nullptr);
    if (pen >= 0) ::close(pen);
  }
  keys.DestroyWindow();
  unsetenv("VELMAR_FAKE_TABLET");
  std::error_code ec;
  fs::remove(fifo, ec);
  if (status != 0) return status;

  std::printf("%.3f %.3f %.3f %.3f %d %d %d %d %.3f %.3f %.3f %d %d\n", Percentile(tablet.ms, 0.5),
              Percentile(tablet.ms, 0.99), Percentile(mouse.ms, 0.5), Percentile(mouse.ms, 0.99), tablet.largestBacklog,
              mouse.largestBacklog, tablet.missed, mouse.missed, Percentile(blank, 0.5), Percentile(intersected, 0.5),
              Percentile(intersectedFirst, 0.5), tablet.late, mouse.late);
  return 0;
}

std::optional<std::vector<double>> RunSide(const std::string& self, const fs::path& folder) {
  std::istringstream out(RunForOutput({self, "--side", "whiteboard", folder.string()}));
  std::optional<std::vector<double>> values;
  for (std::string line; std::getline(out, line);) {
    std::istringstream fields(line);
    std::vector<double> got;
    for (double v; fields >> v;) got.push_back(v);
    if (got.size() == static_cast<std::size_t>(kValues)) values = got;
    else if (!line.empty()) std::fprintf(stderr, "  %s\n", line.c_str());
  }
  return values;
}

double Ratio(double ours, double reference) { return reference > 0 ? ours / reference : 0.0; }

}  // namespace

int RunWhiteboardSide(const fs::path& folder) {
  ui::EnsureUiRuntime();
  LogInit(folder / "log");
  auto grabber = platform::av::ScreenGrabber::Open();
  if (!grabber || Tramino_InitLib() != 0) return 1;
  int status = 1;
  {
    BenchBoardHost host("bench_board_canvas", CBaiBanWnd::kWhiteboardMode, false);
    host.m_savePath = folder;
    tagDrawSettings settings;
    settings.SetDefaults();
    std::snprintf(settings.logFont.lfFaceName, sizeof settings.logFont.lfFaceName, "DejaVu Sans");
    settings.color = kTabletColour;
    CLumbrixWnd::s_sharedSettings = &settings;
    CWnd top;
    auto board = std::make_unique<CBaiBanWnd>();
    if (top.CreateEx(0, nullptr, "whiteboard", WS_POPUP | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), nullptr, 0) &&
        board->Create(&top, 1002)) {
      board->MoveWindow(0, 0, kWidth, kHeight, TRUE);
      board->ShowWindow(SW_SHOW);
      ui::ProcessMessages();
      status = MeasureOnPage(**grabber, folder, *board, settings);
    }
    for (auto& page : board->Pages()) {
      for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 2; ++col) {
          if (CLumbrixWnd* pane = page->GetPane(row, col)) pane->m_picture.Close(FALSE);
        }
      }
    }
    // The pages are the board's children: they go while their parent still exists.
    board.reset();
    if (top.m_hWnd) top.DestroyWindow();
    ui::ProcessMessages();
    CLumbrixWnd::s_sharedSettings = nullptr;
  }
  Tramino_FiniLib();
  return status;
}

int RunWhiteboardRows(const std::string& self, const fs::path& folder) {
  int status = 0;
  for (bool composited : {false, true}) {
    std::optional<sys::ChildProcess> compositor;
    if (composited && !(compositor = StartCompositor())) {
      status = 1;
      continue;
    }
    const auto v = RunSide(self, folder);
    std::printf("%s, a four-pane whiteboard page at %dx%d:\n", composited ? "with xcompmgr" : "without a compositor",
                kWidth, kHeight);
    if (!v) {
      std::printf("  the whiteboard side failed\n");
      status = 1;
    } else {
      const std::vector<double>& r = *v;
      std::printf("  repaint, pattern 4 %8.3f ms  pattern 0 %8.3f ms  ratio %5.2f (target <= 2)\n", r[9], r[8],
                  Ratio(r[9], r[8]));
      std::printf("    the first repaint after changing to pattern 4: %.3f ms\n", r[10]);
      std::printf("  tablet, %d samples at %d/s into pane (0, 0) holding %d objects:\n", kSamples, kRate, 300);
      std::printf("    largest backlog %d samples (target <= 2; the mouse's %d)\n", static_cast<int>(r[4]),
                  static_cast<int>(r[5]));
      std::printf("    post to screen, median  tablet %8.3f ms  mouse %8.3f ms  ratio %5.2f (target <= 1.2)\n", r[0],
                  r[2], Ratio(r[0], r[2]));
      std::printf("    post to screen, p99     tablet %8.3f ms  mouse %8.3f ms  ratio %5.2f (target <= 1.2)\n", r[1],
                  r[3], Ratio(r[1], r[3]));
      if (r[11] > 0 || r[12] > 0)
        std::printf("    handed over by the feeding thread a period late, with the next (in the backlog only after"
                    " waiting a period): tablet %d, mouse %d\n",
                    static_cast<int>(r[11]), static_cast<int>(r[12]));
      if (r[6] > 0 || r[7] > 0)
        std::printf("    not on screen within %lld ms of being taken: tablet %d, mouse %d\n",
                    static_cast<long long>(kGiveUp.count()), static_cast<int>(r[6]), static_cast<int>(r[7]));
    }
    if (compositor) compositor->Kill();
    usleep(300000);
  }
  return status;
}

}  // namespace bench
