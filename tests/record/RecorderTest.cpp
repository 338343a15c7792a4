// Real recordings: the recorder program on a private X server and sound server, driven through
// the controller as the status window and the finishing dialog drive it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/UnsavedRecordings.h"
#include "core/db/ConfigKeys.h"
#include "core/Log.h"
#include "core/TextConvert.h"
#include "core/db/SqliteDb.h"
#include "core/SystemUtils.h"
#include "platform/base/Tick.h"
#include "platform/sys/ChildProcess.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "record/RecorFFMPEGApp.h"
#include "record/RecordController.h"
#include "record/RecordServices.h"
#include "platform/ui/window/WinStyles.h"
#include "platform/ui/window/Wnd.h"
#include "tests/record/RecordWindowsHost.h"
#include "tests/record/RecorderNewsWindow.h"
#include "tests/support/AvSession.h"
#include "tests/support/BusyLoad.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;
using testing_support::AvSession;
using testing_support::BinDir;
using testing_support::MakeTempDir;
using testing_support::ProbeDuration;
using testing_support::PumpFor;
using testing_support::RecorderNewsWindow;
using testing_support::RunToEnd;
using testing_support::WriteFileBytes;

namespace {

constexpr RECT kArea{0, 0, 640, 480};

// "codec_name" of every stream, in stream order, joined by ",".
std::string Codecs(const fs::path& file) {
  std::string out;
  RunToEnd({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", file.string()}, &out);
  std::string codecs;
  for (char c : out) {
    if (c == '\n') codecs += ',';
    else if (c != '\r') codecs += c;
  }
  if (!codecs.empty() && codecs.back() == ',') codecs.pop_back();
  return codecs;
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A 320 x 240 corner with the system sound alone, by the built recorder.
RecordParams SystemSoundOnly() {
  RecordParams params;
  params.recordMicrophone = 0;
  params.recordSystemSound = 1;
  params.rect = RECT{0, 0, 320, 240};
  params.recorderPath = (BinDir() / "Tarvix").string();
  params.toolFolder = BinDir().string() + "/";
  return params;
}

class Recorder : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AvSession::Get().Ok());
    platform::ui::testing::EnsureUiRuntime();
    ASSERT_TRUE(GetSqliteDb().Open());
    m_save = MakeTempDir("save");
    m_video = m_save / "Video";
    ASSERT_TRUE(GetSqliteDb().SetConfig(kCfgSavePath, m_save.string()));
    ASSERT_TRUE(GetSqliteDb().SetConfig(kCfgNameFmt, "QM"));
    ASSERT_TRUE(GetSqliteDb().SetConfig(kCfgRecordFmt, ".mp4"));
  }

  // A dog started anyway (the lamp is off here) must not outlive the test: it stays and
  // restarts itself.
  void TearDown() override { KillProcessesByName("VelmarDog"); }

  fs::path m_save, m_video;
};

}  // namespace

