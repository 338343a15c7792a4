/*
 * Drives the recording options pop-up with clicks and combo notifications, then compares the
 * pop-up, the controller, the configuration store and the error boxes collected by the host. The
 * fixture empties the stored options first, and a test calls Make once the store holds what it
 * needs. StandingEngine pins the engine state and Tip pins the machine's facts, so refusals can be
 * provoked without a recorder. The fixture's tests run once with skin document 129 and once with
 * 330.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/db/ConfigKeys.h"
#include "core/db/SqliteDb.h"
#include "platform/ui/window/WinApp.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "record/RecordController.h"
#include "record/RecordParaTip.h"
#include "tests/record/RecordWindowsHost.h"
#include "tests/support/TestHome.h"

namespace ui = platform::ui::testing;
using testing_support::RecordWindowsHost;
using testing_support::TestOutputDir;

namespace {

// An engine that stands in one state and never records.
class StandingEngine : public CRecordApp {
 public:
  // The state is written straight into the base class, so no start runs and no recorder process is
  // needed.
  explicit StandingEngine(State state) { m_state = state; }
  int Stop() override {
    m_state = kIdle;
    return 0;
  }
};

// The pop-up with the machine's facts made up.
class Tip : public CRecordParaTip {
 public:
  // A test may change these after Make: the overrides read them at each call, so the next engine
  // choice already sees the new values.
  BOOL obsUsable = TRUE;
  int processors = 8;

 protected:
  BOOL ObsUsable() override { return obsUsable; }
  int ProcessorCount() override { return processors; }
};

class RecordParaTipTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ui::EnsureUiRuntime();
    ASSERT_TRUE(GetSqliteDb().Open());
    // An empty value counts as a fresh store, so options written by an earlier test do not carry
    // over into this one.
    for (const char* key : {kCfgRecordSpeaker, kCfgRecordPhone, kCfgRecordMouse, kCfgRecordFmt}) {
      ASSERT_TRUE(GetSqliteDb().SetConfig(key, ""));
    }
    m_host = std::make_unique<RecordWindowsHost>(GetParam());
    ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "bar", WS_POPUP | WS_VISIBLE, CRect(0, 0, 780, 50), nullptr, 0));
    ui::ProcessMessages();
  }
  void TearDown() override {
    // The pop-up goes before the parent window it was created in, and the host goes last. Only
    // then can the count of live windows be expected to be zero, which catches a window left
    // behind by a test.
    m_tip.reset();
    m_parent.DestroyWindow();
    ui::ProcessMessages();
    m_host.reset();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }
  void Make() {
    m_tip = std::make_unique<Tip>();
    // The controller is set before Create, so code that runs during creation already finds it.
    m_tip->m_pController = &m_controller;
    const RECT area{2, 2, 772, 42};
    ASSERT_TRUE(m_tip->Create(&area, &m_parent, 1));
    ui::ProcessMessages();
  }
  void ClickAnchor(int id) {
    CRect r;
    m_tip->ToolBar().GetItemRect(id, &r);
    ui::Click(ui::ScreenPoint(m_tip->ToolBar().m_hWnd, r.CenterPoint().x, r.CenterPoint().y));
    ui::ProcessMessages();
  }
  // As in Win32, SetCurSel raises no CBN_SELCHANGE by itself, so the notification that a user's
  // choice would cause is sent by hand.
  void PickEngine(int index) {
    m_tip->EngineCombo().SetCurSel(index);
    m_tip->SendMessage(WM_COMMAND, MAKEWPARAM(CRecordParaTip::kEngineComboId, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(m_tip->EngineCombo().m_hWnd));
  }
  std::string Stored(const char* key) { return GetSqliteDb().GetConfig(key); }
  std::string Lang() const { return GetParam() == 129 ? "zh" : "en"; }

  std::unique_ptr<RecordWindowsHost> m_host;
  CWinApp m_app;
  CWnd m_parent;
  CRecordController m_controller;
  std::unique_ptr<Tip> m_tip;
};

TEST_P(RecordParaTipTest, OnlyAStoredZeroSwitchesAnOptionOffAndFormatsMatchExactly) {
  struct Case {
    const char* name;
    const char* phone;
    BOOL microphoneOn;
    const char* format;
    int formatIndex;
  };
  const Case kCases[] = {
      {"fresh store", "", TRUE, "", 0},
      {"\"false\" is on", "false", TRUE, ".avi", 1},
      {"\"0\" is off", "0", FALSE, ".flv", 3},
      {"upper-case format is the first", "1", TRUE, ".MP4", 0},
      {"unknown format is the first", "1", TRUE, ".mkv", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(GetSqliteDb().SetConfig(kCfgRecordPhone, c.phone));
    ASSERT_TRUE(GetSqliteDb().SetConfig(kCfgRecordFmt, c.format));
    // The stored options take effect when the pop-up is created, so each case writes the store
    // first and then builds a new one.
    Make();
    EXPECT_EQ(m_tip->IsOptionOn(CRecordParaTip::kMicrophoneOn), c.microphoneOn);
    EXPECT_TRUE(m_tip->IsOptionOn(CRecordParaTip::kSpeakerOn));
    EXPECT_TRUE(m_tip->IsOptionOn(CRecordParaTip::kMouseOn));
    EXPECT_EQ(m_tip->FormatCombo().GetCurSel(), c.formatIndex);
    EXPECT_EQ(m_tip->FormatCombo().GetCount(), 4);
    m_tip.reset();
  }
}

TEST_P(RecordParaTipTest, OptionsSwitchControllerAnchorsAndStoreButNotWhileRecording) {
  Make();
  ASSERT_TRUE(ui::SaveWindow(m_parent.m_hWnd, TestOutputDir("record") / ("recordpara_" + Lang() + ".png")));
  // An anchor's id names the state asked for, not the present one: kSpeakerOff switches the
  // speaker off.
  ClickAnchor(CRecordParaTip::kSpeakerOff);
  EXPECT_FALSE(m_tip->IsOptionOn(CRecordParaTip::kSpeakerOn));
  EXPECT_FALSE(m_controller.m_recordSystemSound);
  EXPECT_EQ(Stored(kCfgRecordSpeaker), "0");
  ClickAnchor(CRecordParaTip::kMicrophoneOff);
  EXPECT_FALSE(m_controller.m_recordMicrophone);
  EXPECT_EQ(Stored(kCfgRecordPhone), "0");
  EXPECT_TRUE(m_host->errors.empty());

  // Paused: the speaker stays off, nothing is stored, the box tells why.
  m_controller.UseEngine(std::make_shared<StandingEngine>(CRecordApp::kPaused));
  ClickAnchor(CRecordParaTip::kSpeakerOn);
  EXPECT_FALSE(m_tip->IsOptionOn(CRecordParaTip::kSpeakerOn));
  EXPECT_FALSE(m_controller.m_recordSystemSound);
  EXPECT_EQ(Stored(kCfgRecordSpeaker), "0");
  ASSERT_EQ(m_host->errors.size(), 1u);
  EXPECT_EQ(m_host->errors[0], m_host->GetSkinText("str_msg_recordint_Rmsg"));

  // The format while paused: refused, the stored one stays.
  m_tip->FormatCombo().SetCurSel(1);
  m_tip->SendMessage(WM_COMMAND, MAKEWPARAM(CRecordParaTip::kFormatComboId, CBN_SELCHANGE), 0);
  EXPECT_EQ(Stored(kCfgRecordFmt), "");
  m_controller.UseEngine(nullptr);
  // The refused try left entry 1 selected in the combo, so repeating the notification without an
  // engine is enough to store .avi.
  m_tip->SendMessage(WM_COMMAND, MAKEWPARAM(CRecordParaTip::kFormatComboId, CBN_SELCHANGE), 0);
  EXPECT_EQ(Stored(kCfgRecordFmt), ".avi");
}

TEST_P(RecordParaTipTest, EnhancedModeFallsBackToTheCommonModeWhereItCannotRecord) {
  Make();
  // No engine at all: refused.
  PickEngine(1);
  ASSERT_EQ(m_host->errors.size(), 1u);
  EXPECT_EQ(m_host->errors[0], m_host->GetSkinText("str_msg_recordint_Rmsg"));

  struct Case {
    const char* name;
    int processors;
    const char* box;
  };
  // The processor count is judged before the recorder program. The program is unusable in both
  // cases, yet with 2 processors the box speaks of the computer; with 4 that check passes and the
  // absent program is named.
  const Case kCases[] = {
      {"two processors", 2, "str_msg_record_Computer_to_low_Rmsg"},
      {"no recorder program", 4, "str_msg_record_obs_not_exists"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The host keeps collecting boxes, so the list is emptied to let the count of one below speak
    // for this case alone.
    m_host->errors.clear();
    m_controller.UseEngine(std::make_shared<StandingEngine>(CRecordApp::kIdle));
    m_controller.m_engineChoice = kEngineEnhanced;
    m_tip->obsUsable = FALSE;
    m_tip->processors = c.processors;
    // Entry 0 is the enhanced mode and entry 1 the common one. After the refusal both the combo
    // and the controller must stand on the common mode, or the display and the next recording
    // would disagree.
    PickEngine(0);
    EXPECT_EQ(m_tip->EngineCombo().GetCurSel(), 1);
    EXPECT_EQ(m_controller.m_engineChoice, kEngineNormal);
    ASSERT_EQ(m_host->errors.size(), 1u);
    EXPECT_EQ(m_host->errors[0], m_host->GetSkinText(c.box));
  }
}

TEST(RecordParaTipRules, DetailsOpenWithTheStoredIndexOrThree) {
  EXPECT_EQ(CRecordParaTip::DetailsIndex(""), 3);
  EXPECT_EQ(CRecordParaTip::DetailsIndex("2"), 2);
  EXPECT_EQ(CRecordParaTip::DetailsIndex("4"), 4);
}

INSTANTIATE_TEST_SUITE_P(Languages, RecordParaTipTest, ::testing::Values(129, 330));

}  // namespace
