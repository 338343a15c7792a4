// A desktop-mode recording as a teacher makes one, on the test's private X and sound servers:
// the desktop button of the main window brings the tool window, the custom area (its picker
// cancelled) lies on the stored region, start and stop record it, the file has the region's
// size, and the way back shows the main window again (its picture, saved for a look, shows the
// recording in the video list).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/db/ConfigKeys.h"
#include "core/FileUtils.h"
#include "core/db/SqliteDb.h"
#include "platform/base/Tick.h"
#include "platform/sys/ChildProcess.h"
#include "platform/x11/XDisplay.h"
#include "tests/core/AppTestUtil.h"
#include "tests/platform/SysTestUtil.h"
#include "tests/support/AvSession.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;
using platform::sys::ChildProcess;
using platform::x11::TopLevelWindow;
using platform::x11::XDisplay;
using namespace testing_support;

namespace {

constexpr DWORD kLimitMs = kProgramLimitMs;
// The stored custom region: 640 x 360 inside the 1366 x 768 test screen.
constexpr RECT kRegion{200, 150, 840, 510};

// Puts the stored custom region back as it was when the test ends: the tests of one run share
// the store.
struct StoredRegion {
  StoredRegion() {
    if (!GetSqliteDb().Open()) return;
    before = GetSqliteDb().GetConfig(kCfgDesktopRecordRect);
    ok = SaveDesktopRecordRect(kRegion.left, kRegion.top, kRegion.right, kRegion.bottom) != FALSE;
    GetSqliteDb().Close();
  }
  ~StoredRegion() {
    if (!GetSqliteDb().Open()) return;
    GetSqliteDb().SetConfig(kCfgDesktopRecordRect, before);
    GetSqliteDb().Close();
  }
  std::string before;
  bool ok = false;
};

class DeskTopEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AvSession::Get().Ok());
    Result<XDisplay> display = XDisplay::Open();
    ASSERT_TRUE(display) << display.error().text;
    m_display.emplace(std::move(*display));
    m_data = GetDataFolder(FolderCreation::IfMissing);
    ForgetEarlierExit();
    m_earlierLines = ReadLogLines(m_data).size();
  }

  void TearDown() override {
    if (m_child) {
      m_child->Kill();
      m_child->Wait(INFINITE);
    }
  }

  // This run's log lines only.
  std::vector<std::string> RunLines() {
    std::vector<std::string> lines = ReadLogLines(m_data);
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(m_earlierLines, lines.size())));
    return lines;
  }
  bool WaitForLog(const std::vector<std::string>& lines, DWORD limitMs = kLimitMs) {
    return WaitUntil([&] { return ContainsInOrder(RunLines(), lines); }, limitMs);
  }
  std::optional<TopLevelWindow> Shown(const std::string& title) {
    for (const TopLevelWindow& w : m_display->WindowsOfProcess(m_child->Pid())) {
      if (w.viewable && w.title == title) return w;
    }
    return std::nullopt;
  }
  void ClickAt(int x, int y, int button = 1) {
    AvSession::Get().MovePointer(x, y);
    Sleep(200);
    AvSession::Get().SetButton(button, true);
    Sleep(80);
    AvSession::Get().SetButton(button, false);
  }
  // The centre of a tool bar item given in the tool bar's own coordinates: the tool bar lies
  // 10 px right of the tool window's left edge and below its 32-px caption.
  void ClickItem(const TopLevelWindow& tool, int x, int y) { ClickAt(tool.rect.left + 10 + x, tool.rect.top + 32 + y); }
  void Screenshot(const std::string& name) {
    const fs::path png = TestOutputDir("board") / name;
    RunToEnd({"ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-i", AvSession::Get().Display(), "-frames:v", "1",
              png.string()});
  }

  std::optional<XDisplay> m_display;
  fs::path m_data;
  std::size_t m_earlierLines = 0;
  std::optional<ChildProcess> m_child;
};

