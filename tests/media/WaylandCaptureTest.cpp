// The engine's screen recorder on a Wayland desktop (a private headless one): its pictures come
// from the ScreenCast portal, so the file shows the desktop's native windows.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "media/Tramino.h"
#include "tests/support/AvSession.h"
#include "tests/support/TestHome.h"
#include "tests/support/WaylandSession.h"

using testing_support::DecodePictureRgb;
using testing_support::WaylandSession;

TEST(WaylandCapture, TheDesktopAndARegionWithAPauseShowWhatTheTeacherSees) {
  VELMAR_REQUIRE_WAYLAND_SESSION();
  ASSERT_EQ(Tramino_InitLib(), TRAMINO_OK);
  struct Case {
    const char* name;
    int x, y, width, height;
  };
  const Case kCases[] = {
      {"a region across the four quadrants", 700, 300, 640, 480},
      {"the whole desktop", 0, 0, WaylandSession::kWidth, WaylandSession::kHeight},
  };
  const auto folder = testing_support::MakeTempDir("wayland-capture");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    void* recorder = nullptr;
    ASSERT_EQ(Tramino_GetNewInstance(TRAMINO_SCREEN_RECORDER, &recorder), TRAMINO_OK);
    OutVParam p{};
    p.x = c.x;
    p.y = c.y;
    p.w = c.width;
    p.h = c.height;
    p.recordAudio = 0;
    p.micDevice = -1;
    p.micVolume = -1;
    p.fps = 10;
    const std::string file = (folder / (std::string(c.name) + ".mp4")).string();
    ASSERT_EQ(Tramino_SetOutVParam(recorder, &p, 80, 0), TRAMINO_OK);
    ASSERT_EQ(Tramino_SetOutMediaTypeXxFileName(recorder, TRAMINO_CONTAINER_MP4, file.c_str()), TRAMINO_OK);
    ASSERT_EQ(Tramino_Run(recorder, nullptr, 0, 0, 0, 0), TRAMINO_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_EQ(Tramino_Pause(recorder, 1), TRAMINO_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ASSERT_EQ(Tramino_Pause(recorder, 0), TRAMINO_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_EQ(Tramino_Stop(recorder, 0), TRAMINO_OK);
    EXPECT_EQ(Tramino_FreeInstance(&recorder), TRAMINO_OK);

    const double seconds = testing_support::ProbeDuration(file);
    EXPECT_GT(seconds, 2.5);
    EXPECT_LT(seconds, 3.6) << "the pause is not in the file";
    // The picture may be a few rows and columns larger (multiples of 16), the area centred.
    const std::string size = testing_support::ProbePictureSize(file);
    const int pictureWidth = std::stoi(size.substr(0, size.find('x')));
    const int pictureHeight = std::stoi(size.substr(size.find('x') + 1));
    EXPECT_LT(pictureWidth - c.width, 16);
    EXPECT_LT(pictureHeight - c.height, 16);
    for (int n : {2, 15, 25}) {
      SCOPED_TRACE("picture " + std::to_string(n));
      const auto rgb = DecodePictureRgb(file, n, pictureWidth, pictureHeight);
      std::string why;
      EXPECT_TRUE(WaylandSession::ShowsPattern(rgb, pictureWidth, pictureHeight, c.x - (pictureWidth - c.width) / 2,
                                               c.y - (pictureHeight - c.height) / 2, pictureWidth, pictureHeight, &why))
          << why;
    }
  }
  Tramino_FiniLib();
}
