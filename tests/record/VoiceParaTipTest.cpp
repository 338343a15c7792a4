#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "core/db/ConfigKeys.h"
#include "core/db/SqliteDb.h"
#include "platform/ui/window/UiRuntime.h"
#include "platform/ui/window/WinApp.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "record/RecordController.h"
#include "record/VoiceParaTip.h"
#include "tests/record/ParaTipTestSupport.h"
#include "tests/record/RecordWindowsHost.h"
#include "tests/support/TestHome.h"

namespace ui = platform::ui::testing;
using testing_support::RecordWindowsHost;
using testing_support::StandingEngine;
using testing_support::TestOutputDir;

namespace {

// The pop-up with the machine's microphones and the engine's meter made up. A listing away
// from the UI thread answers `lateInputs` once `answerLate` is set; `listedMessages` counts
// its answers the pop-up took in.
class Tip : public CVoiceParaTip {
 public:
  std::vector<AudioInput> inputs;
  std::vector<int> started;  // device ids, one per meter started
  int stopped = 0;
  int tests = 0;
  int uiListings = 0;
  std::vector<AudioInput> lateInputs;
  std::shared_future<void> answerLate;
  int listedMessages = 0;

 protected:
  std::vector<AudioInput> ListInputs() override {
    if (platform::ui::IsUiThread()) {
      ++uiListings;
      return inputs;
    }
    if (answerLate.valid()) answerLate.wait();
    return lateInputs;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_MICROPHONES_LISTED) ++listedMessages;
    return CVoiceParaTip::WindowProc(message, wParam, lParam);
  }
  void* StartMeter(int deviceId) override {
    started.push_back(deviceId);
    return &started;
  }
  void StopMeter(void*) override { ++stopped; }
  void RunMicTest() override { ++tests; }
};

// A buffer of 512 samples of a noise loud enough to show.
std::vector<std::uint8_t> Speech() {
  std::vector<std::uint8_t> bytes;
  std::uint32_t state = 7;
  for (int i = 0; i < 512; ++i) {
    state = state * 1103515245u + 12345u;
    const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<int>((state >> 16) % 601) - 300));
    bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  return bytes;
}

class VoiceParaTipTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ui::EnsureUiRuntime();
    ASSERT_TRUE(GetSqliteDb().Open());
    ASSERT_TRUE(GetSqliteDb().SetConfig(kCfgVoiceIndex, ""));
    m_host = std::make_unique<RecordWindowsHost>(GetParam());
    ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "tips", WS_POPUP, CRect(100, 300, 990, 350), nullptr, 0));
    CVoiceParaTip::s_warnMissingMicrophone = true;
    m_tip->m_pController = &m_controller;
    m_tip->inputs = {{"Built-in Audio", 0}, {"USB PnP Audio Device", 3}};
  }
  void TearDown() override {
    m_tip.reset();
    m_frame.DestroyWindow();
    ui::ProcessMessages();
    m_host.reset();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }
  // The bottom bar makes the pop-up inside its hidden tip frame and shows the frame later.
  void Make() {
    m_tip->lateInputs = m_tip->inputs;
    const RECT area{0, 0, 880, 40};
    ASSERT_TRUE(m_tip->Create(&area, &m_frame, 1));
    m_frame.ShowWindow(SW_SHOWNA);
    ui::ProcessMessages();
    // The listing of the creation lands before the test goes on.
    ASSERT_TRUE(ui::WaitFor([&] { return m_tip->listedMessages == 1; }));
  }
  void Pick(int index) {
    m_tip->MicCombo().SetCurSel(index);
    m_tip->SendMessage(WM_COMMAND, MAKEWPARAM(CVoiceParaTip::kMicComboId, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(m_tip->MicCombo().m_hWnd));
  }
  void ClickAnchor(int id) { m_clicker.Click(m_tip->ToolBar(), id); }
  void Feed(const std::vector<std::uint8_t>& pcm) {
    CVoiceParaTip::CheckSoundCB(nullptr, pcm.data(), static_cast<int>(pcm.size()), m_tip.get());
    ui::ProcessMessages();
  }
  bool Pushed(int anchor) {
    const _ZB_ANCHOR* a = m_tip->ToolBar().GetAnchor(anchor);
    return a && (a->state & _ZB_ANCHOR::kPushed);
  }
  std::string Lang() const { return GetParam() == 129 ? "zh" : "en"; }

  std::unique_ptr<RecordWindowsHost> m_host;
  CWinApp m_app;
  CWnd m_frame;
  CRecordController m_controller;
  std::unique_ptr<Tip> m_tip = std::make_unique<Tip>();
  testing_support::ToolBarClicker m_clicker;
};

