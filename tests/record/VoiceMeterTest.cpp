// The voice pop-up's level meter against a private sound server: a tone played into the
// speakers raises it, silence leaves it where it is, and the microphone chosen is the one
// metered, also where the list leaves out a system-sound capturer that comes before it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/db/SqliteDb.h"
#include "media/Tramino.h"
#include "platform/ui/window/WinApp.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "record/RecordController.h"
#include "record/VoiceParaTip.h"
#include "tests/record/RecordWindowsHost.h"
#include "tests/support/AvSession.h"

namespace ui = platform::ui::testing;
using testing_support::AvSession;
using testing_support::RecordWindowsHost;

namespace {

class VoiceMeter : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AvSession::Get().Ok());
    ui::EnsureUiRuntime();
    ASSERT_TRUE(GetSqliteDb().Open());
    ASSERT_EQ(Tramino_InitLib(), 0);
    m_host = std::make_unique<RecordWindowsHost>(330);
    // Behind the session's microphone: a capturer of what the speakers play, which the list
    // leaves out, then a microphone of silent speakers of its own.
    Load({"module-remap-source", "source_name=velmar_capturer", "master=velmar_null.monitor",
          "source_properties=device.description=virtual-audio-capturer"});
    Load({"module-null-sink", "sink_name=velmar_quiet", "sink_properties=device.description=Quiet-Speakers"});
    Load({"module-remap-source", "source_name=velmar_quiet_mic", "master=velmar_quiet.monitor",
          "source_properties=device.description=Quiet-Microphone"});
    ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "tips", WS_POPUP, CRect(100, 300, 990, 350), nullptr, 0));
    m_controller.m_configuredMicrophone = AvSession::kMicrophoneDescription;
    m_tip.m_pController = &m_controller;
    const RECT area{0, 0, 880, 40};
    ASSERT_TRUE(m_tip.Create(&area, &m_frame, 1));
    m_frame.ShowWindow(SW_SHOWNA);
    // The microphones of the creation's show are listed away from the UI thread.
    ASSERT_TRUE(ui::WaitFor([&] { return !m_tip.Inputs().empty(); }, 10000)) << "the microphones were never listed";
  }
  void TearDown() override {
    m_tip.DestroyWindow();
    m_frame.DestroyWindow();
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
    m_host.reset();
    for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it) AvSession::Get().Pactl({"unload-module", *it});
    Tramino_FiniLib();
  }

  void Load(std::vector<std::string> args) {
    args.insert(args.begin(), "load-module");
    std::string index;
    ASSERT_EQ(AvSession::Get().Pactl(args, &index), 0) << index;
    while (!index.empty() && (index.back() == '\n' || index.back() == '\r')) index.pop_back();
    m_modules.push_back(index);
  }
  int Level() { return m_tip.LevelBar().GetPos(); }
  // The bar held at its bottom, then what the meter makes of the next `ms` of sound.
  int LevelAfter(int ms) {
    m_tip.LevelBar().SetPos(CVoiceParaTip::kLevelLow);
    ui::RunFor(ms);
    return Level();
  }
  bool RisesWithin(int ms) {
    m_tip.LevelBar().SetPos(CVoiceParaTip::kLevelLow);
    return ui::WaitFor([&] { return Level() > CVoiceParaTip::kLevelLow; }, ms);
  }

  std::unique_ptr<RecordWindowsHost> m_host;
  CWinApp m_app;
  CWnd m_frame;
  CRecordController m_controller;
  CVoiceParaTip m_tip;
  std::vector<std::string> m_modules;
};

TEST_F(VoiceMeter, RisesForAToneAndStaysForSilenceOnTheChosenMicrophone) {
  m_tip.ShowWindow(SW_SHOW);
  ui::ProcessMessages();
  const std::vector<AudioInput>& inputs = m_tip.Inputs();
  ASSERT_EQ(inputs.size(), 2u);
  EXPECT_EQ(inputs[0].name, AvSession::kMicrophoneDescription);
  EXPECT_EQ(inputs[1].name, "Quiet-Microphone");
  // The capturer between them keeps its place among the engine's devices.
  EXPECT_EQ(inputs[1].deviceId, 2);
  EXPECT_EQ(m_tip.MicCombo().GetCurSel(), 0);

  EXPECT_EQ(LevelAfter(800), CVoiceParaTip::kLevelLow) << "silence moved the meter";
  {
    const std::unique_ptr<AvSession::Tone> tone = AvSession::Get().PlayTone(440);
    ASSERT_TRUE(tone);
    ASSERT_TRUE(RisesWithin(5000)) << "the tone did not reach the meter";
    const int loud = Level();
    EXPECT_LE(loud, CVoiceParaTip::kLevelHigh);
    std::printf("a tone at half scale shows %d\n", loud);

    // The second entry is the machine's third microphone: metering by list position would
    // take the capturer, which hears the tone.
    m_tip.MicCombo().SetCurSel(1);
    m_tip.SendMessage(WM_COMMAND, MAKEWPARAM(CVoiceParaTip::kMicComboId, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(m_tip.MicCombo().m_hWnd));
    EXPECT_EQ(m_controller.m_configuredMicrophone, "Quiet-Microphone");
    ui::RunFor(300);  // what the first meter had sent already
    EXPECT_EQ(LevelAfter(1500), CVoiceParaTip::kLevelLow) << "the quiet microphone showed the tone";

    m_tip.MicCombo().SetCurSel(0);
    m_tip.SendMessage(WM_COMMAND, MAKEWPARAM(CVoiceParaTip::kMicComboId, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(m_tip.MicCombo().m_hWnd));
    EXPECT_TRUE(RisesWithin(5000)) << "back on the microphone that hears the tone";
  }
  // The tone has ended: once what was under way has arrived, the meter stays still.
  ui::RunFor(1000);
  EXPECT_EQ(LevelAfter(1000), CVoiceParaTip::kLevelLow) << "silence after the tone moved the meter";

  // Hidden, the pop-up stops its meter: a new tone shows nothing.
  m_tip.ShowWindow(SW_HIDE);
  const std::unique_ptr<AvSession::Tone> tone = AvSession::Get().PlayTone(440);
  EXPECT_EQ(LevelAfter(1000), CVoiceParaTip::kLevelLow);
}

}  // namespace
