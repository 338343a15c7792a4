// The enhanced mode on a private headless Wayland desktop whose ScreenCast portal refuses the
// screen, or on one without a portal: the controller, the main program's socket server and the
// real recorder program obs32. The recorder's answer reaches the controller, which shows the
// same message box, with the same log line, as the normal mode's refused start.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "core/Log.h"
#include "core/db/ConfigKeys.h"
#include "core/db/SqliteDb.h"
#include "core/ipc/SideProcesses.h"
#include "core/ipc/SocketProtocol.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "record/RecorOBSApp.h"
#include "record/RecordController.h"
#include "record/RecordControllerLink.h"
#include "record/RecordServices.h"
#include "tests/core/AppTestUtil.h"
#include "tests/record/ControllerServices.h"
#include "tests/record/RecordWindowsHost.h"
#include "tests/skin/MessageBoxPicture.h"
#include "tests/support/TestHome.h"
#include "tests/support/WaylandSession.h"

namespace fs = std::filesystem;
using testing_support::ControllerServices;
using testing_support::MakeTempDir;
using testing_support::WaylandSession;

namespace {

constexpr RECT kArea{0, 0, 640, 480};

void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Sets an environment variable for the recorders started meanwhile.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (m_old) setenv(m_name, m_old->c_str(), 1);
    else unsetenv(m_name);
  }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

class ObsWayland : public testing::Test {
 protected:
  void SetUp() override {
    VELMAR_REQUIRE_WAYLAND_SESSION();
    if (!IsObsUsable()) GTEST_SKIP() << "fewer than 3 processors: the enhanced mode is refused here";
    platform::ui::testing::EnsureUiRuntime();
    ASSERT_TRUE(GetSqliteDb().Open());
    m_save = MakeTempDir("save-obs-wayland");
    m_video = m_save / "Video";
    ASSERT_TRUE(GetSqliteDb().SetConfig(kCfgSavePath, m_save.string()));
    ASSERT_TRUE(GetSqliteDb().SetConfig(kCfgNameFmt, "QM"));
    ASSERT_TRUE(GetSqliteDb().SetConfig(kCfgRecordFmt, ".mp4"));
    auto started = m_protocol.Start();
    ASSERT_TRUE(started) << started.error().text;
    SetSocketProtocol(&m_protocol);
    SetObsFirstLaunchSkipped(false);
    m_controller.m_lampThroughDog = FALSE;
    m_controller.m_engineChoice = kEngineEnhanced;
    m_controller.m_recordMicrophone = FALSE;
    m_controller.m_recordSystemSound = FALSE;
  }
  void TearDown() override {
    m_controller.UseEngine(nullptr);
    StopObsRecorder(kObsProgramName, 5000);
    SetSocketProtocol(nullptr);
    m_protocol.Stop();
    if (WaylandSession::Get().Ok()) WaylandSession::Get().SetRefusing(false);
  }

  fs::path m_save, m_video;
  CRecordController& m_controller = GetRecordController();
  ControllerServices m_services{m_controller};
  SocketProtocol m_protocol{m_services};
};

}  // namespace

TEST_F(ObsWayland, ARefusedOrMissingPortalShowsTheNormalModesMessageAndRecordsNothing) {
  const fs::path logFolder = MakeTempDir("obs-wayland-log");
  ASSERT_TRUE(LogInit(logFolder));
  struct Case {
    const char* name;
    bool refuse;
    bool noPortal;
    int result;
    const char* key;
    const char* file;
  };
  const Case kCases[] = {
      {"refused", true, false, kRecordScreenRefused, "str_msg_record_screen_refused", "QM_0001.mp4"},
      {"no_screencast", false, true, kRecordNoScreenCast, "str_msg_record_no_screencast", "QM_0001.mp4"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The recorder asks the portal afresh: no permission is kept from an earlier test.
    ASSERT_TRUE(GetSqliteDb().SetConfig(kCfgScreenCastToken, ""));
    StopObsRecorder(kObsProgramName, 5000);
    WaylandSession::Get().SetRefusing(c.refuse);
    // A recorder on a bus where nobody offers the portal.
    std::optional<ScopedEnv> noBus;
    if (c.noPortal) noBus.emplace("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (logFolder / "no-bus").string());
    const int refusalsBefore = m_services.refusals;
    const int startsBefore = m_services.starts;

    ASSERT_EQ(m_controller.PrepareRecorder(), kRecordOk);
    ASSERT_EQ(m_controller.StartRecord(kArea), kRecordOk) << "the recorder learns of the desktop after the start";
    for (int waited = 0; waited < 30000 && m_services.refusals == refusalsBefore; waited += 100) Wait(100);
    ASSERT_GT(m_services.refusals, refusalsBefore) << "the recorder said why it records nothing";
    noBus.reset();
    EXPECT_EQ(m_services.starts, startsBefore) << "no segment started";

    EXPECT_EQ(m_controller.StopRecordVideo(), c.result);
    EXPECT_EQ(m_controller.LastStartResult(), c.result);
    EXPECT_EQ(m_controller.GetState(), CRecordApp::kIdle);
    EXPECT_FALSE(fs::exists(m_video / c.file)) << "no black recording";
    std::error_code ec;
    EXPECT_TRUE(fs::is_empty(m_video / "temp", ec)) << "no segment left behind";

    // The box the owner shows after the stop: the normal mode's, in both languages.
    for (const auto& [document, language] : {std::pair{330, "en"}, std::pair{129, "zh"}}) {
      testing_support::RecordWindowsHost host(document);
      ShowRecordFailMessage();
      ASSERT_EQ(host.errors.size(), 1u);
      EXPECT_EQ(host.errors[0], host.GetSkinText(c.key)) << language;
      EXPECT_TRUE(testing_support::SaveMessageBoxPicture(
          host.errors[0], "VelmarWeiKe", MB_OK | MB_ICONERROR, host.GetSkinLoader(),
          testing_support::TestOutputDir("record") / ("obs_screencast_" + std::string(c.name) + "_" + language + ".png")));
    }
    const std::vector<std::string> lines = testing_support::ReadLogLines(logFolder);
    const std::string line = "Wayland 桌面不允许录制屏幕(" + std::to_string(c.result) + ")";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(line) != std::string::npos; }))
        << "no log line with " << line;
  }
}
