// A recording as a teacher makes one, on the test's private X and sound servers: F7 in the
// main window counts down and records, F9 finishes, and the video folder holds the first
// recording with picture and sound of the length recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <optional>

#include "core/ConfigKeys.h"
#include "core/FileUtils.h"
#include "core/SqliteDb.h"
#include "platform/base/Tick.h"
#include "platform/sys/ChildProcess.h"
#include "platform/x11/XDisplay.h"
#include "tests/core/AppTestUtil.h"
#include "tests/platform/SysTestUtil.h"
#include "tests/support/AvSession.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;
using platform::sys::ChildProcess;
using platform::x11::TopLevelWindow;
using platform::x11::XDisplay;
using namespace testing_support;

namespace {

constexpr DWORD kLimitMs = 30000;
// The X server's key codes of its own keyboard map.
constexpr std::uint32_t kKeyF7 = 0xffc4;  // X keysyms
constexpr std::uint32_t kKeyF9 = 0xffc6;

bool WaitUntil(const std::function<bool()>& done, DWORD limitMs) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > limitMs) return false;
    Sleep(50);
  }
  return true;
}

// The length of the file's picture in seconds; negative when it cannot be read.
double VideoDuration(const fs::path& file) {
  std::string out;
  RunToEnd({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "stream=duration", "-of", "csv=p=0",
            file.string()},
           &out);
  return out.empty() ? -1 : std::atof(out.c_str());
}

std::string StreamTypes(const fs::path& file) {
  std::string out;
  RunToEnd({"ffprobe", "-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", file.string()}, &out);
  return out;
}

TEST(RecordEndToEnd, F7CountsDownAndRecordsF9FinishesTheFirstVideo) {
  ASSERT_TRUE(AvSession::Get().Ok());
  Result<XDisplay> display = XDisplay::Open();
  ASSERT_TRUE(display) << display.error().text;
  const fs::path folder = MakeTempDir("program");
  const fs::path program = folder / UniqueName("VelmarWeiKe");
  fs::copy_file(BinDir() / "VelmarWeiKe", program);
  fs::create_symlink(fs::read_symlink(BinDir() / "Tarvix"), folder / "Tarvix");
  setenv("VELMAR_FAKE_CAMERAS", "Doc Camera=testsrc2", 1);
  const fs::path data = GetDataFolder(FolderCreation::IfMissing);
  const std::unique_ptr<AvSession::Tone> tone = AvSession::Get().PlayTone(440);

  auto child = ChildProcess::Start({program.string()});
  ASSERT_TRUE(child) << child.error().text;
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
  // Keys go to the window under the pointer (no window manager gives the focus).
  AvSession::Get().MovePointer((frame->rect.left + frame->rect.right) / 2, frame->rect.top + 20);
  Sleep(300);
  AvSession::Get().PressKey(kKeyF7);
  ASSERT_TRUE(WaitUntil([&] { return ContainsInOrder(ReadLogLines(data), {"主界面  ：开始录制"}); }, kLimitMs));
  GetSqliteDb().Open();
  const fs::path videoFolder = fs::path(GetSqliteDb().GetConfig(kCfgSavePath)) / "Video";
  GetSqliteDb().Close();
  // As a teacher does it: the countdown's 3 s, then 5 s of lesson.
  Sleep(3000 + 5000);
  AvSession::Get().PressKey(kKeyF9);
  ASSERT_TRUE(WaitUntil([&] { return ContainsInOrder(ReadLogLines(data), {"主界面  ：结束录制（"}); }, kLimitMs));

  const fs::path video = videoFolder / "QM_0001.mp4";
  ASSERT_TRUE(fs::exists(video)) << video;
  const std::string streams = StreamTypes(video);
  EXPECT_NE(streams.find("video"), std::string::npos) << streams;
  EXPECT_NE(streams.find("audio"), std::string::npos) << streams;
  // The recorder program's first frame comes a little after the countdown: on a quiet machine
  // 5 s of lesson give about 4.7 s of video, on one loaded by parallel builds as little as
  // 2.7 s. The bounds hold what a lesson gets under load: never more than was recorded, and
  // the larger part; the printed length shows how close a run came.
  const double length = VideoDuration(video);
  std::printf("5 s after the countdown gave %.2f s of video\n", length);
  EXPECT_GE(length, 2.0);
  EXPECT_LE(length, 5.5);
  EXPECT_NEAR(ProbeDuration(video.string()), length, 1.0);
  child->Kill();
  child->Wait(INFINITE);
}

}  // namespace
