// The FFmpeg engine on a Wayland desktop (a private headless one): the recorder program gets the
// desktop's pictures from the ScreenCast portal on its input, so the file shows what the
// teacher sees, where x11grab would record Xwayland's black root.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/av/ScreenCastPortal.h"
#include "record/RecorFFMPEGApp.h"
#include "tests/support/AvSession.h"
#include "tests/support/TestHome.h"
#include "tests/support/WaylandSession.h"

namespace fs = std::filesystem;
using testing_support::BinDir;
using testing_support::DecodePictureRgb;
using testing_support::MakeTempDir;
using testing_support::ProbeDuration;
using testing_support::WaylandSession;

namespace {

// Blocks the test's thread in real time while the recorder program goes on taking pictures.
void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The engine as the controller sets it up, with the built recorder and no sound sources
// (silence keeps the streams), and a token store in memory in place of the settings.
struct WaylandEngine {
  // Members are built before the constructor's body runs, so the paths below can be derived from
  // this folder.
  fs::path folder = MakeTempDir("wayland-engine");
  CRecorFFMPEGApp engine;
  explicit WaylandEngine(RECT rect, const std::string& output) {
    RecordParams params;
    params.recordMicrophone = 0;
    params.recordSystemSound = 0;
    params.rect = rect;
    params.recorderPath = (BinDir() / "Tarvix").string();
    params.toolFolder = folder.string() + "/";
    // GoogleTest's ASSERT macros return from the function and cannot stand in a constructor, so a
    // failure here is noted and the test goes on.
    EXPECT_EQ(engine.SetParams(params), kRecordOk);
    EXPECT_TRUE(engine.SetWorkFolder(folder / "temp"));
    // The same program serves as recorder and as joiner of the segments.
    engine.SetJoinerPath(params.recorderPath);
    engine.SetOutputFile((folder / output).string());
    // This is the size of the whole screen, even when params.rect covers only a part of it.
    engine.SetScreen(SIZE{WaylandSession::kWidth, WaylandSession::kHeight}, WaylandSession::Get().Display());
  }
  fs::path Output() const { return engine.GetOutputFile(); }
};

// Each test gets a new fixture and so an empty token, which means its first recording has to ask
// for permission.
class WaylandRecording : public testing::Test {
 protected:
  void SetUp() override {
    VELMAR_REQUIRE_WAYLAND_SESSION();
    // Both functions capture the fixture, so TearDown must replace the store before m_token is
    // gone.
    platform::av::SetScreenCastTokenStore({[this] { return m_token; }, [this](const std::string& t) { m_token = t; }});
  }
  void TearDown() override {
    platform::av::SetScreenCastTokenStore({});
    // TearDown runs even when SetUp ended early, hence the check. The session is shared between
    // tests, so a refusal left on would reach the next one.
    if (WaylandSession::Get().Ok()) WaylandSession::Get().SetRefusing(false);
  }
  std::string m_token;
};

}  // namespace