TEST_P(VoiceParaTipTest, TheStoredVoiceIsPushedAndAClickStoresAnother) {
  struct Case {
    const char* name;
    const char* stored;
    int pushed;
  };
  const Case kCases[] = {{"missing: noise reduction", "", CVoiceParaTip::kDenoise},
                         {"\"2\": mezzo", "2", CVoiceParaTip::kMezzo},
                         {"\"1\": baritone", "1", CVoiceParaTip::kBaritone}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(GetSqliteDb().SetConfig(kCfgVoiceIndex, c.stored));
    m_tip = std::make_unique<Tip>();
    m_tip->m_pController = &m_controller;
    Make();
    for (int anchor : {8, 9, 10}) EXPECT_EQ(Pushed(anchor), anchor == c.pushed) << anchor;
  }
  ClickAnchor(CVoiceParaTip::kBaritone);
  EXPECT_TRUE(Pushed(CVoiceParaTip::kBaritone));
  EXPECT_EQ(GetSqliteDb().GetConfig(kCfgVoiceIndex), "1");
  ASSERT_TRUE(ui::SaveWindow(m_frame.m_hWnd, TestOutputDir("record") / ("voicepara_" + Lang() + ".png")));

  // While a recording is paused the choice is refused and nothing is stored.
  m_controller.UseEngine(std::make_shared<StandingEngine>(CRecordApp::kPaused));
  ClickAnchor(CVoiceParaTip::kMezzo);
  EXPECT_TRUE(Pushed(CVoiceParaTip::kBaritone));
  EXPECT_EQ(GetSqliteDb().GetConfig(kCfgVoiceIndex), "1");
  ASSERT_EQ(m_host->errors.size(), 1u);
  EXPECT_EQ(m_host->errors[0], m_host->GetSkinText("str_msg_recordint_voicemsg"));
  m_controller.UseEngine(nullptr);
}

TEST_P(VoiceParaTipTest, ShowingListsTheMicrophonesAndMetersTheChosenOneByItsOwnDeviceId) {
  struct Case {
    const char* name;
    std::string configured;
    int selected;
    std::string configuredAfter;
    int device;
  };
  const Case kCases[] = {
      {"letter case differs: the list's spelling is taken", "built-in audio", 0, "Built-in Audio", 0},
      // The second entry is the fourth input of the machine: the meter must not take index 1.
      {"nothing configured: the USB microphone", "", 1, "USB PnP Audio Device", 3},
      {"unknown name: the USB microphone", "Gone Mic", 1, "USB PnP Audio Device", 3},
  };
  Make();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_controller.m_configuredMicrophone = c.configured;
    m_tip->started.clear();
    m_tip->ShowWindow(SW_HIDE);
    m_tip->ShowWindow(SW_SHOW);
    EXPECT_EQ(m_tip->MicCombo().GetCount(), 2);
    EXPECT_EQ(m_tip->MicCombo().GetCurSel(), c.selected);
    EXPECT_EQ(m_controller.m_configuredMicrophone, c.configuredAfter);
    EXPECT_EQ(m_tip->started, std::vector<int>{c.device});
  }
  // Another choice stops the running meter before the next starts.
  const int stops = m_tip->stopped;
  Pick(0);
  EXPECT_EQ(m_tip->stopped, stops + 1);
  EXPECT_EQ(m_tip->started.back(), 0);
  EXPECT_EQ(m_controller.m_configuredMicrophone, "Built-in Audio");
  // Hiding stops it too.
  m_tip->ShowWindow(SW_HIDE);
  EXPECT_EQ(m_tip->stopped, stops + 2);
}

TEST_P(VoiceParaTipTest, WithoutMicrophonesTheBarWarnsOncePerRun) {
  m_tip->inputs.clear();
  m_controller.m_configuredMicrophone = "Kept";
  Make();
  for (int i = 0; i < 2; ++i) {
    m_tip->ShowWindow(SW_HIDE);
    m_tip->ShowWindow(SW_SHOW);
  }
  ASSERT_EQ(m_host->warnings.size(), 1u);
  EXPECT_EQ(m_host->warnings[0].first, 3);
  EXPECT_EQ(m_host->warnings[0].second, m_host->GetSkinText("str_msg_no_microphone"));
  EXPECT_TRUE(m_tip->started.empty());
  EXPECT_EQ(m_controller.m_configuredMicrophone, "Kept");
}

