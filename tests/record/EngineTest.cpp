// The FFmpeg engine's states with stand-in recorders: one that ends by itself, one that stops
// on SIGINT, one that cannot start.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/base/Tick.h"
#include "platform/sys/Processes.h"
#include "record/RecorFFMPEGApp.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;
using testing_support::MakeTempDir;
using testing_support::WriteFileBytes;

namespace {

struct EngineFixture {
  fs::path folder = MakeTempDir("engine");
  CRecorFFMPEGApp engine;
  std::atomic<int> captureEnded{0};

  // The recorder is a script with this body; the tool folder holds no Quorbel, so the engine
  // signals its recorder itself.
  explicit EngineFixture(const std::string& recorderBody) {
    const fs::path recorder = folder / "Tarvix";
    WriteFileBytes(recorder, "#!/bin/sh\n" + recorderBody + "\n");
    fs::permissions(recorder, fs::perms::owner_all);
    RecordParams params;
    params.recordMicrophone = 0;
    params.recordSystemSound = 0;
    params.rect = RECT{0, 0, 640, 480};
    params.recorderPath = recorder.string();
    params.toolFolder = folder.string() + "/";
    EXPECT_EQ(engine.SetParams(params), kRecordOk);
    EXPECT_TRUE(engine.SetWorkFolder(folder / "temp"));
    engine.SetOutputFile((folder / "QM_0001.mp4").string());
    engine.SetScreen(SIZE{640, 480}, ":0");
    engine.SetCaptureEndedCallback([this] { ++captureEnded; });
  }
};

bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
  for (int waited = 0; !done() && waited < ms; waited += 20) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return done();
}

}  // namespace

TEST(RecordEngine, ARecorderThatEndsByItselfPausesTheEngineAndTellsTheOwner) {
  EngineFixture f("echo 'frame=   15 fps= 15 q=8.0 size=      64kB time=00:00:01.00 bitrate= 1.0kbits/s'\n"
                  "sleep 0.5\necho 'Connection to the server lost'\nexit 1");
  ASSERT_EQ(f.engine.Start(TRUE), kRecordOk);
  EXPECT_EQ(f.engine.GetState(), CRecordApp::kRecording);
  EXPECT_EQ(f.engine.Start(TRUE), kRecordAlreadyRecording);
  EXPECT_EQ(f.engine.GetSegments().size(), 1u);

  ASSERT_TRUE(WaitFor([&f] { return f.captureEnded.load() > 0; })) << "the owner was not told";
  EXPECT_EQ(f.captureEnded.load(), 1);
  EXPECT_EQ(f.engine.GetState(), CRecordApp::kPaused);
  std::string size, first, later;
  EXPECT_EQ(f.engine.GetSize(size), 64);
  EXPECT_EQ(size, " 0.06MB");
  const int elapsed = f.engine.GetElapsed(first);
  EXPECT_GE(elapsed, 400);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_EQ(f.engine.GetElapsed(later), elapsed) << "the clock stands while paused";
  EXPECT_EQ(f.engine.Pause(), kRecordNotRunning);
  // The stand-in wrote no file: nothing to join, and the engine is idle again.
  EXPECT_EQ(f.engine.Stop(), kRecordNoSegment);
  EXPECT_EQ(f.engine.GetState(), CRecordApp::kIdle);
  EXPECT_EQ(f.captureEnded.load(), 1);
}

TEST(RecordEngine, PauseStopsTheRecorderWithSigintWithoutQuorbel) {
  EngineFixture f("trap 'echo stopped; exit 0' INT\necho \"Stream mapping:\"\nwhile :; do sleep 0.05; done");
  ASSERT_EQ(f.engine.Start(TRUE), kRecordOk);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(f.engine.Pause(), kRecordOk);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "no 10 s wait";
  EXPECT_EQ(f.engine.GetState(), CRecordApp::kPaused);
  ASSERT_EQ(f.engine.Start(TRUE), kRecordOk) << "a second segment";
  EXPECT_EQ(f.engine.GetSegments().size(), 2u);
  EXPECT_EQ(f.engine.Stop(), kRecordNoSegment);
  EXPECT_EQ(f.captureEnded.load(), 0) << "stops the engine asked for are no failures";
}

