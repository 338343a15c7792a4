// The main program on a scaled desktop, as a teacher with a 4K panel meets it: started on a
// 3840×2160 screen at 200 % it shows what it shows on a 1920×1080 screen at 100 %, only at
// twice the pixels: the same layout, every pixel painted. The main page, the recording
// settings dialog, the editor page and the desktop tool bar are compared with their 1080p
// pictures, the 4K ones scaled down by 2; a 2560×1440 screen at 150 % (a logical 1707×960)
// is pictured too. A recording on the 4K screen has the device size of its region.
//
// The pictures are kept as test-output/app/hidpi_<w>x<h>_x<ratio>_<page>.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/base/Tick.h"
#include "platform/x11/XDisplay.h"
#include "tests/support/AvSession.h"
#include "tests/support/MainProgramRun.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;
using namespace testing_support;
using platform::x11::TopLevelWindow;
using platform::x11::XDisplay;

namespace {

struct Screen {
  int width, height;
  const char* ratioText;  // as the desktop sets QT_SCALE_FACTOR
  double ratio;
  std::string Name() const { return std::to_string(width) + "x" + std::to_string(height) + "_x" + ratioText; }
  bool SameLogicalScreen() const { return width == 1920 * ratio && height == 1080 * ratio; }
};
const Screen kScreens[] = {{1920, 1080, "1", 1.0}, {2560, 1440, "1.5", 1.5}, {3840, 2160, "2", 2.0}};

enum class Page { Main, RecordSettings, Editor, Desktop };
struct PageCase {
  Page page;
  const char* name;
};
const PageCase kPages[] = {{Page::Main, "main"},
                           {Page::RecordSettings, "recordset"},
                           {Page::Editor, "editor"},
                           {Page::Desktop, "desktop"}};

// The simple-edit page's tool bar: its advanced edit button ("bianji" of the skin).
constexpr int kAdvancedEditX = 550, kAdvancedEditY = 71;

// The mean difference per channel (of 255) that a 4K page scaled down by 2 may show against
// its 1080p picture. Measured 0.02 to 0.36 (the camera's picture is drawn at the device pixels
// and scales down a little differently); an unpainted quarter of the screen is near 60.
constexpr double kMeanDifferenceBound = 1.5;

// A still camera picture: the pictures of two runs can be compared.
constexpr const char* kStillCamera = "Doc Camera@0AC8:C498,0AC8:C497=smptebars";

// The whole screen of $DISPLAY as the user sees it (without the pointer).
bool SaveScreenPng(const Screen& screen, const fs::path& png) {
  const char* display = std::getenv("DISPLAY");
  std::string output;
  const int code = RunToEnd({"ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-draw_mouse", "0", "-video_size",
                             std::to_string(screen.width) + "x" + std::to_string(screen.height), "-i", display,
                             "-frames:v", "1", png.string()},
                            &output);
  EXPECT_EQ(code, 0) << output;
  return code == 0;
}

// A picture as 1920×1080 RGB, scaled down by area (each pixel the mean of those it covers).
std::vector<unsigned char> At1080p(const fs::path& png) {
  const fs::path raw = png.parent_path() / (png.stem().string() + ".rgb");
  std::string output;
  RunToEnd({"ffmpeg", "-loglevel", "error", "-y", "-i", png.string(), "-vf", "scale=1920:1080:flags=area", "-f",
            "rawvideo", "-pix_fmt", "rgb24", raw.string()},
           &output);
  std::ifstream in(raw, std::ios::binary);
  std::vector<unsigned char> pixels((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::error_code ec;
  fs::remove(raw, ec);
  return pixels;
}

struct Difference {
  double mean = 0;        // mean absolute difference per channel, 0..255
  int unpaintedBlocks = 0;  // 16×16 blocks black in the scaled picture, not in the 1080p one
};

Difference Compare(const std::vector<unsigned char>& reference, const std::vector<unsigned char>& scaled) {
  Difference d;
  constexpr int kWidth = 1920, kHeight = 1080, kBlock = 16;
  if (reference.size() != scaled.size() || reference.size() != static_cast<std::size_t>(kWidth * kHeight * 3)) {
    d.mean = 255;
    d.unpaintedBlocks = kWidth * kHeight;
    return d;
  }
  long long sum = 0;
  for (std::size_t i = 0; i < reference.size(); ++i) sum += std::abs(int{reference[i]} - int{scaled[i]});
  d.mean = static_cast<double>(sum) / static_cast<double>(reference.size());
  for (int by = 0; by < kHeight / kBlock; ++by) {
    for (int bx = 0; bx < kWidth / kBlock; ++bx) {
      int blackScaled = 0, blackReference = 0;
      for (int y = by * kBlock; y < (by + 1) * kBlock; ++y) {
        for (int x = bx * kBlock; x < (bx + 1) * kBlock; ++x) {
          const std::size_t i = static_cast<std::size_t>((y * kWidth + x) * 3);
          blackScaled += scaled[i] + scaled[i + 1] + scaled[i + 2] < 6;
          blackReference += reference[i] + reference[i + 1] + reference[i + 2] < 6;
        }
      }
      if (blackScaled == kBlock * kBlock && blackReference < kBlock * kBlock / 2) ++d.unpaintedBlocks;
    }
  }
  return d;
}

// The program started on the screen of $DISPLAY at its ratio, driven in logical pixels as on a
// 1080p screen: every point is multiplied by the ratio on its way to the server.
class ScaledRun {
 public:
  explicit ScaledRun(const Screen& screen) : m_screen(screen) {}

  void Start(ProgramFolder folder = ProgramFolder::ProgramOnly) {
    // Every run from the settings of a first start: nothing one run turned (the camera's
    // picture, its zoom) carries over into the next one's picture.
    std::error_code ec;
    fs::remove(GetDataFolder(FolderCreation::IfMissing) / "config.db", ec);
    setenv("QT_SCALE_FACTOR", m_screen.ratioText, 1);
    m_run.Start(folder, kStillCamera);
    unsetenv("QT_SCALE_FACTOR");
    Result<XDisplay> display = XDisplay::Open();
    ASSERT_TRUE(display) << display.error().text;
    m_display.emplace(std::move(*display));
    // Mapped is not painted: a row through the frame's middle must show more than black.
    const bool painted = WaitUntil([&] { return Painted(m_run.Frame().rect); }, 60000);
    ASSERT_TRUE(painted) << "the main frame never painted";
    // The camera's view is white until its first picture, which a loaded machine may bring
    // seconds after the frame.
    const bool picture = WaitUntil([&] { return ShowsCameraPicture(m_run.Frame().rect); }, 60000);
    ASSERT_TRUE(picture) << "the camera's picture never showed";
    Sleep(1000);
  }

  MainProgramRun& Run() { return m_run; }
  // The main frame in logical pixels.
  RECT Frame() const { return LogicalRect(m_run.Frame().rect); }
  RECT LogicalRect(const RECT& r) const {
    return RECT{Logical(r.left), Logical(r.top), Logical(r.right), Logical(r.bottom)};
  }
  LONG Logical(LONG device) const { return static_cast<LONG>(std::lround(device / m_screen.ratio)); }
  int Device(int logical) const { return static_cast<int>(std::floor(logical * m_screen.ratio + 0.5)); }

  void Click(int x, int y) {
    EXPECT_TRUE(m_display->MovePointer(Device(x), Device(y)));
    Sleep(80);
    EXPECT_TRUE(m_display->ClickAt(Device(x), Device(y)));
  }
  // Clicks and waits for a window of the program that was not shown before.
  std::optional<TopLevelWindow> ClickForNewWindow(int x, int y) {
    std::vector<platform::x11::WindowId> before;
    for (const TopLevelWindow& w : m_run.Shown()) before.push_back(w.id);
    Click(x, y);
    std::optional<TopLevelWindow> found;
    WaitUntil(
        [&] {
          for (const TopLevelWindow& w : m_run.Shown()) {
            if (std::find(before.begin(), before.end(), w.id) == before.end()) found = w;
          }
          return found.has_value();
        },
        15000);
    return found;
  }
  // Whether more than half the pixels of a row through the middle of that screen rectangle
  // (device pixels) are more than black.
  bool Painted(const RECT& rect) {
    const LONG y = (rect.top + rect.bottom) / 2;
    Result<std::vector<std::uint32_t>> row = m_display->ReadPixels(RECT{rect.left, y, rect.right, y + 1});
    if (!row || row->empty()) return false;
    const auto lit = std::count_if(row->begin(), row->end(), [](std::uint32_t p) { return p != 0; });
    return lit * 2 > static_cast<long>(row->size());
  }

  // Whether a row through the camera's view (the middle of the frame, device pixels) shows
  // colours: its picture's bars, not the white it shows before it.
  bool ShowsCameraPicture(const RECT& frame) {
    const LONG width = frame.right - frame.left, y = frame.top + (frame.bottom - frame.top) * 3 / 10;
    Result<std::vector<std::uint32_t>> row =
        m_display->ReadPixels(RECT{frame.left + width * 35 / 100, y, frame.left + width * 55 / 100, y + 1});
    if (!row || row->empty()) return false;
    const auto coloured = std::count_if(row->begin(), row->end(), [](std::uint32_t p) {
      const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
      return std::max({r, g, b}) - std::min({r, g, b}) > 96;
    });
    return coloured * 4 > static_cast<long>(row->size());
  }

  // Waits until the screen holds still (two looks at rows across it a moment apart agree):
  // a window just shown on a loaded machine may still be painting.
  void WaitStill() {
    const auto look = [&] {
      std::vector<std::uint32_t> rows;
      const SIZE size = m_display->ScreenSize();
      for (int i = 1; i < 16; ++i) {
        const LONG y = size.cy * i / 16;
        Result<std::vector<std::uint32_t>> row = m_display->ReadPixels(RECT{0, y, size.cx, y + 1});
        if (row) rows.insert(rows.end(), row->begin(), row->end());
      }
      return rows;
    };
    std::vector<std::uint32_t> before = look();
    WaitUntil(
        [&] {
          Sleep(700);
          std::vector<std::uint32_t> now = look();
          const bool still = now == before;
          before = std::move(now);
          return still;
        },
        20000);
  }
  void Key(std::uint32_t keysym) { EXPECT_TRUE(m_display->PressKey(keysym)); }
  void Point(int x, int y) { EXPECT_TRUE(m_display->MovePointer(Device(x), Device(y))); }

 private:
  Screen m_screen;
  MainProgramRun m_run;
  std::optional<XDisplay> m_display;
};

// Brings the page up on a started program; false (with the failure reported) when it cannot.
bool OpenPage(ScaledRun& run, Page page) {
  const RECT frame = run.Frame();
  const int barY = frame.bottom - 36;
  switch (page) {
    case Page::Main:
      // The pointer rests where it rests in every run: no button is hovered differently.
      run.Point(frame.right - 5, frame.top + 300);
      return true;
    case Page::RecordSettings: {
      // The record pop-up above its button on the bottom bar, then its details button.
      const int popUpLeft = frame.left + 5, popUpY = barY - 54;
      run.Click(frame.left + 225, barY);
      Sleep(100);
      run.Point(popUpLeft + 100, popUpY);
      // The pop-up row is low; the main frame and the camera's view hold the point too.
      const bool popUp = WaitUntil(
          [&] {
            for (const TopLevelWindow& w : run.Run().Shown()) {
              const RECT r = run.LogicalRect(w.rect);
              if (CRect(r).PtInRect(CPoint(popUpLeft + 100, popUpY)) && r.bottom - r.top < 100) return true;
            }
            return false;
          },
          10000);
      if (!popUp) {
        ADD_FAILURE() << "no record pop-up";
        return false;
      }
      Sleep(500);
      const auto dialog = run.ClickForNewWindow(popUpLeft + 530, popUpY);
      EXPECT_TRUE(run.Run().WaitForLog({"主界面  ：录制设置：详细设置"})) << "the details button was not pressed";
      EXPECT_TRUE(dialog) << "no recording settings dialog";
      return dialog.has_value();
    }
    case Page::Editor: {
      // The left pane's edit button opens the simple-edit page; its advanced edit the editor.
      run.Click(147, 65);
      if (!run.Run().WaitForLog({"主界面  ：普通编辑"})) {
        ADD_FAILURE() << "no simple-edit page";
        return false;
      }
      Sleep(1500);
      run.Click(kAdvancedEditX, kAdvancedEditY);
      const bool shown = run.Run().WaitForLog({"普通编辑：高级编辑"});
      EXPECT_TRUE(shown) << "no editor page";
      if (!shown) return false;
      // A loaded machine builds the page for seconds after that, the screen unchanged meanwhile:
      // it is up once its tracks, a fifth of the frame above its bottom, are painted.
      const RECT device = run.Run().Frame().rect;
      const LONG tracksY = device.top + (device.bottom - device.top) * 4 / 5;
      const bool painted =
          WaitUntil([&] { return run.Painted(RECT{device.left, tracksY, device.right, tracksY + 1}); }, 30000);
      EXPECT_TRUE(painted) << "the editor's tracks never painted";
      return painted;
    }
    case Page::Desktop: {
      // The mode buttons start 80 pixels right of the bar's middle, 105 apart; desktop is the fourth.
      const int barLeft = frame.left + 1, barWidth = frame.right - frame.left - 2;
      run.Click(barLeft + barWidth / 2 + 80 + 105 * 3 + 52, frame.bottom - 1 - 33);
      const bool bar = WaitUntil([&] { return run.Run().ShownTitled(kDeskTitle).has_value(); }, 20000);
      EXPECT_TRUE(bar) << "no desktop tool bar";
      // The screen goes black while the desktop's canvas comes up; the bar shows after it.
      const bool painted = bar && WaitUntil([&] { return run.Painted(run.Run().ShownTitled(kDeskTitle)->rect); }, 30000);
      EXPECT_TRUE(painted) << "the desktop tool bar never painted";
      return painted;
    }
  }
  return false;
}

fs::path PagePng(const Screen& screen, const char* page) {
  return TestOutputDir("app") / ("hidpi_" + screen.Name() + "_" + page + ".png");
}

TEST(HiDpiEndToEnd, EveryPageLooksAlikeAtEachRatioAndIsPaintedWhole) {
  ASSERT_TRUE(AvSession::Get().Ok());
  std::vector<std::vector<RECT>> frames(std::size(kScreens));
  for (std::size_t s = 0; s < std::size(kScreens); ++s) {
    const Screen& screen = kScreens[s];
    SCOPED_TRACE(screen.Name());
    SoundServer server(std::to_string(screen.width) + "x" + std::to_string(screen.height) + "x24");
    ASSERT_TRUE(server.Running());
    for (const PageCase& p : kPages) {
      SCOPED_TRACE(p.name);
      ScaledRun run(screen);
      ASSERT_NO_FATAL_FAILURE(run.Start());
      frames[s].push_back(run.Frame());
      if (!OpenPage(run, p.page)) continue;
      Sleep(1000);
      run.WaitStill();
      SaveScreenPng(screen, PagePng(screen, p.name));
    }
  }
  // The main frame keeps its logical place and size where the logical screen is the same
  // (2560 × 1440 at 150 % is a logical 1707 × 960: pictures only).
  for (std::size_t s = 1; s < std::size(kScreens); ++s) {
    if (!kScreens[s].SameLogicalScreen()) continue;
    for (std::size_t i = 0; i < frames[s].size() && i < frames[0].size(); ++i) {
      EXPECT_NEAR(frames[s][i].left, frames[0][i].left, 1) << kScreens[s].Name();
      EXPECT_NEAR(frames[s][i].top, frames[0][i].top, 1) << kScreens[s].Name();
      EXPECT_NEAR(frames[s][i].right, frames[0][i].right, 1) << kScreens[s].Name();
      EXPECT_NEAR(frames[s][i].bottom, frames[0][i].bottom, 1) << kScreens[s].Name();
    }
  }
  for (const PageCase& p : kPages) {
    SCOPED_TRACE(p.name);
    const std::vector<unsigned char> reference = At1080p(PagePng(kScreens[0], p.name));
    for (std::size_t s = 1; s < std::size(kScreens); ++s) {
      if (!kScreens[s].SameLogicalScreen()) continue;
      SCOPED_TRACE(kScreens[s].Name());
      const Difference d = Compare(reference, At1080p(PagePng(kScreens[s], p.name)));
      std::printf("hidpi %s %s: mean difference %.2f, unpainted blocks %d\n", p.name, kScreens[s].Name().c_str(), d.mean,
                  d.unpaintedBlocks);
      EXPECT_EQ(d.unpaintedBlocks, 0);
      EXPECT_LT(d.mean, kMeanDifferenceBound);
    }
  }
}

// F7 with the pointer on the main frame, the countdown, four seconds of lesson and F9: the
// recording's file as the log names it; empty when the program never says it finished.
fs::path RecordLesson(ScaledRun& run) {
  constexpr std::uint32_t kKeyF7 = 0xffc4, kKeyF9 = 0xffc6;  // X keysyms
  const RECT frame = run.Frame();
  run.Point((frame.left + frame.right) / 2, frame.top + 20);
  Sleep(300);
  const std::size_t before = run.Run().Lines().size();
  run.Key(kKeyF7);
  // The countdown's last number stays until the recorder records: the lesson starts at its end.
  if (!run.Run().WaitForLog({"主界面  ：开始录制", "主程序  ：倒计时结束（"}, 3 * kProgramLimitMs)) return {};
  Sleep(4000);
  run.Key(kKeyF9);
  // A 4K region's encoder runs at a quarter of real time on a machine loaded to four times its
  // cores: the file is finished that much later.
  const std::string finished = "主界面  ：结束录制（";
  if (!run.Run().WaitForLog({finished}, 3 * kProgramLimitMs)) return {};
  const std::vector<std::string> lines = run.Run().Lines();
  for (std::size_t i = before; i < lines.size(); ++i) {
    const std::size_t end = lines[i].find("）  ");
    if (lines[i].find(finished) != std::string::npos && end != std::string::npos)
      return fs::path(lines[i].substr(end + std::string("）  ").size()));
  }
  return {};
}

// The same region recorded at 100 % on 1080p and at 200 % on 4K: the 4K recording has twice
// the width and height, the device pixels of the region, not its logical ones.
TEST(HiDpiEndToEnd, ARegionRecordedAt200PercentHasItsDeviceSize) {
  ASSERT_TRUE(AvSession::Get().Ok());
  int widths[2] = {0, 0}, heights[2] = {0, 0}, bitrates[2] = {0, 0};
  const Screen screens[2] = {kScreens[0], kScreens[2]};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(screens[i].Name());
    SoundServer server(std::to_string(screens[i].width) + "x" + std::to_string(screens[i].height) + "x24");
    ASSERT_TRUE(server.Running());
    ScaledRun run(screens[i]);
    ASSERT_NO_FATAL_FAILURE(run.Start(ProgramFolder::WithRecorder));
    const fs::path video = RecordLesson(run);
    std::string log;
    for (const std::string& line : run.Run().Lines()) {
      log += line + "\n";
      if (const std::size_t rate = line.find(" -b:v "); rate != std::string::npos && bitrates[i] == 0)
        bitrates[i] = std::atoi(line.c_str() + rate + 6);
    }
    ASSERT_TRUE(fs::exists(video)) << video << "; the program's log:\n" << log;
    const std::string size = ProbePictureSize(video.string());
    if (std::sscanf(size.c_str(), "%dx%d", &widths[i], &heights[i]) != 2) {
      // Kept to be looked at: the test's home goes with it.
      const fs::path kept = TestOutputDir("app") / ("hidpi_recording_" + screens[i].Name() + ".mp4");
      fs::copy_file(video, kept, fs::copy_options::overwrite_existing);
      FAIL() << "no picture size in the recording, kept as " << kept << " (" << fs::file_size(kept)
             << " bytes); the program's log:\n" << log;
    }
    std::printf("hidpi recording at %s: %s\n", screens[i].Name().c_str(), size.c_str());
  }
  EXPECT_GT(widths[0], 0);
  // The recorder keeps even sizes: an odd logical size loses a pixel at 100 % only.
  EXPECT_NEAR(widths[1], 2 * widths[0], 2);
  EXPECT_NEAR(heights[1], 2 * heights[0], 2);
  // Four times the pixels want more than the rate of the logical region: held to it, the
  // encoder squeezed each 4K picture again and again and fell far behind real time.
  EXPECT_GT(bitrates[1], 2 * bitrates[0]) << bitrates[0] << "K at 100 %, " << bitrates[1] << "K at 200 %";
}

}  // namespace
