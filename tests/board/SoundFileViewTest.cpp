// A sound file dropped on a view plays there as a video without pictures: the view shows the
// file's cover, or a card with its name, the sound reaches the sound server, and pause, seek
// and stop work as they do for a video.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "board/camera/CameraPicture.h"
#include "board/camera/LumbrixWnd.h"
#include "board/camera/SoundStill.h"
#include "media/Tramino.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/board/BoardFixture.h"
#include "tests/support/AvSession.h"
#include "tests/support/TestHome.h"

namespace {

namespace ui = platform::ui::testing;
using testing_support::BoardTest;

constexpr int kToneHz = 660;
constexpr int kSinkRate = 16000;
// Long enough that a loaded machine does not reach the end before the steps are through.
constexpr int kFileSeconds = 12;

class SoundViews : public BoardTest {
 protected:
  void SetUp() override {
    // The main view would open the document camera over the file otherwise.
    m_host.m_cameraPresent = false;
    m_host.m_workMode = 2;
    BoardTest::SetUp();
    m_files = testing_support::MakeTempDir("sound-files");
  }

  // A tone file made by the ffmpeg program with these arguments after the tone input.
  std::string MakeFile(const std::string& name, const std::vector<std::string>& tail) {
    const std::filesystem::path path = m_files / name;
    std::vector<std::string> argv{"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                  "sine=frequency=" + std::to_string(kToneHz) + ":duration=" + std::to_string(kFileSeconds)};
    argv.insert(argv.end(), tail.begin(), tail.end());
    argv.push_back(path.string());
    EXPECT_EQ(testing_support::RunToEnd(argv), 0) << name;
    return path.string();
  }

  static int Position(void* player) {
    int32_t ms = -1;
    return player && Tramino_GetCurPosTime(player, &ms) == 0 ? ms : -1;
  }

  static void Paint(CLumbrixWnd* view) {
    view->Invalidate(FALSE);
    view->UpdateWindow();
  }

  testing_support::SoundServer m_server;
  std::filesystem::path m_files;
};

bool Near(COLORREF pixel, unsigned rgb, int tolerance) {
  const int r = GetRValue(pixel), g = GetGValue(pixel), b = GetBValue(pixel);
  return std::abs(r - static_cast<int>((rgb >> 16) & 0xFF)) <= tolerance &&
         std::abs(g - static_cast<int>((rgb >> 8) & 0xFF)) <= tolerance &&
         std::abs(b - static_cast<int>(rgb & 0xFF)) <= tolerance;
}

TEST_F(SoundViews, SoundFilesPlayWithTheirStillAndTransportInEveryView) {
  ASSERT_TRUE(m_server.Running());
  enum class Still { NameCard, RedCover };
  struct File {
    const char* name;
    std::string path;
    Still still;
    bool opensPaused = false;
  };
  const File kFiles[] = {
      {"mp3", MakeFile("lesson tone.mp3", {"-c:a", "libmp3lame"}), Still::NameCard},
      {"m4a with a cover", MakeFile("covered.m4a", {"-f", "lavfi", "-i", "color=c=red:size=64x48", "-t", std::to_string(kFileSeconds), "-frames:v", "1",
                                                    "-map", "0:a", "-map", "1:v", "-c:a", "aac", "-c:v", "mjpeg",
                                                    "-disposition:v", "attached_pic"}),
       Still::RedCover},
      {"wav", MakeFile("tone.wav", {"-c:a", "pcm_s16le"}), Still::NameCard},
      // Large enough to count as a video file: it is opened as one and turns out to have no
      // pictures.
      {"mp4 without pictures", MakeFile("no pictures.mp4", {"-c:a", "aac", "-b:a", "192k"}), Still::NameCard,
       true},
  };
  ASSERT_GT(std::filesystem::file_size(kFiles[3].path), 65536u);
  struct View {
    const char* name;
    Role role;
    const char* file;  // in the names of the pictures saved
  };
  const View kViews[] = {{"main view", Role::MainView, "main"},
                         {"whiteboard pane", Role::Pane, "pane"},
                         {"editor preview", Role::EditorPreview, "preview"}};

  for (const View& v : kViews) {
    for (const File& f : kFiles) {
      SCOPED_TRACE(std::string(v.name) + ", " + f.name);
      CLumbrixWnd* view = MakeView(v.role);
      const CRect client(0, 0, 1030, 572);
      if (v.role == Role::EditorPreview) {
        view->OpenFile(f.path);  // the editor's preview transport opens files this way
      } else {
        view->HandleDroppedFiles({f.path});
      }
      CCameraPicture& picture = view->m_picture;
      void* const player = picture.GetPlayer();
      ASSERT_NE(player, nullptr);
      EXPECT_TRUE(picture.IsLive());
      EXPECT_TRUE(picture.IsNoVideo());
      EXPECT_EQ(std::count(m_host.m_boxes.begin(), m_host.m_boxes.end(), "str_msg_play_failed"), 0);

      if (f.opensPaused) {
        // A video file opens on its first picture, paused; play starts it.
        ui::RunFor(300);
        EXPECT_LE(Position(player), 0);
        picture.Pause(FALSE, FALSE, -1);
      }
      // It plays: the position moves on and the tone reaches the sound server.
      ASSERT_TRUE(ui::WaitFor([&] { return Position(player) > 200; }, 5000)) << Position(player);
      const std::vector<std::int16_t> heard = testing_support::RecordSinkMono(kSinkRate, 2.0);
      ASSERT_GT(heard.size(), kSinkRate / 8u) << "the sink was recorded";
      EXPECT_NEAR(testing_support::DominantFrequency(heard, kSinkRate), kToneHz, 20);

      // The still: a cover fitted into the view, or the name card across it.
      Paint(view);
      const std::string png = std::string("sound-") + v.file + "-" +
                              std::filesystem::path(f.path).extension().string().substr(1) + ".png";
      ui::SaveSurface(view->m_hWnd, testing_support::TestOutputDir("board") / png);
      const auto at = [&](int x, int y) { return ui::SurfacePixel(view->m_hWnd, x, y); };
      const CPoint centre = client.CenterPoint();
      const COLORREF shownCentre = at(centre.x, centre.y);
      if (f.still == Still::RedCover) {
        // 64x48 fitted to the height: 763 wide, centred.
        EXPECT_TRUE(Near(at(centre.x, centre.y), 0xFF0000, 40)) << std::hex << at(centre.x, centre.y);
        EXPECT_TRUE(Near(at(centre.x - 370, 20), 0xFF0000, 40));
        EXPECT_FALSE(Near(at(centre.x - 400, 20), 0xFF0000, 40)) << "the cover keeps its proportions";
      } else {
        EXPECT_TRUE(Near(at(centre.x, 20), kSoundCardBackground, 4)) << std::hex << at(centre.x, 20);
        int text = 0;
        for (int y = centre.y - 40; y < centre.y + 40; ++y) {
          for (int x = 100; x < client.Width() - 100; ++x) text += Near(at(x, y), kSoundCardText, 40) ? 1 : 0;
        }
        EXPECT_GT(text, 400) << "the file's name is written across the card";
      }

      // Pause holds the position, play moves it on again.
      ASSERT_TRUE(picture.IsLive()) << "still playing at " << Position(player);
      picture.Pause(FALSE, TRUE, -1);
      ui::RunFor(150);
      const int paused = Position(player);
      ui::RunFor(400);
      EXPECT_LE(std::abs(Position(player) - paused), 60) << "paused";
      Paint(view);
      EXPECT_EQ(at(centre.x, centre.y), shownCentre) << "the still stays while paused";
      picture.Pause(FALSE, FALSE, -1);
      EXPECT_TRUE(ui::WaitFor([&] { return Position(player) > paused + 200; }, 3000)) << "playing again";

      // Seek.
      const int seekTo = (kFileSeconds - 2) * 1000;
      picture.SeekTo(seekTo);
      EXPECT_TRUE(ui::WaitFor([&] { return Position(player) >= seekTo - 100; }, 3000)) << Position(player);

      // Stop: the sound ends and the still goes with it.
      picture.StopPlayback();
      EXPECT_FALSE(picture.IsLive());
      Paint(view);
      if (f.still == Still::RedCover) {
        EXPECT_FALSE(Near(at(centre.x, centre.y), 0xFF0000, 40));
      } else {
        EXPECT_FALSE(Near(at(centre.x, 20), kSoundCardBackground, 4));
      }
      const std::vector<std::int16_t> after = testing_support::RecordSinkMono(kSinkRate, 1.0);
      ASSERT_FALSE(after.empty()) << "the sink was recorded";
      double sum = 0;
      for (const std::int16_t s : after) sum += static_cast<double>(s) * s;
      EXPECT_LT(std::sqrt(sum / static_cast<double>(after.size())), 200) << "silent once stopped";

      picture.Close(TRUE);
      view->DestroyWindow();
      ui::ProcessMessages();
    }
  }
}

}  // namespace
