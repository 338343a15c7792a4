// Real recordings in the enhanced mode: the controller, the main program's socket server and
// the recorder program obs32 on a private X server and sound server.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/db/ConfigKeys.h"
#include "core/Log.h"
#include "core/ipc/SideProcesses.h"
#include "core/ipc/SocketProtocol.h"
#include "core/db/SqliteDb.h"
#include "core/SystemUtils.h"
#include "core/TextConvert.h"
#include "platform/sys/Processes.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "record/RecorOBSApp.h"
#include "record/RecordController.h"
#include "record/RecordServices.h"
#include "tests/record/ControllerServices.h"
#include "tests/record/RecordWindowsHost.h"
#include "tests/record/RecorderNewsWindow.h"
#include "tests/support/AvSession.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;
using testing_support::AvSession;
using testing_support::ControllerServices;
using testing_support::MakeTempDir;
using testing_support::ProbeDuration;
using testing_support::RunToEnd;

namespace {

constexpr RECT kArea{0, 0, 640, 480};

std::string Probe(const fs::path& file, const char* entries) {
  std::string out;
  RunToEnd({"ffprobe", "-v", "error", "-show_entries", entries, "-of", "csv=p=0", file.string()}, &out);
  return out;
}

void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Waits until the controller's recording clock ("hh:mm:ss") shows at least `clock`: the
// recorder on a loaded machine starts and resumes late, and the file holds what the clock
// counted, not the wall time. Gives the clock's text.
std::string WaitForClock(CRecordController& controller, const std::string& clock) {
  std::string time, size;
  for (int waited = 0; waited < 30000; waited += 50) {
    controller.GetRecordTexts(time, size);
    if (time >= clock) break;
    Wait(50);
  }
  return time;
}

class ObsRecorder : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AvSession::Get().Ok());
    platform::ui::testing::EnsureUiRuntime();
    ASSERT_TRUE(GetSqliteDb().Open());
    m_save = MakeTempDir("save-obs");
    m_video = m_save / "Video";
    ASSERT_TRUE(GetSqliteDb().SetConfig(kCfgSavePath, m_save.string()));
    ASSERT_TRUE(GetSqliteDb().SetConfig(kCfgNameFmt, "QM"));
    ASSERT_TRUE(GetSqliteDb().SetConfig(kCfgRecordFmt, ".mp4"));
    auto started = m_protocol.Start();
    ASSERT_TRUE(started) << started.error().text;
    SetSocketProtocol(&m_protocol);
    m_controller.m_lampThroughDog = FALSE;
    m_controller.m_engineChoice = kEngineEnhanced;
    m_controller.m_recordMicrophone = TRUE;
    m_controller.m_recordSystemSound = TRUE;
    m_controller.m_configuredMicrophone = AvSession::kMicrophoneDescription;
  }
  void TearDown() override {
    m_controller.UseEngine(nullptr);
    StopObsRecorder(kObsProgramName, 5000);
    SetSocketProtocol(nullptr);
    m_protocol.Stop();
    KillProcessesByName("VelmarDog");
  }

  fs::path m_save, m_video;
  CRecordController m_controller;
  ControllerServices m_services{m_controller};
  SocketProtocol m_protocol{m_services};
};