TEST_F(Recorder, RecordingsWithSoundPausesAndAnotherExtension) {
  CRecordController controller;
  controller.m_lampThroughDog = FALSE;
  controller.m_engineChoice = kEngineNormal;
  controller.m_recordMicrophone = TRUE;
  controller.m_recordSystemSound = TRUE;
  controller.m_configuredMicrophone = AvSession::kMicrophoneDescription;
  ASSERT_EQ(controller.PrepareRecorder(), kRecordOk);
  ASSERT_EQ(controller.ChooseMicrophone(), AvSession::kMicrophoneDescription);

  {
    SCOPED_TRACE("5 s with microphone and system sound");
    const auto tone = AvSession::Get().PlayTone(440);
    ASSERT_EQ(controller.StartRecord(kArea), kRecordOk);
    EXPECT_EQ(controller.GetState(), CRecordApp::kRecording);
    Wait(5000);
    std::string time, size;
    controller.GetRecordTexts(time, size);
    EXPECT_EQ(time.substr(0, 7), "00:00:0");
    EXPECT_NE(size, " 0.00MB") << "the recorder reports its size";
    ASSERT_EQ(controller.StopRecordVideo(), kRecordOk);
    EXPECT_EQ(controller.GetState(), CRecordApp::kIdle);
    const fs::path file = m_video / "QM_0001.mp4";
    EXPECT_EQ(controller.GetOutputFile(), file.string());
    EXPECT_EQ(Codecs(file), "mpeg4,aac");
    EXPECT_NEAR(ProbeDuration(file.string()), 5.0, 0.5);
    const auto sound = testing_support::DecodeMono(file.string(), 16000);
    ASSERT_GT(sound.size(), 16000u);
    EXPECT_NEAR(testing_support::DominantFrequency(sound, 16000), 440, 20) << "the tone was recorded";
  }
  {
    SCOPED_TRACE("5 s, paused 2 s, 3 s more");
    ASSERT_EQ(controller.StartRecord(kArea), kRecordOk);
    Wait(5000);
    ASSERT_EQ(controller.PauseRecording(), kRecordOk);
    EXPECT_EQ(controller.GetState(), CRecordApp::kPaused);
    Wait(2000);
    ASSERT_EQ(controller.ResumeRecording(), kRecordOk);
    Wait(3000);
    ASSERT_EQ(controller.StopRecordVideo(), kRecordOk);
    const fs::path file = m_video / "QM_0002.mp4";
    EXPECT_EQ(Codecs(file), "mpeg4,aac") << "the segments keep their streams through the join";
    EXPECT_NEAR(ProbeDuration(file.string()), 8.0, 1.0);
  }
  {
    // Names are numbered per extension: QM_0001.avi is free beside QM_0001.mp4.
    SCOPED_TRACE(".avi: an MP4 stream under the asked name");
    ASSERT_TRUE(GetSqliteDb().SetConfig(kCfgRecordFmt, ".avi"));
    ASSERT_EQ(controller.StartRecord(kArea), kRecordOk);
    Wait(2000);
    ASSERT_EQ(controller.StopRecordVideo(), kRecordOk);
    const fs::path file = m_video / "QM_0001.avi";
    std::string format;
    RunToEnd({"ffprobe", "-v", "error", "-show_entries", "format=format_name", "-of", "csv=p=0", file.string()}, &format);
    EXPECT_NE(format.find("mp4"), std::string::npos) << format;
    EXPECT_FALSE(fs::exists(m_video / "QM_0001.avi.mp4"));
  }
  EXPECT_TRUE(FilesIn(m_video / "temp").empty()) << "no segment left behind";
}

TEST_F(Recorder, AFailingJoinerKeepsBothSegmentsInTheVideoFolder) {
  CRecorFFMPEGApp engine;
  const RecordParams params = SystemSoundOnly();
  ASSERT_EQ(engine.SetParams(params), kRecordOk);
  ASSERT_TRUE(engine.SetWorkFolder(m_video / "temp"));
  engine.SetOutputFile((m_video / "QM_0001.mp4").string());
  engine.SetScreen(SIZE{AvSession::kScreenWidth, AvSession::kScreenHeight}, AvSession::Get().Display());
  const fs::path joiner = m_save / "failing-joiner";
  WriteFileBytes(joiner, "#!/bin/sh\necho 'Invalid data found when processing input'\nexit 1\n");
  fs::permissions(joiner, fs::perms::owner_all);
  engine.SetJoinerPath(joiner.string());

  ASSERT_EQ(engine.Start(TRUE), kRecordOk);
  Wait(1500);
  ASSERT_EQ(engine.Pause(), kRecordOk);
  ASSERT_EQ(engine.Start(TRUE), kRecordOk);
  Wait(1500);
  EXPECT_EQ(engine.Stop(), kRecordJoinFailed);
  EXPECT_EQ(engine.GetState(), CRecordApp::kIdle);

  const auto kept = FilesIn(m_video);
  ASSERT_EQ(kept.size(), 2u);
  for (const fs::path& file : kept) {
    SCOPED_TRACE(file.filename().string());
    EXPECT_NE(file.filename().string().find("："), std::string::npos) << "a recovered name";
    EXPECT_EQ(Codecs(file), "mpeg4,aac");
  }
  EXPECT_TRUE(FilesIn(m_video / "temp").empty());
}

