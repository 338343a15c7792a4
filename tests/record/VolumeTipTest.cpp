/*
 * Drives the two volume pop-ups with simulated mouse input and checks where they appear, which
 * value they show and when they pass a new one on. Subclasses replace the sound device, the
 * recorder and the store with plain numbers and vectors, so a test can read back what would have
 * left the pop-up. The fixture opens a parent and a child owner that both log one watched message,
 * because a track volume goes to the parent and a microphone volume to the owner itself. Posted
 * messages arrive only once the queue is pumped, so ProcessMessages comes before the logs are
 * read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/window/WinApp.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "record/VolumeTip.h"
#include "record/VolumeTipSystem.h"
#include "tests/record/RecordWindowsHost.h"
#include "tests/support/TestHome.h"

namespace ui = platform::ui::testing;
using testing_support::RecordWindowsHost;
using testing_support::TestOutputDir;

namespace {

// The pop-up with the speakers replaced by a number.
class SpeakerTip : public CVolumeTipSystem {
 public:
  int speaker = 73;  // -1: no output
  std::vector<int> writes;

 protected:
  int ReadSpeaker() override { return speaker; }
  bool WriteSpeaker(int percent) override {
    // The call is logged before the check for an output, so a write that fails still shows in the
    // list.
    writes.push_back(percent);
    if (speaker < 0) return false;
    // Later reads return the written value, as a real device would.
    speaker = percent;
    return true;
  }
};

// The microphone pop-up with the recorder and the store replaced.
class MicTip : public CVolumeTip {
 public:
  int recorderVolume = 91;
  std::vector<int> stored;

 protected:
  int RecorderMicVolume() override { return recorderVolume; }
  void StoreVolume(int value) override { stored.push_back(value); }
};

// Where reports go: the owner (microphone) or the owner's parent (tracks).
class ReportSink : public CWnd {
 public:
  UINT watched = WM_TRACK_VOLUME;
  std::vector<std::pair<WPARAM, LPARAM>> reports;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The message is logged and then still handed to the base class, so the log changes nothing in
    // how the window behaves.
    if (message == watched) reports.emplace_back(wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// GoogleTest builds a new fixture for each test and parameter, so the pop-up, both logs and the
// drag results start fresh.
class VolumeTipTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ui::EnsureUiRuntime();
    m_host = std::make_unique<RecordWindowsHost>(GetParam());
    ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 900), nullptr, 0));
    ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "owner", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &m_parent, 1));
    // The parent's own activation settles before a pop-up shows.
    ui::ProcessMessages();
  }
  void TearDown() override {
    // The pop-up goes first, while the windows it was shown for still exist, and the host goes
    // last. The count after that shows whether a window was left over.
    m_tip.reset();
    m_owner.DestroyWindow();
    m_parent.DestroyWindow();
    ui::ProcessMessages();
    m_host.reset();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }
  std::string Lang() const { return GetParam() == 129 ? "zh" : "en"; }

  // The slider's thumb is dragged from one value to another and let go; nothing moved when
  // they are equal.
  void DragThumb(int from, int to) { DragThumbOf(*m_tip, from, to); }
  void DragThumbOf(CSliderTip& tip, int from, int to) {
    const POINT a = BarPoint(tip, from), b = BarPoint(tip, to);
    ui::MouseMove(a);
    ui::MouseDown(a);
    // The stop halfway gives the drag two moves before the release. With equal ends all the points
    // coincide.
    ui::MouseMove(POINT{b.x, (a.y + b.y) / 2});
    ui::MouseMove(b);
    // Read while the button is still down. The sum covers the speaker writes and both windows'
    // logs, so one number serves both kinds of pop-up.
    m_midDragWrites = m_tip->writes.size() + m_owner.reports.size() + m_parent.reports.size();
    m_midDragValue = tip.m_nValue;
    ui::MouseUp(b);
    ui::ProcessMessages();
  }
  // A point of the vertical bar whose value is `value` (0 at its bottom).
  static POINT BarPoint(CSliderTip& tip, int value) {
    const _ZB_PROGRESS* bar = tip.Slider().FindProgress("slider1_1");
    const int x = (bar->rect.left + bar->rect.right) / 2;
    const double scale = ZBProgressBarSkin::Scale(*bar);
    // Screen y grows downwards, so the value is taken off the bottom. Adding 0.5 before the cast
    // rounds to the nearest pixel: at 1.5 pixels per unit, value 41 gives 61.5 and the point lies
    // 62 pixels above the bottom.
    const int y = bar->rect.bottom - static_cast<int>(value * scale + 0.5);
    return ui::ScreenPoint(tip.Slider().m_hWnd, x, y);
  }

  std::unique_ptr<RecordWindowsHost> m_host;
  CWinApp m_app;
  ReportSink m_parent;
  ReportSink m_owner;
  std::unique_ptr<SpeakerTip> m_tip = std::make_unique<SpeakerTip>();
  std::size_t m_midDragWrites = 0;
  int m_midDragValue = 0;
};

TEST_P(VolumeTipTest, SpeakerModeShowsTheVolumeAboveThePointAndSetsItOnlyOnRelease) {
  m_tip->m_bSetDirectly = TRUE;
  ASSERT_EQ(m_tip->ShowAt(500, 800, &m_owner), 1);
  ui::ProcessMessages();
  CRect placed;
  m_tip->GetWindowRect(&placed);
  // The bottom edge sits at the y asked for, 800, and the left edge 12 pixels left of x 500; the
  // pop-up is 34 wide and 200 high.
  EXPECT_EQ(placed, CRect(488, 600, 522, 800));
  EXPECT_TRUE(m_tip->IsWindowVisible());
  EXPECT_EQ(m_tip->m_nValue, 73);
  EXPECT_EQ(m_tip->Slider().GetPos(), 73);
  // Opening writes the volume it found back, once.
  EXPECT_EQ(m_tip->writes, std::vector<int>{73});
  ASSERT_TRUE(ui::SaveWindow(m_tip->m_hWnd, TestOutputDir("record") / ("speaker_" + Lang() + ".png")));

  // Drops the write made on opening, so the single write counted below is the drag's.
  m_tip->writes.clear();
  DragThumb(73, 40);
  EXPECT_EQ(m_midDragWrites, 0u);
  EXPECT_NE(m_midDragValue, 73);  // the number followed the thumb
  ASSERT_EQ(m_tip->writes.size(), 1u);
  // One unit of slack, as a whole pixel need not fall on a whole value.
  EXPECT_NEAR(m_tip->writes[0], 40, 1);
  EXPECT_EQ(m_tip->GetReportedValue(), m_tip->writes[0]);

  // Let go without moving: nothing more.
  m_tip->writes.clear();
  // The thumb may rest at 39 or 41 after the drag, so the press starts from the actual value.
  const int at = m_tip->m_nValue;
  DragThumb(at, at);
  EXPECT_TRUE(m_tip->writes.empty());
}

TEST_P(VolumeTipTest, NoSpeakerShowsZero) {
  m_tip->speaker = -1;
  m_tip->m_bSetDirectly = TRUE;
  ASSERT_EQ(m_tip->ShowAt(300, 400, &m_owner), 1);
  EXPECT_EQ(m_tip->m_nValue, 0);
}

TEST_P(VolumeTipTest, ReportingModePostsTheKeyAndValueToTheOwnersParent) {
  m_tip->m_nItemKey = 7;
  // Without m_bSetDirectly the preset value is shown, not the 73 of the replaced speakers.
  m_tip->m_nValue = 40;
  ASSERT_EQ(m_tip->ShowAt(300, 400, &m_owner), 1);
  ui::ProcessMessages();
  EXPECT_EQ(m_tip->Slider().GetPos(), 40);
  DragThumb(40, 70);
  EXPECT_TRUE(m_tip->writes.empty());  // the speakers stay untouched
  ASSERT_EQ(m_parent.reports.size(), 1u);
  EXPECT_EQ(m_parent.reports[0].first, 7u);
  EXPECT_NEAR(static_cast<int>(m_parent.reports[0].second), 70, 1);

  // Losing activation hides it.
  m_tip->SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
  ui::ProcessMessages();
  EXPECT_FALSE(m_tip->IsWindowVisible());
}

TEST_P(VolumeTipTest, SpeakerModeHidesWhenTheOwnerIsHidden) {
  m_tip->m_bSetDirectly = TRUE;
  ASSERT_EQ(m_tip->ShowAt(300, 400, &m_owner), 1);
  // Going by the offsets in the first test, the pop-up covers 288..322 by 200..400, so this point
  // lies inside. The timer message is sent by hand, which spares the wait.
  ui::MouseMove(POINT{295, 300});  // over the pop-up: it stays
  m_tip->SendMessage(WM_TIMER, CVolumeTipSystem::kAutoHideTimer, 0);
  EXPECT_TRUE(m_tip->IsWindowVisible());
  // The pointer has not moved, so the hidden owner is what makes the second tick close the pop-up.
  m_owner.ShowWindow(SW_HIDE);
  m_tip->SendMessage(WM_TIMER, CVolumeTipSystem::kAutoHideTimer, 0);
  EXPECT_FALSE(m_tip->IsWindowVisible());
}

TEST_P(VolumeTipTest, MicrophoneTipShowsOneBelowTheRecordersVolumeAndReportsOnReleaseOrClick) {
  MicTip mic;
  m_owner.watched = WM_MIC_VOLUME;
  ASSERT_NE(mic.ShowAt(500, 800, &m_owner), 0u);
  ui::ProcessMessages();
  CRect placed;
  mic.GetWindowRect(&placed);
  EXPECT_EQ(placed, CRect(488, 584, 522, 800));
  EXPECT_EQ(mic.m_nValue, 90);
  EXPECT_EQ(mic.stored, std::vector<int>{90});
  EXPECT_EQ(mic.Slider().GetPos(), 90);
  ASSERT_TRUE(ui::SaveWindow(mic.m_hWnd, TestOutputDir("record") / ("micvolume_" + Lang() + ".png")));

  DragThumbOf(mic, 90, 40);
  EXPECT_EQ(m_midDragWrites, 0u);
  ASSERT_EQ(m_owner.reports.size(), 1u);
  // A microphone report carries the slider's id in wParam, where a track report carries the item
  // key.
  EXPECT_EQ(m_owner.reports[0].first, static_cast<WPARAM>(CSliderTip::kSliderId));
  EXPECT_NEAR(static_cast<int>(m_owner.reports[0].second), 40, 1);
  EXPECT_EQ(mic.m_nValue, static_cast<int>(m_owner.reports[0].second));

  // A click on the bar away from the thumb reports at once.
  m_owner.reports.clear();
  ui::Click(BarPoint(mic, 80));
  ui::ProcessMessages();
  ASSERT_EQ(m_owner.reports.size(), 1u);
  EXPECT_NEAR(static_cast<int>(m_owner.reports[0].second), 80, 1);
}

TEST_P(VolumeTipTest, MicrophoneTipOfARecorderWithoutAVolumeStaysOnTheSlider) {
  struct Case {
    int recorder;
    int shown;
  };
  // One is taken off and the result held to 0..100: 0 would give -1 and shows 0, 1 gives 0, 101
  // gives 100, and 150 would give 149 and shows 100. The stored value is the held one too.
  for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{101, 100}, Case{150, 100}}) {
    SCOPED_TRACE(c.recorder);
    MicTip mic;
    mic.recorderVolume = c.recorder;
    ASSERT_NE(mic.ShowAt(500, 800, &m_owner), 0u);
    EXPECT_EQ(mic.m_nValue, c.shown);
    EXPECT_EQ(mic.stored, std::vector<int>{c.shown});
    EXPECT_EQ(mic.Slider().GetPos(), c.shown);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, VolumeTipTest, ::testing::Values(129, 330));

}  // namespace