TEST_F(ObsRecorder, PausedRecordingIsJoinedIntoTheAskedContainer) {
  if (!IsObsUsable()) GTEST_SKIP() << "fewer than 3 processors: the enhanced mode is refused here";
  // The process's first launch only prepares: the recorder starts with the first recording.
  ASSERT_EQ(m_controller.PrepareRecorder(), kRecordOk);
  EXPECT_FALSE(IsObsRunning());
  {
    SCOPED_TRACE("5 s, paused 2 s, 3 s more");
    const auto tone = AvSession::Get().PlayTone(440);
    ASSERT_EQ(m_controller.StartRecord(kArea), kRecordOk);
    EXPECT_GE(WaitForClock(m_controller, "00:00:05"), "00:00:05");
    ASSERT_EQ(m_controller.PauseRecording(), kRecordOk);
    Wait(2000);
    ASSERT_EQ(m_controller.ResumeRecording(), kRecordOk);
    EXPECT_GE(WaitForClock(m_controller, "00:00:08"), "00:00:08");
    ASSERT_EQ(m_controller.StopRecordVideo(), kRecordOk);
    const fs::path file = m_video / "QM_0001.mp4";
    EXPECT_EQ(Probe(file, "stream=codec_name"), "h264\naac\n");
    EXPECT_NEAR(ProbeDuration(file.string()), 8.0, 1.0);
    EXPECT_TRUE(IsObsRunning()) << "the recorder stays for the next recording";
  }
  {
    SCOPED_TRACE(".avi: the container the name asks for");
    ASSERT_TRUE(GetSqliteDb().SetConfig(kCfgRecordFmt, ".avi"));
    ASSERT_EQ(m_controller.StartRecord(kArea), kRecordOk);
    Wait(2000);
    ASSERT_EQ(m_controller.StopRecordVideo(), kRecordOk);
    const fs::path file = m_video / "QM_0001.avi";
    EXPECT_EQ(Probe(file, "format=format_name"), "avi\n");
    EXPECT_FALSE(fs::exists(m_video / "QM_0001.avi.mp4"));
  }
  {
    SCOPED_TRACE("the recorder killed mid-recording: what it wrote is joined");
    ASSERT_TRUE(GetSqliteDb().SetConfig(kCfgRecordFmt, ".mp4"));
    // A still screen: its pictures are so small that an unflushed writer keeps seconds of
    // them in memory, which a kill takes with it.
    ASSERT_EQ(m_controller.StartRecord(kArea), kRecordOk);
    // The clock runs from the recorder's report that it records (slow on a loaded machine).
    std::string time, size;
    for (int waited = 0; waited < 15000 && time <= "00:00:00"; waited += 100) {
      Wait(100);
      m_controller.GetRecordTexts(time, size);
    }
    ASSERT_GT(time, "00:00:00") << "the recorder reported its start";
    Wait(3500);
    m_controller.GetRecordTexts(time, size);
    KillProcessesByName(kObsProgramName);
    Wait(500);
    EXPECT_FALSE(IsObsRunning());
    ASSERT_EQ(m_controller.StopRecordVideo(), kRecordOk);
    const fs::path file = m_video / "QM_0002.mp4";
    EXPECT_EQ(Probe(file, "stream=codec_name"), "h264\naac\n");
    EXPECT_GT(ProbeDuration(file.string()), 2.0) << "the clock showed " << time;
    SCOPED_TRACE("the next recording relaunches the recorder");
    ASSERT_EQ(m_controller.StartRecord(kArea), kRecordOk);
    Wait(3000);
    ASSERT_EQ(m_controller.StopRecordVideo(), kRecordOk);
    EXPECT_GT(ProbeDuration((m_video / "QM_0003.mp4").string()), 1.0);
  }
  std::error_code ec;
  EXPECT_TRUE(fs::is_empty(m_video / "temp", ec)) << "no segment left behind";
}

// The enhanced mode goes on as the normal one does when the teacher's USB microphone is
// unplugged during a lesson: the bottom bar and the log name the device, and the next segment
// records the default source (the tone is still heard after the switch).
TEST_F(ObsRecorder, AMicrophoneThatGoesAwayIsReplacedByTheDefaultSourceAndTold) {
  if (!IsObsUsable()) GTEST_SKIP() << "fewer than 3 processors: the enhanced mode is refused here";
  const fs::path logFolder = MakeTempDir("log");
  ASSERT_TRUE(LogInit(logFolder));
  auto usbMicrophone = AvSession::Get().AddMicrophone("velmar_usb_mic", "USB-Mic");
  ASSERT_TRUE(usbMicrophone);
  testing_support::RecordWindowsHost host(0);
  testing_support::RecorderNewsWindow news(m_controller);
  ASSERT_TRUE(news.CreateEx(0, nullptr, "news", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  m_controller.SetCaptureFailureWindow(news.m_hWnd);
  m_controller.m_recordSystemSound = FALSE;
  m_controller.m_configuredMicrophone = "USB-Mic";
  ASSERT_EQ(m_controller.PrepareRecorder(), kRecordOk);
  ASSERT_EQ(m_controller.ChooseMicrophone(), "USB-Mic");

  const auto tone = AvSession::Get().PlayTone(440);
  ASSERT_EQ(m_controller.StartRecord(kArea), kRecordOk);
  // The clock runs from the recorder's report that it records (slow on a loaded machine).
  std::string time, size;
  for (int waited = 0; waited < 15000 && time < "00:00:02"; waited += 100) {
    testing_support::PumpFor(100);
    m_controller.GetRecordTexts(time, size);
  }
  ASSERT_GE(time, "00:00:02") << "the recorder reported its start";
  ASSERT_TRUE(usbMicrophone->Unload());
  testing_support::PumpFor(5000);
  EXPECT_EQ(m_controller.GetState(), CRecordApp::kRecording) << "the recording goes on";
  ASSERT_EQ(m_controller.StopRecordVideo(), kRecordOk);
  m_controller.SetCaptureFailureWindow(nullptr);
  news.DestroyWindow();

  testing_support::ExpectTheMicrophoneLossTold(news, host, logFolder);

  const fs::path file = m_video / "QM_0001.mp4";
  EXPECT_EQ(Probe(file, "stream=codec_name"), "h264\naac\n");
  EXPECT_GT(ProbeDuration(file.string()), 4.0) << "both segments";
  // The last two seconds came from the default source, which hears the tone as well.
  std::string out;
  RunToEnd({"ffmpeg", "-nostdin", "-hide_banner", "-sseof", "-2", "-i", file.string(), "-af", "volumedetect", "-f",
            "null", "-"},
           &out);
  const std::size_t at = out.find("max_volume:");
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_GT(std::atof(out.c_str() + at + std::string("max_volume:").size()), -40.0) << "sound after the switch";
  std::error_code ec;
  EXPECT_TRUE(fs::is_empty(m_video / "temp", ec)) << "no segment left behind";
}

}  // namespace
