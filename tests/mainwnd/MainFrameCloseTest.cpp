// Closing the main window up to the ending of the program's processes (which would end the
// test too): the full-screen layout is left first, a recording refuses the close, and a close
// that goes through leaves the clean-exit marks, removes the recorder's work folder and ends
// only the office programs the courseware started.
#include <gtest/gtest.h>

#include "core/db/ConfigKeys.h"
#include "core/db/SqliteDb.h"
#include "courseware/PDFApplication.h"
#include "platform/sys/ChildProcess.h"
#include "platform/sys/Processes.h"
#include "tests/mainwnd/FakeRecorder.h"
#include "tests/mainwnd/MainFrameFixture.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;

namespace {

class MainFrameCloseTest : public testing_support::MainFrameFixture {
 protected:
  void SetUp() override {
    MainFrameFixture::SetUp();
    Bar().SetRecorder(&m_recorder);
    Bar().m_tickCount = [this] { return m_now; };
    m_recorder.state = CRecordApp::kIdle;
  }
  void TearDown() override {
    if (m_frameStorage) Bar().SetRecorder(nullptr);
    MainFrameFixture::TearDown();
  }

  testing_support::FakeRecorder m_recorder;
  DWORD m_now = 1000000;
};

// A program that runs until it is ended, as an office viewer would.
platform::sys::ChildProcess StartViewer() {
  auto child = platform::sys::ChildProcess::Start({"sleep", "60"});
  EXPECT_TRUE(child);
  return std::move(*child);
}

bool Ends(platform::sys::ChildProcess& child) { return child.Wait(3000) == WAIT_OBJECT_0; }

}  // namespace

TEST_F(MainFrameCloseTest, TheFirstCloseInTheFullScreenLayoutOfTheMainModesRestoresThePanels) {
  struct Case {
    const char* name;
    int mode;
    std::vector<BOOL> wantResults;  // of one close after another
  };
  const Case kCases[] = {
      {"whiteboard: restore, then exit", kModeWhiteboard, {FALSE, TRUE}},
      {"document camera: restore, then exit", kModeCamera, {FALSE, TRUE}},
      {"desktop: exit at once", kModeDesktop, {TRUE}},
      {"editing pages: exit at once", kModeEditing, {TRUE}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Pane().SetPanelsVisible(FALSE);
    m_host.m_modes.workMode = c.mode;
    std::vector<BOOL> results;
    for (size_t i = 0; i < c.wantResults.size(); ++i) results.push_back(Frame().PrepareExit());
    EXPECT_EQ(results, c.wantResults);
    EXPECT_EQ(Pane().m_panelsVisible, c.wantResults.size() == 2 ? 1 : 0);
    Pane().SetPanelsVisible(TRUE);
  }
}

TEST_F(MainFrameCloseTest, ARecordingRefusesTheCloseAndStillStopsAfterwards) {
  GetSqliteDb().SetConfig(kCfgExitState, "ERROR");
  for (int state : {CRecordApp::kRecording, CRecordApp::kPaused}) {
    SCOPED_TRACE(state);
    m_host.m_boxes.clear();
    m_recorder.state = state;
    EXPECT_FALSE(Frame().PrepareExit());
    ASSERT_EQ(m_host.m_boxes.size(), 1u);
    EXPECT_EQ(m_host.m_boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
    EXPECT_EQ(m_host.m_boxes[0].text, m_loader->GetString("str_recordinging"));
    EXPECT_EQ(GetSqliteDb().GetConfig(kCfgExitState), "ERROR");
  }
  // F9, the stop key, still ends the paused recording.
  m_now += 10000;
  Frame().SendMessage(WM_HOTKEY, 2, 0);
  EXPECT_EQ(m_recorder.finishes, 1);
  EXPECT_EQ(m_recorder.state, CRecordApp::kIdle);
}

TEST_F(MainFrameCloseTest, ACleanCloseLeavesItsMarksAndRemovesTheWorkFolder) {
  const fs::path save = testing_support::MakeTempDir("save");
  GetSqliteDb().SetConfigValue("TOTAL", kCfgSavePath, save.string(), TRUE);
  fs::create_directories(save / "Video" / "temp");
  testing_support::WriteFileBytes(save / "Video" / "temp" / "seg_1.ts", "segment");
  testing_support::WriteFileBytes(save / "Video" / "QM_0001.mp4", "kept");
  GetSqliteDb().SetConfig(kCfgExitState, "ERROR");
  GetSqliteDb().SetConfig(kCfgExit, "");

  struct Case {
    int engine;
    const char* wantMode;
  };
  for (const Case& c : {Case{kEngineEnhanced, "OBS"}, Case{kEngineNormal, "FFMPEG"}}) {
    SCOPED_TRACE(c.wantMode);
    GetRecordController().m_engineChoice = c.engine;
    EXPECT_TRUE(Frame().PrepareExit());
    EXPECT_EQ(GetSqliteDb().GetConfig(kCfgRecordMode), c.wantMode);
  }
  EXPECT_EQ(GetSqliteDb().GetConfig(kCfgExitState), "OK");
  const std::string exitTime = GetSqliteDb().GetConfig(kCfgExit);
  EXPECT_EQ(exitTime.size(), 19u);  // "YYYY-MM-DD hh:mm:ss"
  EXPECT_FALSE(fs::exists(save / "Video" / "temp"));
  EXPECT_TRUE(fs::exists(save / "Video" / "QM_0001.mp4"));
}

TEST_F(MainFrameCloseTest, OnlyTheViewersTheCoursewareStartedAreEndedAndOnlyWithADocument) {
  COfficeContainer& courseware = Pane().m_centerWnd.m_officeContainer;
  platform::sys::ChildProcess started = StartViewer();
  platform::sys::ChildProcess teachersOwn = StartViewer();
  const auto entry = platform::sys::ReadProcess(started.Pid());
  ASSERT_TRUE(entry);
  courseware.m_officeProcesses = {*entry};

  // No courseware open: nothing is ended.
  EXPECT_TRUE(Frame().PrepareExit());
  EXPECT_EQ(started.Wait(200), static_cast<DWORD>(WAIT_TIMEOUT));

  // A document open: the viewer it started goes, the teacher's own program stays.
  courseware.m_pOfficeApp = new CPDFApplication("", 0);  // any document; the view owns it
  EXPECT_TRUE(Frame().PrepareExit());
  EXPECT_FALSE(courseware.HasDocument());
  EXPECT_TRUE(Ends(started));
  EXPECT_EQ(teachersOwn.Wait(200), static_cast<DWORD>(WAIT_TIMEOUT));
  teachersOwn.Kill();
  teachersOwn.Wait(3000);
  courseware.m_officeProcesses.clear();
}
