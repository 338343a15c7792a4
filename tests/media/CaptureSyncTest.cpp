// The screen recorder keeps pictures and sound together: a screen that flashes white while a
// click plays, recorded and decoded again, shows each flash where its click is, and the file's
// pictures and sound begin together, also across a pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>

#include "media/Tramino.h"
#include "tests/support/AvSession.h"
#include "tests/support/FlashClick.h"
#include "tests/support/TestHome.h"

namespace {

using testing_support::AvSession;
using namespace std::chrono_literals;

constexpr int kFps = 30;
constexpr double kFlashToClick = 0.040;
constexpr double kPictureToSound = 0.100;
// Flashes come a second apart, later on a busy machine (see FlashClicker::Begin).
constexpr int kFlashesWaitMs = 20000;

struct Case {
  const char* name;
  int container;
  bool systemSound;  // the microphone and the system sound mixed
  bool pause;        // 2 s, a pause of 1.5 s, 2 s
};

// The recorder's own account of the recording it just finished (sound placed, made up and
// left out; pictures missed), from its log: what a failure on a busy machine is read against.
std::string RecorderLog() {
  return testing_support::ReadFileBytes(testing_support::TestHome() / "Documents" / "VelmarWeiKe" / "log" /
                                        "Tramino.log");
}

void PrintRecorderAccount(std::size_t& readUpTo) {
  const std::string log = RecorderLog();
  std::istringstream lines(log.substr(std::min(readUpTo, log.size())));
  readUpTo = log.size();
  for (std::string line; std::getline(lines, line);) {
    if (line.find("placed") != std::string::npos || line.find("pictures written") != std::string::npos) {
      std::printf("  recorder: %s\n", line.c_str());
    }
  }
}

TEST(CaptureSync, FlashesAndClicksLineUpInTheFile) {
  ASSERT_TRUE(AvSession::Get().Ok());
  const std::filesystem::path folder = testing_support::MakeTempDir("sync");
  const Case kCases[] = {
      {"mp4, microphone", TRAMINO_CONTAINER_MP4, false, false},
      {"flv, microphone and system sound", TRAMINO_CONTAINER_FLV_H264, true, false},
      {"mp4, microphone, paused in the middle", TRAMINO_CONTAINER_MP4, false, true},
      {"flv, microphone and system sound, paused in the middle", TRAMINO_CONTAINER_FLV_H264, true, true},
  };
  int n = 0;
  std::size_t logRead = RecorderLog().size();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testing_support::FlashClicker flasher(AvSession::Get().Display(), testing_support::FlashClicker::kHoldMs);
    ASSERT_TRUE(flasher.Ok());
    std::this_thread::sleep_for(300ms);  // the sink plays before the recording starts

    ASSERT_EQ(Tramino_InitLib(), TRAMINO_OK);
    void* recorder = nullptr;
    ASSERT_EQ(Tramino_GetNewInstance(TRAMINO_SCREEN_RECORDER, &recorder), TRAMINO_OK);
    OutVParam p{};
    p.x = 100;
    p.y = 100;
    p.w = 320;
    p.h = 240;
    p.recordAudio = 1;
    p.micDevice = -1;
    p.micVolume = -1;
    p.haloColor = p.haloColorLeft = p.haloColorRight = 0x1000000;
    p.fps = kFps;
    const std::string file =
        (folder / (std::to_string(++n) + (c.container == TRAMINO_CONTAINER_MP4 ? ".mp4" : ".flv"))).string();
    ASSERT_EQ(Tramino_SetOutVParam(recorder, &p, 80, 0), TRAMINO_OK);
    ASSERT_EQ(Tramino_SetOutMediaTypeXxFileName(recorder, c.container, file.c_str()), TRAMINO_OK);
    ASSERT_EQ(Tramino_SetOutAudioInputs(recorder, 1, c.systemSound ? 1 : 0), TRAMINO_OK);
    ASSERT_EQ(Tramino_Run(recorder, nullptr, 0, 0, 0, 0), TRAMINO_OK);
    flasher.Begin(500);
    if (c.pause) {
      EXPECT_TRUE(flasher.WaitForFlashes(2, kFlashesWaitMs));
      flasher.End();
      ASSERT_EQ(Tramino_Pause(recorder, 1), TRAMINO_OK);
      std::this_thread::sleep_for(1500ms);
      ASSERT_EQ(Tramino_Pause(recorder, 0), TRAMINO_OK);
      flasher.Begin(500);
    }
    EXPECT_TRUE(flasher.WaitForFlashes(4, kFlashesWaitMs));
    flasher.End();
    EXPECT_EQ(Tramino_Stop(recorder, 0), TRAMINO_OK);
    EXPECT_EQ(Tramino_FreeInstance(&recorder), TRAMINO_OK);
    Tramino_FiniLib();

    const testing_support::AvMarks marks = testing_support::MeasureAvMarks(file);
    ASSERT_TRUE(marks.error.empty()) << marks.error;
    const std::vector<testing_support::FlashOffset> offsets = testing_support::FlashClickOffsets(marks, flasher);
    std::printf("%s:\n", c.name);
    testing_support::PrintFlashes(marks, offsets, flasher);
    PrintRecorderAccount(logRead);
    EXPECT_NEAR(marks.firstPicture, marks.firstSound, kPictureToSound);
    EXPECT_EQ(marks.flashes.size(), static_cast<std::size_t>(flasher.Flashes()));
    EXPECT_EQ(marks.clicks.size(), static_cast<std::size_t>(flasher.Flashes()));
    for (std::size_t i = 0; i < offsets.size(); ++i) {
      EXPECT_TRUE(offsets[i].Within(kFlashToClick))
          << "flash " << i + 1 << ": " << offsets[i].early * 1000 << " .. " << offsets[i].late * 1000 << " ms";
    }
  }
}

}  // namespace