TEST_F(DeskTopEndToEnd, ACustomRegionRecordedInDesktopModeHasItsSizeAndIsListedBackInTheMainWindow) {
  const StoredRegion stored;
  ASSERT_TRUE(stored.ok);
  const fs::path folder = MakeTempDir("program");
  const fs::path program = folder / UniqueName("VelmarWeiKe");
  fs::copy_file(BinDir() / "VelmarWeiKe", program);
  fs::create_symlink(fs::read_symlink(BinDir() / "Tarvix"), folder / "Tarvix");
  setenv("VELMAR_FAKE_CAMERAS", "Doc Camera@0AC8:C498,0AC8:C497=testsrc2", 1);
  auto child = ChildProcess::Start({program.string()});
  unsetenv("VELMAR_FAKE_CAMERAS");
  ASSERT_TRUE(child) << child.error().text;
  m_child.emplace(std::move(*child));
  ASSERT_TRUE(WaitForLog({"主程序  ：Velmar微课程序开始工作..."}));
  std::optional<TopLevelWindow> frame;
  ASSERT_TRUE(WaitUntil([&] { return (frame = Shown(kMainTitle)).has_value(); }, kLimitMs));

  // The desktop button: the fourth mode button along the frame's foot (Chinese skin).
  const int barLeft = frame->rect.left + 1;
  const int barWidth = frame->rect.right - frame->rect.left - 2;
  ClickAt(barLeft + barWidth / 2 + 80 + 315 + 52, frame->rect.bottom - 1 - 33);
  ASSERT_TRUE(WaitForLog({"主界面  ：桌面模式"}));
  std::optional<TopLevelWindow> tool;
  ASSERT_TRUE(WaitUntil([&] { return (tool = Shown(kDeskTitle)).has_value() && !Shown(kMainTitle); }, kLimitMs))
      << "the tool window replaces the main window";
  EXPECT_EQ(tool->rect.right, AvSession::kScreenWidth - 4) << "at the right edge";
  // The tool window must not slide away while the test clicks it: the pointer stays on it.
  AvSession::Get().MovePointer(tool->rect.left + 90, tool->rect.top + 200);
  Sleep(600);

  // "Custom": the picker comes over the screen; a right click cancels it, which leaves the
  // custom area on the stored region.
  ClickItem(*tool, 80, 292);
  Sleep(1500);
  ClickAt(AvSession::kScreenWidth / 2, AvSession::kScreenHeight / 2, 3);
  Sleep(1500);

  // Start, some lesson after the countdown, stop.
  ClickItem(*tool, 80, 352);
  // The countdown holds its last number until the recorder records, seconds on a loaded
  // machine: the lesson's three seconds count from its end.
  ASSERT_TRUE(WaitForLog({"电脑桌面:开始录制", "主程序  ：倒计时结束（"}, 3 * kLimitMs));
  Sleep(3000);
  // The tool window slid up out of view when the recording started; the strip brings it back.
  ASSERT_TRUE(WaitUntil([&] { return Shown(kDeskTitle).has_value(); }, 5000));
  AvSession::Get().MovePointer(tool->rect.left + 90, 0);
  ASSERT_TRUE(WaitUntil(
      [&] {
        const std::optional<TopLevelWindow> now = Shown(kDeskTitle);
        return now && now->rect.top >= 0;
      },
      5000))
      << "the tool window came back";
  tool = Shown(kDeskTitle);
  ASSERT_TRUE(tool);
  AvSession::Get().MovePointer(tool->rect.left + 90, tool->rect.top + 200);
  Sleep(300);
  ClickItem(*tool, 108, 352);
  ASSERT_TRUE(WaitForLog({"电脑桌面:开始录制", "电脑桌面：结束录制（"}, 3 * kLimitMs));
  fs::path video;
  for (const std::string& line : RunLines()) {
    const std::size_t end = line.find("）  ");
    if (line.find("电脑桌面：结束录制（") != std::string::npos && end != std::string::npos) {
      video = fs::path(line.substr(end + std::string("）  ").size()));
    }
  }
  ASSERT_FALSE(video.empty());
  ASSERT_TRUE(fs::exists(video)) << video;
  EXPECT_EQ(ProbePictureSize(video.string()), "640x360");

  // Back to the main window.
  tool = Shown(kDeskTitle);
  ASSERT_TRUE(tool);
  ClickItem(*tool, 80, 392);
  ASSERT_TRUE(WaitForLog({"电脑桌面：结束录制（", "电脑桌面：返回主界面"}));
  EXPECT_TRUE(WaitUntil([&] { return Shown(kMainTitle).has_value() && !Shown(kDeskTitle); }, kLimitMs));
  Sleep(1000);
  Screenshot("desktop-recording-back-to-main.png");
}

}  // namespace