TEST_F(Recorder, AKilledProgramLeavesAPlayableSegmentThatTheNextStartRepairs) {
  const fs::path temp = m_video / "temp";
  fs::create_directories(temp);
  platform::sys::StartOptions options;
  options.output = platform::sys::ChildOutput::Pipe;
  auto peer = platform::sys::ChildProcess::Start(
      {(BinDir() / "velmar_record_peer").string(), (BinDir() / "Tarvix").string(), temp.string(),
       AvSession::Get().Display(), "320", "240"},
      options);
  ASSERT_TRUE(peer) << peer.error().text;
  std::string said;
  while (said.find("recording") == std::string::npos &&
         peer->ReadOutput(said, 10000) == platform::sys::ChildProcess::ReadStatus::Data) {
  }
  ASSERT_NE(said.find("recording"), std::string::npos) << said;
  Wait(3000);
  ASSERT_TRUE(peer->Kill());
  ASSERT_EQ(peer->Wait(10000), WAIT_OBJECT_0);

  // The next start: the recorders left behind finish, then the repair moves their segments.
  StopLeftoverRecorders();
  EXPECT_FALSE(IsProcessRunning("Tarvix"));
  const auto segments = FilesIn(temp);
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_GT(ProbeDuration(segments.front().string()), 1.0) << "the segment plays";
  ASSERT_TRUE(RepairUnsavedRecordingsIn(m_video, temp));
  EXPECT_TRUE(FilesIn(temp).empty());
  const auto repaired = FilesIn(m_video);
  ASSERT_EQ(repaired.size(), 1u);
  EXPECT_EQ(Codecs(repaired.front()), "mpeg4,aac");
}

