// The OBS engine against a pretend recorder: the texts it sends, the programs it starts, its
// clock and its size estimate. The controller's region rule is checked with the same fakes.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <limits>
#include <mutex>
#include <thread>

#include "platform/base/Tick.h"
#include "record/RecorOBSApp.h"
#include "record/RecordController.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;
using testing_support::MakeTempDir;
using testing_support::WriteFileBytes;

namespace {

// What the engine did to the world.
struct World {
  std::mutex lock;
  std::vector<std::string> sent;
  std::vector<std::vector<std::string>> launched;
  std::atomic<bool> running{false};
  std::vector<std::string> killed;

  CRecorOBSApp::Links Links() {
    CRecorOBSApp::Links links;
    links.send = [this](const std::string& text) {
      std::lock_guard guard(lock);
      sent.push_back(text);
      return TRUE;
    };
    links.launch = [this](const std::vector<std::string>& argv) {
      std::lock_guard guard(lock);
      launched.push_back(argv);
      running = true;
      return TRUE;
    };
    links.isRunning = [this](const std::string&) { return running ? TRUE : FALSE; };
    links.kill = [this](const std::string& name) {
      std::lock_guard guard(lock);
      killed.push_back(name);
      running = false;
    };
    return links;
  }
  std::vector<std::string> TakeSent() {
    std::lock_guard guard(lock);
    return std::exchange(sent, {});
  }
};

class ObsEngine : public testing::Test {
 protected:
  ObsEngine() : engine(world.Links()) {
    const fs::path recorder = folder / "obs32";
    WriteFileBytes(recorder, "");
    params.recordMicrophone = 1;
    params.microphoneName = "Test-Microphone";
    params.rect = RECT{100, 50, 1101, 650};
    params.bitrate = 2490;
    params.frameRate = 25;
    params.recorderPath = recorder.string();
    params.toolFolder = folder.string() + "/";
    engine.SetScreen(SIZE{1920, 1080});
    EXPECT_TRUE(engine.SetWorkFolder(folder / "temp"));
    SetObsFirstLaunchSkipped(false);
  }
  ~ObsEngine() override { SetObsFirstLaunchSkipped(false); }

