// The hot keys as a teacher uses them, on the test's private X and sound servers: F7, F8 and
// F9 pressed through another client (the window system's test keyboard), with the pointer
// away from the main window, start a recording after its countdown, pause it and finish it,
// and the video folder holds the first recording.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

#include "core/db/ConfigKeys.h"
#include "core/FileUtils.h"
#include "core/db/SqliteDb.h"
#include "platform/base/Tick.h"
#include "platform/sys/ChildProcess.h"
#include "platform/x11/XDisplay.h"
#include "tests/core/AppTestUtil.h"
#include "tests/platform/SysTestUtil.h"
#include "tests/support/AvSession.h"
#include "tests/support/CountdownOnScreen.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;
using platform::sys::ChildProcess;
using platform::x11::TopLevelWindow;
using platform::x11::XDisplay;
using namespace testing_support;

namespace {

constexpr DWORD kLimitMs = 30000;
constexpr std::uint32_t kKeyF7 = 0xffc4;  // X keysyms
constexpr std::uint32_t kKeyF8 = 0xffc5;
constexpr std::uint32_t kKeyF9 = 0xffc6;

TEST(HotKeyEndToEnd, F7F8AndF9FromAnotherClientRecordPauseAndFinish) {
  ASSERT_TRUE(AvSession::Get().Ok());
  Result<XDisplay> display = XDisplay::Open();
  ASSERT_TRUE(display) << display.error().text;
  const fs::path folder = MakeTempDir("program");
  const fs::path program = folder / UniqueName("VelmarWeiKe");
  fs::copy_file(BinDir() / "VelmarWeiKe", program);
  fs::create_symlink(fs::read_symlink(BinDir() / "Tarvix"), folder / "Tarvix");
  setenv("VELMAR_FAKE_CAMERAS", "Doc Camera@0AC8:C498,0AC8:C497=testsrc2", 1);
  const fs::path data = GetDataFolder(FolderCreation::IfMissing);
  ForgetEarlierExit();

  auto child = ChildProcess::Start({program.string()});
  ASSERT_TRUE(child) << child.error().text;
  unsetenv("VELMAR_FAKE_CAMERAS");
  std::optional<TopLevelWindow> frame;
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (const TopLevelWindow& w : display->WindowsOfProcess(child->Pid())) {
          if (w.viewable) frame = w;
        }
        return frame.has_value();
      },
      kLimitMs));
  ASSERT_TRUE(WaitUntil([&] { return ContainsInOrder(ReadLogLines(data), {"主程序  ：Velmar微课程序开始工作..."}); },
                        kLimitMs));
  GetSqliteDb().Open();
  const fs::path videoFolder = fs::path(GetSqliteDb().GetConfig(kCfgSavePath)) / "Video";
  GetSqliteDb().Close();
  fs::remove(videoFolder / "QM_0001.mp4");
  // The keys are the screen's: the pointer stays off the program's window.
  AvSession::Get().MovePointer(AvSession::kScreenWidth - 1, AvSession::kScreenHeight - 1);
  CountdownOnScreen countdown(*display, child->Pid());
  AvSession::Get().PressKey(kKeyF7);
  // The lesson begins when the countdown is gone from the screen; some of it, then the pause.
  ASSERT_TRUE(countdown.WaitUntilGone(kLimitMs)) << "no countdown came and went";
  ASSERT_TRUE(ContainsInOrder(ReadLogLines(data), {"主界面  ：开始录制"}));
  Sleep(3000);
  const double lesson = (GetTickCount() - countdown.TickGone()) / 1000.0;
  AvSession::Get().PressKey(kKeyF8);
  ASSERT_TRUE(WaitUntil([&] { return ContainsInOrder(ReadLogLines(data), {"主界面  ：开始录制", "主界面  ：暂停录制"}); },
                        kLimitMs));
  // Past the refusal window after a pause, F9 finishes.
  Sleep(1500);
  AvSession::Get().PressKey(kKeyF9);
  // Joining the segments takes its time on a loaded machine.
  ASSERT_TRUE(WaitUntil([&] { return ContainsInOrder(ReadLogLines(data), {"主界面  ：暂停录制", "主界面  ：结束录制（"}); },
                        3 * kLimitMs))
      << ReadLogLines(data).back();
  const fs::path video = videoFolder / "QM_0001.mp4";
  EXPECT_TRUE(fs::exists(video)) << video;
  // What came between the countdown's going and the pause, nothing of the pause.
  const double length = ProbeDuration(video.string());
  std::printf("%.3f s of lesson before the pause gave %.3f s\n", lesson, length);
  EXPECT_NEAR(length, lesson, 0.3);
  child->Kill();
  child->Wait(INFINITE);
}

}  // namespace