// The recorder starts ahead of the countdown's end (a loaded machine needs a moment to bring it
// up) and the lesson starts with the countdown's end: the file holds all of it and nothing of
// what came before.
TEST_F(Recorder, ARecorderStartedAheadRecordsFromThePlannedStartOn) {
  CRecorFFMPEGApp engine;
  const RecordParams params = SystemSoundOnly();
  ASSERT_EQ(engine.SetParams(params), kRecordOk);
  ASSERT_TRUE(engine.SetWorkFolder(m_video / "temp"));
  engine.SetScreen(SIZE{AvSession::kScreenWidth, AvSession::kScreenHeight}, AvSession::Get().Display());
  engine.SetJoinerPath((BinDir() / "Tarvix").string());
  const auto waitUntil = [](ULONGLONG tick) {
    const ULONGLONG now = GetTickCount64();
    if (tick > now) Wait(static_cast<int>(tick - now));
  };
  {
    SCOPED_TRACE("a tone before the start is left out, the lesson after it is all there");
    engine.SetOutputFile((m_video / "QM_0001.mp4").string());
    auto before = AvSession::Get().PlayTone(440);
    const ULONGLONG start = GetTickCount64() + 2000;
    ASSERT_EQ(engine.Prestart(start), kRecordOk);
    EXPECT_EQ(engine.GetState(), CRecordApp::kIdle) << "the countdown still runs";
    waitUntil(start - 300);
    before.reset();
    waitUntil(start);
    ASSERT_EQ(engine.Start(TRUE), kRecordOk);
    waitUntil(start + 1000);
    const auto lesson = AvSession::Get().PlayTone(880);
    waitUntil(start + 4000);
    std::string clock;
    const int elapsed = engine.GetElapsed(clock);
    EXPECT_NEAR(elapsed, 4000, 250) << "the clock runs from the planned start";
    ASSERT_EQ(engine.Stop(), kRecordOk);
    const fs::path file = m_video / "QM_0001.mp4";
    EXPECT_EQ(Codecs(file), "mpeg4,aac");
    EXPECT_NEAR(ProbeDuration(file.string()), elapsed / 1000.0, 0.4) << "the file is as long as the clock says";
    const auto sound = testing_support::DecodeMono(file.string(), 16000);
    ASSERT_GT(sound.size(), 16000u * 3);
    int loudestAtFirst = 0;
    for (std::size_t i = 0; i < 16000 * 7 / 10; ++i) loudestAtFirst = std::max(loudestAtFirst, std::abs(int{sound[i]}));
    EXPECT_LT(loudestAtFirst, 1000) << "nothing from before the start";
    const std::vector<std::int16_t> later(sound.begin() + 16000 * 2, sound.end());
    EXPECT_NEAR(testing_support::DominantFrequency(later, 16000), 880, 20) << "the lesson was recorded";
  }
  {
    SCOPED_TRACE("a countdown that ends without a start leaves no recorder and no file");
    const ULONGLONG start = GetTickCount64() + 2000;
    ASSERT_EQ(engine.Prestart(start), kRecordOk);
    Wait(1000);
    EXPECT_TRUE(IsProcessRunning("Tarvix"));
    engine.CancelPrestart();
    EXPECT_FALSE(IsProcessRunning("Tarvix"));
    EXPECT_EQ(engine.Start(TRUE), kRecordOk) << "a start afterwards starts afresh";
    Wait(1000);
    EXPECT_EQ(engine.GetSegments().size(), 1u);
    engine.SetOutputFile((m_video / "QM_0002.mp4").string());
    EXPECT_EQ(engine.Stop(), kRecordOk);
    EXPECT_TRUE(FilesIn(m_video / "temp").empty());
  }
}

