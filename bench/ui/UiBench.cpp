// Speed of the UI layer against its targets: a full repaint of a 1920 x 1080 window with
// skin-like sprites and text at 60 frames per second or more, and 1 000 000 messages per
// second posted from another thread with no allocation per message once running, and 1080p
// video pictures shown in a window at 30 per second or more. Each benchmark prints its rate,
// the target and their ratio (above 1 meets the target). On a scaled desktop the same window
// covers four times the device pixels at 200 %: its full repaint there should cost at most
// 2.5 times the one at 100 %.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchProcess.h"
#include "bench/ui/AllocationCounter.h"
#include "platform/av/VideoSurface.h"
#include "platform/base/Thread.h"
#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Font.h"
#include "platform/ui/gdiplus/Gdiplus.h"
#include "platform/ui/window/UiRuntime.h"
#include "platform/ui/window/VideoWindowSurface.h"
#include "platform/ui/window/Wnd.h"
#include "platform/ui/testing/UiTestSupport.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kBlits = 200;
constexpr int kTexts = 100;
constexpr double kTargetFps = 60;
constexpr double kTargetMessages = 1'000'000;
constexpr int kMessages = 100'000;
constexpr double kTargetVideoFps = 30;

// A sprite sheet like the skin's: 16 cells of 48 x 48 on a magenta key.
Gdiplus::Bitmap* SpriteSheet() {
  static Gdiplus::Bitmap sheet(192, 192, Gdiplus::PixelFormat32bppARGB);
  static bool drawn = false;
  if (!drawn) {
    Gdiplus::Graphics g(&sheet);
    Gdiplus::SolidBrush key(Gdiplus::Color(255, 255, 0, 255));
    g.FillRectangle(&key, 0, 0, 192, 192);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    for (int i = 0; i < 16; ++i) {
      Gdiplus::SolidBrush cell(Gdiplus::Color(255, static_cast<BYTE>(40 + i * 12), 120, static_cast<BYTE>(200 - i * 8)));
      g.FillEllipse(&cell, static_cast<Gdiplus::REAL>((i % 4) * 48 + 4), static_cast<Gdiplus::REAL>((i / 4) * 48 + 4),
                    40.0f, 40.0f);
    }
    drawn = true;
  }
  return &sheet;
}

// Paints what a busy skinned main window paints: background, 200 sprites (colour-keyed
// GDI+ images, GDI blits and transparent blits) and 100 labels; straight into the window, or
// as the skin's windows do, into a back buffer of the whole client area made at each paint
// and then copied into the window.
enum class Painting { Direct, BackBuffer };

class SkinWnd : public CWnd {
 public:
  explicit SkinWnd(Painting painting = Painting::Direct) : m_painting(painting) {}

 protected:
  void OnPaint() override {
    CPaintDC window(this);
    if (m_painting == Painting::Direct) {
      Paint(window);
      return;
    }
    CDC buffer;
    buffer.CreateCompatibleDC(&window);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&window, kWidth, kHeight);
    CBitmap* old = buffer.SelectObject(&bitmap);
    Paint(buffer);
    window.BitBlt(0, 0, kWidth, kHeight, &buffer, 0, 0, SRCCOPY);
    buffer.SelectObject(old);
  }

  void Paint(CDC& dc) {
    dc.FillSolidRect(0, 0, kWidth, kHeight, RGB(34, 34, 34));
    Gdiplus::Graphics g(dc);
    Gdiplus::ImageAttributes keyed;
    keyed.SetColorKey(Gdiplus::Color(255, 255, 0, 255), Gdiplus::Color(255, 255, 0, 255));
    CDC sprites;
    sprites.CreateCompatibleDC(&dc);
    CBitmap sheet;
    sheet.CreateCompatibleBitmap(&dc, 192, 192);
    CBitmap* old = sprites.SelectObject(&sheet);
    {
      Gdiplus::Graphics onSheet(sprites);
      onSheet.DrawImage(SpriteSheet(), 0, 0);
    }
    for (int i = 0; i < kBlits; ++i) {
      const int x = (i * 97) % (kWidth - 48);
      const int y = (i * 53) % (kHeight - 48);
      const int cell = i % 16;
      const int sx = (cell % 4) * 48, sy = (cell / 4) * 48;
      switch (i % 3) {
        case 0: g.DrawImage(SpriteSheet(), Gdiplus::Rect(x, y, 48, 48), sx, sy, 48, 48, Gdiplus::UnitPixel, &keyed); break;
        case 1: dc.BitBlt(x, y, 48, 48, &sprites, sx, sy, SRCCOPY); break;
        default: dc.TransparentBlt(x, y, 48, 48, &sprites, sx, sy, 48, 48, RGB(255, 0, 255)); break;
      }
    }
    sprites.SelectObject(old);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(254, 254, 254));
    CFont* oldFont = dc.SelectObject(&m_font);
    for (int i = 0; i < kTexts; ++i) {
      CRect r((i % 10) * 190 + 10, (i / 10) * 100 + 40, (i % 10) * 190 + 190, (i / 10) * 100 + 70);
      dc.DrawText(i % 2 ? "录制视频 Record" : "微课列表 0012.mp4", &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    dc.SelectObject(oldFont);
  }
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  int OnCreate(LPCREATESTRUCT) override {
    m_font.CreateFont(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "宋体");
    return 0;
  }

 private:
  Painting m_painting;
  CFont m_font;
};