// The bottom bar makes the pop-up shown and its tip frame hides it at once, while the main
// window is being made: the sound server is asked on a thread of its own, and what it answers
// fills the list, sets the choice and warns as a show did, without a meter for a hidden pop-up.
TEST_P(VoiceParaTipTest, TheListingOfTheCreationLeavesTheUiThreadAndFillsTheListLater) {
  struct Case {
    const char* name;
    std::vector<AudioInput> inputs;
    std::string configuredAfter;
    std::size_t warnings;
  };
  const Case kCases[] = {
      {"two microphones: the USB one is chosen", {{"Built-in Audio", 0}, {"USB PnP Audio Device", 3}},
       "USB PnP Audio Device", 0},
      {"none: the bar warns", {}, "", 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_host->warnings.clear();
    CVoiceParaTip::s_warnMissingMicrophone = true;
    m_controller.m_configuredMicrophone.clear();
    m_tip = std::make_unique<Tip>();
    m_tip->m_pController = &m_controller;
    m_tip->lateInputs = c.inputs;
    std::promise<void> answer;
    m_tip->answerLate = answer.get_future().share();
    const RECT area{0, 0, 880, 40};
    ASSERT_TRUE(m_tip->Create(&area, &m_frame, 1));
    m_tip->ShowWindow(SW_HIDE);
    ui::ProcessMessages();
    EXPECT_EQ(m_tip->uiListings, 0);
    EXPECT_EQ(m_tip->MicCombo().GetCount(), 0);
    answer.set_value();
    ASSERT_TRUE(ui::WaitFor([&] { return m_tip->listedMessages == 1; }));
    EXPECT_EQ(m_tip->MicCombo().GetCount(), static_cast<int>(c.inputs.size()));
    EXPECT_EQ(m_tip->Inputs().size(), c.inputs.size());
    EXPECT_EQ(m_controller.m_configuredMicrophone, c.configuredAfter);
    EXPECT_EQ(m_host->warnings.size(), c.warnings);
    EXPECT_TRUE(m_tip->started.empty());
    EXPECT_EQ(m_tip->uiListings, 0);
  }
}

// A teacher who opens the pop-up right after the start, before the first listing is answered,
// gets the list of that moment; the older answer that comes after it changes nothing.
TEST_P(VoiceParaTipTest, AShowBeforeTheFirstListingIsAnsweredKeepsItsOwnList) {
  m_tip->lateInputs = {{"Unplugged Mic", 0}};
  std::promise<void> answer;
  m_tip->answerLate = answer.get_future().share();
  const RECT area{0, 0, 880, 40};
  ASSERT_TRUE(m_tip->Create(&area, &m_frame, 1));
  m_tip->ShowWindow(SW_HIDE);
  m_frame.ShowWindow(SW_SHOWNA);
  m_tip->ShowWindow(SW_SHOW);
  EXPECT_EQ(m_tip->uiListings, 1);
  answer.set_value();
  ASSERT_TRUE(ui::WaitFor([&] { return m_tip->listedMessages == 1; }));
  ASSERT_EQ(m_tip->MicCombo().GetCount(), 2);
  std::string first;
  m_tip->MicCombo().GetLBText(0, first);
  EXPECT_EQ(first, "Built-in Audio");
  EXPECT_EQ(m_controller.m_configuredMicrophone, "USB PnP Audio Device");
  EXPECT_EQ(m_tip->started, std::vector<int>{3});
  EXPECT_EQ(m_tip->stopped, 0);
}

TEST_P(VoiceParaTipTest, TheMeterShowsLevelsOnlyWhileThePopUpShows) {
  Make();
  m_tip->ShowWindow(SW_SHOW);
  m_tip->LevelBar().SetPos(56);
  Feed(Speech());
  const int shown = m_tip->LevelBar().GetPos();
  EXPECT_GT(shown, 56);
  EXPECT_LE(shown, 100);

  struct Case {
    const char* name;
    std::vector<std::uint8_t> pcm;
    bool hidden;
  };
  const std::vector<std::uint8_t> speech = Speech();
  const Case kCases[] = {
      {"500 samples", std::vector<std::uint8_t>(speech.begin(), speech.begin() + 1000), false},
      {"silence", std::vector<std::uint8_t>(1024, 0), false},
      {"speech while hidden", Speech(), true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_tip->LevelBar().SetPos(60);
    if (c.hidden) m_tip->ShowWindow(SW_HIDE);
    Feed(c.pcm);
    EXPECT_EQ(m_tip->LevelBar().GetPos(), 60);
  }
}

TEST_P(VoiceParaTipTest, TheMicrophoneVolumeReachesStoreAndRecorder) {
  Make();
  m_tip->SendMessage(WM_MIC_VOLUME, 10001, 40);
  EXPECT_EQ(GetSqliteDb().GetConfig(kCfgRecordVolume), "40");
  EXPECT_EQ(m_controller.m_micVolume, 41);
  EXPECT_EQ(m_controller.m_storedMicVolume, 40);

  // The buttons open the volume pop-ups right above the bar; the frame stays while they show.
  // The volume pop-up reads the program's recorder.
  GetRecordController().m_micVolume = 41;
  ClickAnchor(CVoiceParaTip::kMicVolume);
  ASSERT_TRUE(m_tip->MicVolumeTip().m_hWnd);
  EXPECT_TRUE(m_tip->MicVolumeTip().IsWindowVisible());
  EXPECT_EQ(m_tip->MicVolumeTip().m_nValue, 40);
  CRect bar, pop;
  m_tip->ToolBar().GetWindowRect(&bar);
  m_tip->MicVolumeTip().GetWindowRect(&pop);
  EXPECT_EQ(pop.bottom, bar.top);
  EXPECT_FALSE(m_tip->CanClose());
  m_tip->MicVolumeTip().ShowWindow(SW_HIDE);
  EXPECT_TRUE(m_tip->CanClose());

  ClickAnchor(CVoiceParaTip::kMicTest);
  EXPECT_EQ(m_tip->tests, 1);
}

INSTANTIATE_TEST_SUITE_P(Languages, VoiceParaTipTest, ::testing::Values(129, 330),
                         [](const auto& info) { return info.param == 129 ? std::string("zh") : std::string("en"); });

}  // namespace