TEST_F(WaylandRecording, TheDesktopAndARegionWithAPauseShowWhatTheTeacherSees) {
  struct Case {
    const char* name;
    RECT rect;
  };
  const Case kCases[] = {
      {"the whole desktop", RECT{0, 0, WaylandSession::kWidth, WaylandSession::kHeight}},
      {"a region across the four quadrants", RECT{700, 300, 1340, 780}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The session's count runs on from earlier recordings, so only the difference from here
    // matters.
    const int askedBefore = WaylandSession::Get().TimesAsked();
    WaylandEngine e(c.rect, "QM_0001.mp4");
    ASSERT_EQ(e.engine.Start(TRUE), kRecordOk);
    Wait(2000);
    ASSERT_EQ(e.engine.Pause(), kRecordOk);
    Wait(700);
    ASSERT_EQ(e.engine.Start(TRUE), kRecordOk) << "the next segment after a pause";
    Wait(2000);
    // The list is taken before Stop, so the pieces can still be named if stopping fails.
    const std::vector<std::string> segments = e.engine.GetSegments();
    EXPECT_EQ(segments.size(), 2u);
    const int stopped = e.engine.Stop();
    if (stopped != kRecordOk) {
      // Describes each piece by codec, picture count and length before the ASSERT below ends the
      // test.
      for (const std::string& segment : segments) {
        std::string probe;
        testing_support::RunToEnd({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,nb_frames,duration",
                                   "-of", "csv", segment}, &probe);
        ADD_FAILURE() << segment << ": " << probe;
      }
    }
    ASSERT_EQ(stopped, kRecordOk);
    // At most one, not exactly one: m_token lives through the loop, so the second case can use the
    // permission given in the first.
    EXPECT_LE(WaylandSession::Get().TimesAsked(), askedBefore + 1) << "a pause asks nothing";

    const std::string file = e.Output().string();
    std::string probe;
    testing_support::RunToEnd({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,nb_frames,duration",
                               "-of", "csv", file}, &probe);
    // With an error code file_size does not throw; a missing file then shows up in the trace as
    // the largest possible number.
    std::error_code ec;
    SCOPED_TRACE(file + " of " + std::to_string(fs::file_size(file, ec)) + " bytes: " + probe);
    const double seconds = ProbeDuration(file);
    // One segment alone lasts about 2 s, so more than 3 s needs both; the missing second allows
    // for slow starts.
    EXPECT_GT(seconds, 3.0) << "two segments of 2 s";
    EXPECT_LT(seconds, 4.9) << "the pause is not in the file";
    // The right and bottom edges lie just outside the region: 1340 - 700 gives 640 and 780 - 300
    // gives 480.
    const int width = c.rect.right - c.rect.left, height = c.rect.bottom - c.rect.top;
    EXPECT_EQ(testing_support::ProbePictureSize(file), std::to_string(width) + "x" + std::to_string(height));
    for (int n : {2, 15, 30}) {
      SCOPED_TRACE("picture " + std::to_string(n));
      const std::vector<unsigned char> rgb = DecodePictureRgb(file, n, width, height);
      std::string why;
      // The left and top edges say which part of the desktop to expect: the region's first pixel
      // is the desktop's pixel at 700, 300.
      EXPECT_TRUE(WaylandSession::ShowsPattern(rgb, width, height, c.rect.left, c.rect.top, width, height, &why))
          << why;
    }
  }
}

TEST_F(WaylandRecording, TheSecondRecordingAsksNothingAndARefusalRecordsNothing) {
  {
    // Each block destroys its engine before the next one starts, while m_token carries the
    // permission on.
    WaylandEngine first(RECT{0, 0, 640, 480}, "QM_0001.mp4");
    const int askedBefore = WaylandSession::Get().TimesAsked();
    ASSERT_EQ(first.engine.Start(TRUE), kRecordOk);
    Wait(800);
    ASSERT_EQ(first.engine.Stop(), kRecordOk);
    // Exactly one question, since the token was still empty.
    EXPECT_EQ(WaylandSession::Get().TimesAsked(), askedBefore + 1);
    EXPECT_FALSE(m_token.empty()) << "the permission is kept";
  }
  {
    WaylandEngine second(RECT{0, 0, 640, 480}, "QM_0002.mp4");
    const int askedBefore = WaylandSession::Get().TimesAsked();
    ASSERT_EQ(second.engine.Start(TRUE), kRecordOk);
    Wait(800);
    ASSERT_EQ(second.engine.Stop(), kRecordOk);
    EXPECT_EQ(WaylandSession::Get().TimesAsked(), askedBefore) << "the second recording asked again";
    std::string why;
    EXPECT_TRUE(WaylandSession::ShowsPattern(DecodePictureRgb(second.Output().string(), 3, 640, 480), 640, 480, 0, 0,
                                             640, 480, &why))
        << why;
  }
  {
    // Both steps are needed: with the token kept, the recording would start without a question, as
    // the second one did, and there would be nothing to refuse.
    m_token.clear();
    WaylandSession::Get().SetRefusing(true);
    WaylandEngine refused(RECT{0, 0, 640, 480}, "QM_0003.mp4");
    EXPECT_EQ(refused.engine.Start(TRUE), kRecordScreenRefused);
    // A refused Start leaves the engine idle, with no segment listed and no output file.
    EXPECT_EQ(refused.engine.GetState(), CRecordApp::kIdle);
    EXPECT_TRUE(refused.engine.GetSegments().empty()) << "no black recording";
    EXPECT_FALSE(fs::exists(refused.Output()));
  }
}