void Report(benchmark::State& state, const char* name, double rate, double target) {
  state.counters[name] = rate;
  state.counters["target"] = target;
  state.counters["ratio"] = rate / target;
}

// Repaints the skinned full-HD window each round, shown by the toolkit or only drawn.
void Repaint(benchmark::State& state, bool show) {
  platform::ui::testing::EnsureUiRuntime();
  SkinWnd window;
  window.CreateEx(0, nullptr, "bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr);
  platform::ui::testing::ProcessMessages();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    window.Invalidate(FALSE);
    // Shown: WM_PAINT runs from the widget's paint and the surface goes to the backing store.
    if (show) platform::ui::ProcessPendingMessages();
    else window.UpdateWindow();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Report(state, "frames_per_s", static_cast<double>(state.iterations()) / seconds, kTargetFps);
}

// With this set the program only repaints and shows the full-HD window (logical pixels) that
// many times at the desktop's scale (QT_SCALE_FACTOR) and prints the milliseconds a round.
constexpr const char* kScaledRoundsVariable = "VELMAR_BENCH_SCALED_ROUNDS";
// Set too: the window paints through a back buffer.
constexpr const char* kBackBufferVariable = "VELMAR_BENCH_BACK_BUFFER";
constexpr double kScaledTarget = 2.5;

int RepaintScaledOnly(int rounds) {
  platform::ui::testing::EnsureUiRuntime();
  SkinWnd window(std::getenv(kBackBufferVariable) ? Painting::BackBuffer : Painting::Direct);
  window.CreateEx(0, nullptr, "bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr);
  platform::ui::testing::ProcessMessages();
  for (int i = 0; i < 3; ++i) {
    window.Invalidate(FALSE);
    platform::ui::ProcessPendingMessages();
  }
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) {
    window.Invalidate(FALSE);
    platform::ui::ProcessPendingMessages();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.3f\n", seconds * 1000.0 / rounds);
  window.DestroyWindow();
  return 0;
}

double ScaledRepaintMs(const char* scale, Painting painting = Painting::Direct) {
  setenv("QT_SCALE_FACTOR", scale, 1);
  setenv(kScaledRoundsVariable, "60", 1);
  if (painting == Painting::BackBuffer) setenv(kBackBufferVariable, "1", 1);
  const std::string output = bench::RunForOutput({"/proc/self/exe"});
  unsetenv(kBackBufferVariable);
  unsetenv(kScaledRoundsVariable);
  unsetenv("QT_SCALE_FACTOR");
  return std::atof(output.c_str());
}

// The full repaint shown at 1920 x 1080 x 1 beside the same window at 200 % (3840 x 2160
// device pixels), each in a program of its own, since the toolkit reads the scale once.
// Beside them the same two painted through a back buffer, as the skin's windows paint.
void BM_RepaintAndShowFullHdWindowAt4kX2(benchmark::State& state) {
  double at1 = 0, at2 = 0, buffered1 = 0, buffered2 = 0;
  for (auto _ : state) {
    at1 = ScaledRepaintMs("1");
    at2 = ScaledRepaintMs("2");
    buffered1 = ScaledRepaintMs("1", Painting::BackBuffer);
    buffered2 = ScaledRepaintMs("2", Painting::BackBuffer);
  }
  state.counters["buffered_ms_1080p_x1"] = buffered1;
  state.counters["buffered_ms_4k_x2"] = buffered2;
  state.counters["buffered_4k_x2_over_1080p"] = buffered1 > 0 ? buffered2 / buffered1 : 0;
  state.counters["ms_1080p_x1"] = at1;
  state.counters["ms_4k_x2"] = at2;
  state.counters["4k_x2_over_1080p"] = at1 > 0 ? at2 / at1 : 0;
  state.counters["target"] = kScaledTarget;
  state.counters["ratio"] = at2 > 0 ? kScaledTarget * at1 / at2 : 0;
}

void BM_RepaintFullHdSurface(benchmark::State& state) { Repaint(state, false); }
void BM_RepaintAndShowFullHdWindow(benchmark::State& state) { Repaint(state, true); }

class CountingWnd : public CWnd {
 public:
  long long received = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_APP) {
      ++received;
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

void BM_PostMessagesFromAnotherThread(benchmark::State& state) {
  platform::ui::testing::EnsureUiRuntime();
  CountingWnd window;
  window.CreateEx(0, nullptr, "bench", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
  const HWND hwnd = window.m_hWnd;
  const auto run = [&] {
    const long long before = window.received;
    auto poster = platform::StartThread("bench-post", [hwnd](std::stop_token) {
      for (int i = 0; i < kMessages; ++i) PostMessage(hwnd, WM_APP, static_cast<WPARAM>(i), 0);
    });
    while (window.received - before < kMessages) platform::ui::ProcessPendingMessages();
  };
  run();  // warms the queue's buffers up: the steady state allocates nothing per message
  double seconds = 0;
  long long allocations = 0;
  for (auto _ : state) {
    const long long allocationsBefore = AllocationCount();
    const auto start = std::chrono::steady_clock::now();
    run();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    allocations += AllocationCount() - allocationsBefore;
  }
  const double messages = static_cast<double>(state.iterations()) * kMessages;
  Report(state, "messages_per_s", messages / seconds, kTargetMessages);
  state.counters["allocations_per_message"] = static_cast<double>(allocations) / messages;
}

// A 1920 x 1080 YUV 4:2:0 picture presented and shown in a window of the given client size
// each round: the copy on present, the wake, the conversion and scaling into the window's
// surface and, the window being shown, the toolkit's paint of it.
void BM_VideoFullHdIntoWindow(benchmark::State& state) {
  platform::ui::testing::EnsureUiRuntime();
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  CWnd window;
  window.CreateEx(0, nullptr, "bench", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr);
  platform::ui::testing::ProcessMessages();
  platform::av::MemorySurface::Picture picture;
  picture.width = kWidth;
  picture.height = kHeight;
  picture.bytes.resize(static_cast<std::size_t>(kWidth) * kHeight * 3 / 2);
  for (std::size_t i = 0; i < picture.bytes.size(); ++i) picture.bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 1920);
  const platform::av::VideoFrame frame = picture.View();
  auto surface = platform::ui::VideoSurfaceOf(window.m_hWnd);
  const int shownBefore = surface->Counts().shown;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    surface->Present(frame);
    platform::ui::ProcessPendingMessages();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const int shown = surface->Counts().shown - shownBefore;
  Report(state, "frames_per_s", shown / seconds, kTargetVideoFps);
  window.DestroyWindow();
  // Beside it, the conversion alone into a buffer of the same size: what the window path adds
  // on top of the scaler it cannot do without.
  platform::av::BgraScaler bare;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4);
  constexpr int kBareRounds = 100;
  bare.Scale(frame, width, height, out.data(), width * 4);  // the scaler's set-up, as the window had it
  const auto bareStart = std::chrono::steady_clock::now();
  for (int i = 0; i < kBareRounds; ++i) bare.Scale(frame, width, height, out.data(), width * 4);
  const double bareSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - bareStart).count();
  state.counters["scale_only_per_s"] = kBareRounds / bareSeconds;
  state.counters["share_of_scale_only"] = (shown / seconds) / (kBareRounds / bareSeconds);
}

}  // namespace

BENCHMARK(BM_VideoFullHdIntoWindow)
    ->Args({1920, 1080})
    ->Args({1280, 720})
    ->Args({2560, 1440})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_RepaintFullHdSurface)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RepaintAndShowFullHdWindow)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PostMessagesFromAnotherThread)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RepaintAndShowFullHdWindowAt4kX2)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  if (const char* rounds = std::getenv(kScaledRoundsVariable)) return RepaintScaledOnly(std::atoi(rounds));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