// A teacher's USB microphone unplugged during a lesson: the recording goes on with the default
// source (the tone is still heard after it), and the bottom bar and the log name the device.
TEST_F(Recorder, AMicrophoneThatGoesAwayIsReplacedByTheDefaultSourceAndTold) {
  const fs::path logFolder = MakeTempDir("log");
  ASSERT_TRUE(LogInit(logFolder));
  std::string module;
  ASSERT_EQ(AvSession::Get().Pactl({"load-module", "module-remap-source", "source_name=velmar_usb_mic",
                                    "master=velmar_null.monitor", "source_properties=device.description=USB-Mic"},
                                   &module),
            0);
  while (!module.empty() && (module.back() == '\n' || module.back() == '\r')) module.pop_back();
  testing_support::RecordWindowsHost host(0);
  CRecordController controller;
  RecorderNewsWindow news(controller);
  ASSERT_TRUE(news.CreateEx(0, nullptr, "news", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  controller.SetCaptureFailureWindow(news.m_hWnd);
  controller.m_lampThroughDog = FALSE;
  controller.m_engineChoice = kEngineNormal;
  controller.m_recordMicrophone = TRUE;
  controller.m_recordSystemSound = FALSE;
  controller.m_configuredMicrophone = "USB-Mic";
  ASSERT_EQ(controller.PrepareRecorder(), kRecordOk);
  ASSERT_EQ(controller.ChooseMicrophone(), "USB-Mic");

  const auto tone = AvSession::Get().PlayTone(440);
  ASSERT_EQ(controller.StartRecord(kArea), kRecordOk);
  PumpFor(2000);
  std::string clock, size;
  controller.GetRecordTexts(clock, size);
  const int secondsAtLoss = std::atoi(clock.substr(6).c_str());
  ASSERT_EQ(AvSession::Get().Pactl({"unload-module", module}), 0);
  PumpFor(4000);
  EXPECT_EQ(controller.GetState(), CRecordApp::kRecording) << "the recording goes on";
  controller.GetRecordTexts(clock, size);
  const int clockSeconds = std::atoi(clock.substr(6).c_str());
  EXPECT_GT(clockSeconds, secondsAtLoss) << "a second segment counts on";
  ASSERT_EQ(controller.StopRecordVideo(), kRecordOk);
  controller.SetCaptureFailureWindow(nullptr);
  news.DestroyWindow();

  testing_support::ExpectTheMicrophoneLossTold(news, host, logFolder);

  const fs::path file = m_video / "QM_0001.mp4";
  // The file holds what the clock counted: both segments, without the recorder's restart
  // (seconds under load).
  const double length = ProbeDuration(file.string());
  EXPECT_GE(length, clockSeconds - 0.3) << clock;
  EXPECT_LE(length, clockSeconds + 1.3) << clock;
  // The last two seconds came from the default source, which hears the tone as well.
  std::string out;
  RunToEnd({"ffmpeg", "-nostdin", "-hide_banner", "-sseof", "-2", "-i", file.string(), "-af", "volumedetect", "-f",
            "null", "-"},
           &out);
  const std::size_t at = out.find("max_volume:");
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_GT(std::atof(out.c_str() + at + std::string("max_volume:").size()), -40.0) << "sound after the switch";
}

namespace {

// One stream's length in seconds as ffprobe reads it; negative when it cannot.
double StreamDuration(const fs::path& file, const char* stream) {
  std::string out;
  RunToEnd({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries", "stream=duration", "-of", "csv=p=0",
            file.string()},
           &out);
  return out.empty() ? -1 : std::atof(out.c_str());
}

}  // namespace

// Under a heavy load the recorder encodes below real time and keeps the rest queued; a pause
// and a stop wait until it has encoded all that was grabbed before them, so the file holds the
// whole lesson as the clock counted it, up to its last moment, and nothing after it.
TEST_F(Recorder, UnderLoadTheFileHoldsAllThatTheClockCounted) {
  CRecorFFMPEGApp engine;
  RecordParams params = SystemSoundOnly();
  params.rect = RECT{0, 0, AvSession::kScreenWidth, AvSession::kScreenHeight};
  ASSERT_EQ(engine.SetParams(params), kRecordOk);
  ASSERT_TRUE(engine.SetWorkFolder(m_video / "temp"));
  engine.SetScreen(SIZE{AvSession::kScreenWidth, AvSession::kScreenHeight}, AvSession::Get().Display());
  engine.SetJoinerPath((BinDir() / "Tarvix").string());
  const auto tone = AvSession::Get().PlayTone(440);
  struct Case {
    const char* name;
    bool pausedFirst;  // as the stop button does it; else Stop while recording
  } const kCases[] = {{"paused, then stopped", true}, {"stopped while recording", false}};
  int n = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path file = m_video / ("QM_000" + std::to_string(++n) + ".mp4");
    engine.SetOutputFile(file.string());
    int recordedMs = 0;
    {
      const testing_support::BusyLoad load;
      ASSERT_TRUE(load.Ok());
      ASSERT_EQ(engine.Start(TRUE), kRecordOk);
      Wait(5000);
      std::string clock;
      if (c.pausedFirst) {
        ASSERT_EQ(engine.Pause(), kRecordOk);
      }
      recordedMs = engine.GetElapsed(clock);
      ASSERT_EQ(engine.Stop(), kRecordOk);
    }
    const double video = StreamDuration(file, "v:0");
    const double sound = StreamDuration(file, "a:0");
    std::printf("%s: clock %.2f s, video %.2f s, sound %.2f s\n", c.name, recordedMs / 1000.0, video, sound);
    EXPECT_NEAR(video, recordedMs / 1000.0, 0.3);
    EXPECT_NEAR(sound, recordedMs / 1000.0, 0.3);
    EXPECT_TRUE(FilesIn(m_video / "temp").empty());
  }
}