  fs::path folder = MakeTempDir("obs-engine");
  World world;
  CRecorOBSApp engine;
  RecordParams params;
};

TEST(ObsArguments, MarginsFromTheRectangleOnTheScreen) {
  struct Case {
    const char* name;
    RECT rect;
    const char* margins;
    RECT stored;
  } const kCases[] = {
      {"odd width grows the right margin", {100, 50, 1101, 650}, "100,50,820,430", {100, 50, 1101, 650}},
      {"odd height grows the bottom margin", {0, 0, 1920, 1079}, "0,0,0,2", {0, 0, 1920, 1079}},
      {"reversed sides are swapped and stored", {1101, 650, 100, 50}, "100,50,820,430", {100, 50, 1101, 650}},
      {"beyond the screen: margins held at 0", {-20, -10, 2000, 1100}, "0,0,0,0", {-20, -10, 2000, 1100}},
      {"partly off the screen: the grabbed area is even", {-21, 0, 1920, 1081}, "0,0,0,0", {-21, 0, 1920, 1081}},
      {"sides far past the int range of the area", {-1986815534, 5, 2016374128, 1000}, "0,5,0,81",
       {-1986815534, 5, 2016374128, 1000}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RecordParams p;
    p.rect = c.rect;
    const auto argv = BuildObsArgs(p, SIZE{1920, 1080}, TRUE);
    ASSERT_EQ(argv.size(), 9u);
    EXPECT_EQ(argv[1], c.margins);
    EXPECT_EQ(p.rect.left, c.stored.left);
    EXPECT_EQ(p.rect.bottom, c.stored.bottom);
  }
}

TEST(ObsArguments, LaunchLineAndCompareText) {
  RecordParams p;
  p.rect = RECT{100, 50, 1101, 650};
  p.recorderPath = "/opt/v/obs/32bit/obs32";
  p.toolFolder = "/opt/v/obs/32bit/";
  p.segmentFile = "/data/t/Video/temp/A.flv";
  p.drawMouse = 1;
  p.recordSystemSound = 0;
  p.recordMicrophone = 1;
  p.microphoneName = "Mic \\ \"USB\"";  // travels whole: no quoting, no "\" replaced
  p.bitrate = 2490;
  p.frameRate = 25;
  EXPECT_EQ(BuildObsArgs(p, SIZE{1920, 1080}, FALSE),
            (std::vector<std::string>{"/opt/v/obs/32bit/obs32", "100,50,820,430", "/data/t/Video/temp/A.flv",
                                      "/opt/v/obs/32bit/", "2490", "1,0,1", "Mic \\ \"USB\"", "0", "25"}));
  const std::string compare = BuildObsCompareArgs(p);
  EXPECT_EQ(compare, " \"100,50,1101,650\" \"\" \"/opt/v/obs/32bit/\" \"2490\" \"1,0,1,Mic \\ \"USB\"\" 25");

  // The segment and go are not part of it; what the recorder was started with is.
  RecordParams other = p;
  other.segmentFile = "/elsewhere/B.flv";
  EXPECT_EQ(BuildObsCompareArgs(other), compare);
  other.recordMicrophone = 0;
  EXPECT_EQ(BuildObsCompareArgs(other),
            " \"100,50,1101,650\" \"\" \"/opt/v/obs/32bit/\" \"2490\" \"1,0,0,\" 25") << "no name without microphone";
  other = p;
  other.frameRate = 30;
  EXPECT_NE(BuildObsCompareArgs(other), compare);
}

TEST(ObsArguments, RegionTextClampsToTheScreen) {
  RECT clamped{};
  EXPECT_EQ(BuildObsRegionText(RECT{100, 50, 1101, 650}, SIZE{1920, 1080}, clamped), "-r100,50,819,430");
  EXPECT_EQ(BuildObsRegionText(RECT{2000, 1200, -5, -5}, SIZE{1920, 1080}, clamped), "-r0,0,0,0");
  EXPECT_EQ(clamped.right, 1920);
  EXPECT_EQ(clamped.bottom, 1080);
}

TEST(ObsArguments, SizeEstimate) {
  struct Case {
    int bitrate;
    long long ms;
    const char* text;
    int kb;
  } const kCases[] = {
      {2490, 60000, " 19.41MB", 19875},
      {2490, 0, " 0.00MB", 0},
      {9840, 60 * 60 * 1000, " 4.29GB", 4500000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    std::string text;
    const int kb = EstimateObsSizeKb(c.bitrate, c.ms, text);
    EXPECT_EQ(text, c.text);
    EXPECT_NEAR(kb, c.kb, 1);
  }
  // A hand-edited bitrate: the estimate stops at the largest size instead of wrapping round.
  std::string text;
  EXPECT_EQ(EstimateObsSizeKb(std::numeric_limits<int>::max(), 24LL * 60 * 60 * 1000, text),
            std::numeric_limits<int>::max());
  EXPECT_TRUE(text.ends_with("GB")) << text;
}

TEST_F(ObsEngine, FirstLaunchOfTheProcessIsSkippedTheSecondStarts) {
  SetObsFirstLaunchSkipped(true);
  ASSERT_EQ(engine.SetParams(params), kRecordOk);
  ASSERT_EQ(engine.Start(FALSE), kRecordOk);
  EXPECT_TRUE(world.launched.empty());
  EXPECT_EQ(engine.GetState(), CRecordApp::kIdle);
  EXPECT_TRUE(engine.GetSegments().empty());
  EXPECT_EQ(world.TakeSent(), std::vector<std::string>{"-e"}) << "any recorder left running is ended";

  // Nothing runs, so the next start launches with go and the segment on the command line.
  ASSERT_EQ(engine.ApplyParams(), kRecordOk);
  ASSERT_EQ(engine.Start(TRUE), kRecordOk);
  ASSERT_EQ(world.launched.size(), 1u);
  const auto& argv = world.launched[0];
  EXPECT_EQ(argv[0], params.recorderPath);
  EXPECT_EQ(argv[7], "1");
  EXPECT_EQ(argv[2], engine.GetSegments().at(0));
  EXPECT_EQ(fs::path(argv[2]).extension(), ".flv");
  EXPECT_EQ(fs::path(argv[2]).parent_path(), folder / "temp");
  EXPECT_EQ(engine.GetState(), CRecordApp::kRecording);
  EXPECT_EQ(engine.Start(TRUE), kRecordAlreadyRecording);
}

TEST_F(ObsEngine, UnchangedParametersOnlyAskChangedOnesRelaunch) {
  ASSERT_EQ(engine.SetParams(params), kRecordOk);
  ASSERT_EQ(engine.Start(FALSE), kRecordOk);
  ASSERT_EQ(world.launched.size(), 1u);
  EXPECT_EQ(world.launched[0][7], "0");
  world.TakeSent();

  ASSERT_EQ(engine.SetParams(params), kRecordOk);
  EXPECT_FALSE(engine.NeedsRelaunch());
  ASSERT_EQ(engine.Start(TRUE), kRecordOk);
  EXPECT_EQ(world.launched.size(), 1u);
  EXPECT_EQ(world.TakeSent(), std::vector<std::string>{"-s" + engine.GetSegments().at(0)});

  // The recorder finishes the segment; the pause waits for that, not for the full two seconds.
  std::jthread recorder([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    engine.OnTimingEvent(1);
  });
  ASSERT_EQ(engine.Pause(), kRecordOk);
  recorder.join();
  EXPECT_EQ(engine.GetState(), CRecordApp::kPaused);
  EXPECT_EQ(world.TakeSent(), std::vector<std::string>{"-p"});

  RecordParams changed = params;
  changed.rect = RECT{0, 0, 800, 600};
  ASSERT_EQ(engine.SetParams(changed), kRecordOk);
  EXPECT_TRUE(engine.NeedsRelaunch());
  world.running = false;  // ends at the "-e"
  ASSERT_EQ(engine.Start(TRUE), kRecordOk);
  ASSERT_EQ(world.launched.size(), 2u);
  EXPECT_EQ(world.launched[1][1], "0,0,1120,480");
  EXPECT_EQ(world.launched[1][7], "1");
  EXPECT_EQ(world.TakeSent(), std::vector<std::string>{"-e"});
  EXPECT_EQ(engine.GetSegments().size(), 2u);
  EXPECT_EQ(engine.LastLaunchText(), BuildObsCompareArgs(changed));

  // Gone recorder: a relaunch even with the same parameters.
  world.running = false;
  ASSERT_EQ(engine.SetParams(changed), kRecordOk);
  EXPECT_TRUE(engine.NeedsRelaunch());
}

TEST_F(ObsEngine, ARecorderThatIgnoresTheEndIsKilledAfterTenSeconds) {
  ASSERT_EQ(engine.SetParams(params), kRecordOk);
  world.running = true;
  const auto start = std::chrono::steady_clock::now();
  engine.StopChild();
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_NEAR(waited, 10.0, 0.5);
  EXPECT_EQ(world.killed, std::vector<std::string>{"obs32"});
}

TEST_F(ObsEngine, ClockFollowsTheRecordersReports) {
  ASSERT_EQ(engine.SetParams(params), kRecordOk);
  ASSERT_EQ(engine.Start(TRUE), kRecordOk);
  std::string text;
  EXPECT_EQ(engine.GetElapsed(text), 0) << "nothing counts before the recorder says it records";
  engine.OnTimingEvent(0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const int running = engine.GetElapsed(text);
  EXPECT_GE(running, 300);
  // A start asked again while recording is refused and leaves the clock running.
  EXPECT_EQ(engine.Start(TRUE), kRecordAlreadyRecording);
  EXPECT_GE(engine.GetElapsed(text), running);
  engine.OnTimingEvent(1);
  const int closed = engine.GetElapsed(text);
  EXPECT_GE(closed, running);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(engine.GetElapsed(text), closed) << "a finished segment's time stands";
  engine.OnTimingEvent(1);
  EXPECT_EQ(engine.GetElapsed(text), closed) << "a second end adds nothing";
  engine.OnTimingEvent(0);
  engine.OnTimingEvent(4);
  EXPECT_EQ(engine.GetElapsed(text), closed) << "ready clears a running start";
  engine.OnTimingEvent(3);
  engine.OnTimingEvent(2);
  EXPECT_EQ(engine.GetElapsed(text), 0);
  EXPECT_EQ(text, "00:00:00");
}

// The recorder is launched with the countdown, without a segment, so that it is up at the
// countdown's end; the start then only asks it for the segment, even while the launched
// recorder is still loading, and asks again once the recorder says it is ready.
TEST_F(ObsEngine, APrestartLaunchesAheadAndTheStartOnlyAsks) {
  ASSERT_EQ(engine.SetParams(params), kRecordOk);
  ASSERT_EQ(engine.Prestart(0), kRecordOk);
  ASSERT_EQ(world.launched.size(), 1u);
  EXPECT_EQ(world.launched[0][7], "0") << "no segment yet";
  EXPECT_EQ(fs::path(world.launched[0][2]).parent_path(), folder / "temp");
  EXPECT_TRUE(engine.GetSegments().empty());
  EXPECT_EQ(engine.GetState(), CRecordApp::kIdle);
  world.TakeSent();

  world.running = false;  // still loading on a busy machine
  ASSERT_EQ(engine.ApplyParams(), kRecordOk);
  ASSERT_EQ(engine.Start(TRUE), kRecordOk);
  EXPECT_EQ(world.launched.size(), 1u) << "not launched twice";
  const std::string segment = engine.GetSegments().at(0);
  EXPECT_NE(segment, world.launched[0][2]);
  EXPECT_EQ(world.TakeSent(), std::vector<std::string>{"-s" + segment});
  engine.OnTimingEvent(4);
  EXPECT_EQ(world.TakeSent(), std::vector<std::string>{"-s" + segment}) << "asked again once it hears";
  engine.OnTimingEvent(0);
  engine.OnTimingEvent(4);
  EXPECT_EQ(world.TakeSent(), std::vector<std::string>{"-s" + segment});

  // Without a prestart a recorder that is gone is launched again.
  std::jthread recorder([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    engine.OnTimingEvent(1);
  });
  ASSERT_EQ(engine.Pause(), kRecordOk);
  recorder.join();
  engine.OnTimingEvent(4);
  EXPECT_EQ(world.TakeSent(), std::vector<std::string>{"-p"}) << "nothing asked again after the pause";
  world.running = false;
  ASSERT_EQ(engine.ApplyParams(), kRecordOk);
  EXPECT_TRUE(engine.NeedsRelaunch());

  // A countdown that does not end in a start leaves the launched recorder alone (it lets the
  // screen and the sound go by itself).
  ASSERT_EQ(engine.Prestart(0), kRecordOk);
  ASSERT_EQ(world.launched.size(), 2u);
  world.TakeSent();
  engine.CancelPrestart();
  EXPECT_TRUE(world.TakeSent().empty());
  EXPECT_TRUE(world.killed.empty());
}

// The file ends where the pause asked it to, however long the recorder takes to say so, and a
// repeated start answer for the same segment does not start its clock again.
TEST_F(ObsEngine, TheClockEndsAtThePauseRequestAndRunsFromTheFirstAnswer) {
  ASSERT_EQ(engine.SetParams(params), kRecordOk);
  ASSERT_EQ(engine.Start(TRUE), kRecordOk);
  engine.OnTimingEvent(0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  engine.OnTimingEvent(0);
  std::string text;
  EXPECT_GE(engine.GetElapsed(text), 200) << "a repeated answer";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::jthread recorder([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    engine.OnTimingEvent(1);
  });
  ASSERT_EQ(engine.Pause(), kRecordOk);
  recorder.join();
  const int recorded = engine.GetElapsed(text);
  EXPECT_GE(recorded, 400);
  EXPECT_LT(recorded, 600) << "the recorder's late answer adds nothing";
}

TEST_F(ObsEngine, StopWithoutRecorderJoinsNothingAndIdleStopRefuses) {
  EXPECT_EQ(engine.Stop(), kRecordNotRunning);
  ASSERT_EQ(engine.SetParams(params), kRecordOk);
  ASSERT_EQ(engine.Start(TRUE), kRecordOk);
  world.running = false;
  engine.SetOutputFile((folder / "QM_0001.mp4").string());
  EXPECT_EQ(engine.Stop(), kRecordNoSegment) << "the recorder never wrote the segment";
  EXPECT_EQ(engine.GetState(), CRecordApp::kIdle);
  EXPECT_EQ(world.TakeSent().back(), "-p");
}

TEST_F(ObsEngine, ARefusedScreenEndsTheWaitAndIsTheStopsResult) {
  const struct {
    const char* name;
    int event;
    int result;
  } kCases[] = {
      {"refused", 5, kRecordScreenRefused},
      {"no screen cast", 6, kRecordNoScreenCast},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(engine.SetParams(params), kRecordOk);
    ASSERT_EQ(engine.Start(TRUE), kRecordOk);
    ASSERT_TRUE(world.running);
    const std::string segment = engine.GetSegments().at(0);
    WriteFileBytes(segment, "");  // what a recorder may have left behind
    engine.OnTimingEvent(c.event);
    world.TakeSent();
    engine.Resume();
    engine.OnTimingEvent(4);
    EXPECT_TRUE(world.TakeSent().empty()) << "the segment is not asked for again";

    engine.SetOutputFile((folder / "QM_0001.mp4").string());
    const ULONGLONG before = GetTickCount64();
    EXPECT_EQ(engine.Stop(), c.result);
    EXPECT_LT(GetTickCount64() - before, 2000u) << "no wait for a segment that never comes";
    EXPECT_EQ(engine.GetState(), CRecordApp::kIdle);
    EXPECT_TRUE(engine.GetSegments().empty());
    EXPECT_FALSE(fs::exists(segment));
    EXPECT_FALSE(fs::exists(folder / "QM_0001.mp4"));
  }
  // The next recording starts afresh: its stop joins again.
  ASSERT_EQ(engine.Start(TRUE), kRecordOk);
  engine.SetOutputFile((folder / "QM_0002.mp4").string());
  world.running = false;
  EXPECT_EQ(engine.Stop(), kRecordNoSegment);
}

TEST_F(ObsEngine, TheControllerSendsANewRegionOnlyWhilePaused) {
  ASSERT_EQ(engine.SetParams(params), kRecordOk);
  auto shared = std::make_shared<CRecorOBSApp>(world.Links());
  shared->SetScreen(SIZE{1920, 1080});
  ASSERT_EQ(shared->SetParams(params), kRecordOk);
  ASSERT_TRUE(shared->SetWorkFolder(folder / "temp"));
  CRecordController controller;
  controller.UseEngine(shared);
  ASSERT_EQ(shared->Start(TRUE), kRecordOk);
  world.TakeSent();
  controller.SetCaptureRegion(RECT{100, 50, 1101, 650});
  EXPECT_TRUE(world.TakeSent().empty()) << "nothing while recording";

  shared->OnTimingEvent(1);
  ASSERT_EQ(controller.PauseRecordVideo(), kRecordOk);
  world.TakeSent();
  controller.SetCaptureRegion(RECT{100, 50, 1101, 650});
  const auto sent = world.TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].substr(0, 2), "-r");
  EXPECT_EQ(controller.GetCaptureRegion().right, 1101);

  controller.ResumeEngine();
  EXPECT_EQ(world.TakeSent(), std::vector<std::string>{"-s" + shared->GetParams().segmentFile})
      << "the status window's repeat asks for the current segment";
  controller.UseEngine(nullptr);
}

}  // namespace