// A recorder started ahead that is still opening its screen when the lesson starts (seconds
// on a busy machine): the clock the teacher sees starts once it grabs, not at the start, so the
// file holds what the clock shows.
TEST(RecordEngine, TheClockWaitsForARecorderThatGrabsLate) {
  EngineFixture f("trap 'exit 0' INT\necho \"Input #0, pulse, from 'monitor':\"\nsleep 5.6\n"
                  "echo \"Stream mapping:\"\nwhile :; do sleep 0.05; done");
  ASSERT_EQ(f.engine.Prestart(GetTickCount64() + 100), kRecordOk);
  ASSERT_EQ(f.engine.Start(TRUE), kRecordOk) << "the start does not wait for ever";
  EXPECT_EQ(f.engine.GetState(), CRecordApp::kRecording);
  std::string text;
  EXPECT_EQ(f.engine.GetElapsed(text), 0) << "nothing is grabbed yet";
  ASSERT_TRUE(WaitFor([&] { return f.engine.GetElapsed(text) > 0; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  ASSERT_EQ(f.engine.Pause(), kRecordOk);
  const int recorded = f.engine.GetElapsed(text);
  EXPECT_GE(recorded, 400);
  EXPECT_LT(recorded, 1400) << "counted from the grab, not from the start";
  EXPECT_EQ(f.engine.Stop(), kRecordNoSegment);
}

// The countdown asks whether a recorder started ahead grabs before it lets the lesson begin:
// not while it loads, yes once every input is open, and yes for one that ended (its start
// then reports the failure) or when none was started ahead.
TEST(RecordEngine, ARecorderStartedAheadGrabsOnceEveryInputIsOpen) {
  {
    EngineFixture f("trap 'exit 0' INT\necho \"Input #0, pulse, from 'monitor':\"\nsleep 1\n"
                    "echo \"Stream mapping:\"\nwhile :; do sleep 0.05; done");
    EXPECT_TRUE(f.engine.PrestartGrabs()) << "none started ahead";
    ASSERT_EQ(f.engine.Prestart(GetTickCount64() + 100), kRecordOk);
    EXPECT_FALSE(f.engine.PrestartGrabs()) << "still loading";
    ASSERT_TRUE(WaitFor([&] { return f.engine.PrestartGrabs() != FALSE; }));
    ASSERT_EQ(f.engine.Start(TRUE), kRecordOk);
    EXPECT_TRUE(f.engine.PrestartGrabs()) << "taken over by the start";
    f.engine.Stop();
  }
  {
    EngineFixture f("sleep 0.3; exit 1");
    ASSERT_EQ(f.engine.Prestart(GetTickCount64() + 100), kRecordOk);
    ASSERT_TRUE(WaitFor([&] { return f.engine.PrestartGrabs() != FALSE; })) << "it ended";
    EXPECT_EQ(f.engine.Start(TRUE), kRecordNotSpawned);
  }
}

TEST(RecordEngine, ARecorderThatEndsAtOnceGives7AndListsNothing) {
  EngineFixture f("echo 'x11grab: cannot open display :0'; exit 1");
  EXPECT_EQ(f.engine.Start(TRUE), kRecordNotSpawned);
  EXPECT_EQ(f.engine.GetState(), CRecordApp::kIdle);
  EXPECT_TRUE(f.engine.GetSegments().empty());
  EXPECT_EQ(f.captureEnded.load(), 0) << "a start that fails is reported by its result";
}

TEST(RecordEngine, ARecorderThatCannotStartGives7AndListsNothing) {
  EngineFixture f("exit 0");
  if (platform::sys::CurrentUserId() == 0) GTEST_SKIP() << "root runs anything";
  fs::permissions(f.folder / "Tarvix", fs::perms::owner_read);
  EXPECT_EQ(f.engine.Start(TRUE), kRecordNotSpawned);
  EXPECT_EQ(f.engine.GetState(), CRecordApp::kIdle);
  EXPECT_TRUE(f.engine.GetSegments().empty());
}
