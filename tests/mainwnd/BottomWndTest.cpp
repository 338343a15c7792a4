// The bottom bar: its tool bars and their places at each width, the record buttons for each
// recorder state and the refusals of record clicks that come too soon, the warning ticker and
// what a click on a warning does, the processor gauge, the parameter pop-ups above their
// buttons, and pictures of the bar in both languages.
#include "mainwnd/BottomWnd.h"

#include <gtest/gtest.h>

#include "core/AppServices.h"
#include "core/db/ConfigKeys.h"
#include "core/db/SqliteDb.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "record/RecordController.h"
#include "skin/frame/ZBFrameSkin.h"
#include "tests/mainwnd/FakeRecorder.h"
#include "tests/mainwnd/MainFrameFixture.h"
#include "tests/support/TestHome.h"

namespace ui = platform::ui::testing;

namespace {

using testing_support::FakeRecorder;

class BottomWndTest : public testing_support::MainFrameFixture {
 protected:
  void SetUp() override {
    MainFrameFixture::SetUp();
    UseFakes();
  }
  void UseFakes() {
    Bar().SetRecorder(&m_recorder);
    Bar().m_tickCount = [this] { return m_now; };
  }
  void TearDown() override {
    if (m_frameStorage) Bar().SetRecorder(nullptr);
    MainFrameFixture::TearDown();
  }

  // Which of start, pause, resume and stop the middle tool bar shows.
  std::vector<bool> ShownRecordButtons() {
    std::vector<bool> shown;
    for (int item = CBottomWnd::kItemStart; item <= CBottomWnd::kItemStop; ++item) {
      shown.push_back(AnchorHasState(Bar().m_toolBarMid.GetAnchor(item), _ZB_ANCHOR::kVisible) != FALSE);
    }
    return shown;
  }

  CRect PlaceInBar(const CWnd& child) {
    CRect placed;
    child.GetWindowRect(&placed);
    Bar().ScreenToClient(&placed);
    return placed;
  }

  FakeRecorder m_recorder;
  DWORD m_now = 1000000;
};

const std::vector<bool> kIdleSet = {true, false, false, false};
const std::vector<bool> kRecordingSet = {false, true, false, true};
const std::vector<bool> kPausedSet = {false, false, true, true};
const std::vector<bool> kNoneSet = {false, false, false, false};

}  // namespace

TEST_F(BottomWndTest, TheFiveToolBarsAreMadeWithTheirIdsAndThePopupsInTheFrame) {
  const std::pair<const ZBToolBar*, int> bars[] = {{&Bar().m_toolBarLeft, 10210}, {&Bar().m_toolBarMid, 10220},
                                                   {&Bar().m_toolBarRight, 10230}, {&Bar().m_toolBarWarn, 10240},
                                                   {&Bar().m_toolBarCpu, 10250}};
  for (const auto& [bar, id] : bars) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(bar->m_hWnd);
    EXPECT_EQ(bar->GetDlgCtrlID(), id);
  }
  const std::tuple<CVirtualTip*, int, int> tips[] = {
      {&Bar().m_videoParaTip, 10218, 1100}, {&Bar().m_recordParaTip, 10219, 770}, {&Bar().m_voiceParaTip, 10220, 880}};
  for (const auto& [tip, id, width] : tips) {
    SCOPED_TRACE(id);
    EXPECT_EQ(Bar().m_wndTip.FindTip(id), tip);
    EXPECT_EQ(tip->GetParent(), &Bar().m_wndTip);
    CRect client;
    tip->GetClientRect(&client);
    EXPECT_EQ(client, CRect(0, 0, width, 40));
    EXPECT_TRUE(tip->CanClose());
  }
  EXPECT_FALSE(Bar().m_wndTip.IsWindowVisible());
  EXPECT_EQ(ShownRecordButtons(), kIdleSet);
  EXPECT_EQ(Bar().GetTickerText(), "");
  EXPECT_EQ(Bar().GetCpuText(), "");
}

TEST_F(BottomWndTest, TheToolBarsTakeTheirPlacesAndTheGaugesNeedWidth) {
  struct Case {
    const char* name;
    int width;
    bool wantCpu;
    bool wantWarn;
  };
  const Case kCases[] = {
      {"1200 px: neither", 1200, false, false},
      {"1250 px: the gauge only", 1250, true, false},
      {"1290 px: still no ticker", 1290, true, false},
      {"1366 px: both", 1366, true, true},
      {"1920 px: both", 1920, true, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Bar().MoveWindow(0, 0, c.width, CBottomWnd::kHeight, TRUE);
    const int w = c.width, h = CBottomWnd::kHeight;
    EXPECT_EQ(PlaceInBar(Bar().m_toolBarLeft), CRect(0, 0, w / 2 - 80, h));
    EXPECT_EQ(PlaceInBar(Bar().m_toolBarMid), CRect(w / 2 - 80, h / 2 - 30, w / 2 + 80, h / 2 + 30));
    EXPECT_EQ(PlaceInBar(Bar().m_toolBarRight), CRect(w / 2 + 80, 0, w / 2 + 500, h));
    EXPECT_EQ(Bar().m_toolBarCpu.IsWindowVisible() != FALSE, c.wantCpu);
    EXPECT_EQ(Bar().m_toolBarWarn.IsWindowVisible() != FALSE, c.wantWarn);
    if (c.wantCpu) {
      EXPECT_EQ(PlaceInBar(Bar().m_toolBarCpu), CRect(w - 90, 0, w - 5, h));
    }
    if (c.wantWarn) {
      const int x = std::max(w - 220, w / 2 + 500);
      EXPECT_EQ(PlaceInBar(Bar().m_toolBarWarn), CRect(x, 0, w - 90, h));
    }
  }
}

TEST_F(BottomWndTest, TheRecordButtonsShowWhatEachStateAllows) {
  struct Case {
    int state;
    std::vector<bool> want;
  };
  const Case kCases[] = {{0, kRecordingSet}, {1, kPausedSet}, {2, kIdleSet}, {3, kIdleSet}, {-1, kNoneSet}, {4, kNoneSet}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.state);
    Bar().SetRecordButtons(c.state);
    EXPECT_EQ(ShownRecordButtons(), c.want);
  }
}

TEST_F(BottomWndTest, RecordClicksTooSoonAfterAnotherAreIgnored) {
  const DWORD t0 = m_now;
  struct Step {
    const char* name;
    DWORD at;  // after the start
    void (CBottomWnd::*click)();
    int wantPauses, wantResumes, wantFinishes;
    std::vector<bool> wantButtons;
  };
  const Step kSteps[] = {
      {"start", 0, &CBottomWnd::OnRecordStart, 0, 0, 0, kRecordingSet},
      {"stop within 3 s of the start", 2999, &CBottomWnd::OnRecordStop, 0, 0, 0, kRecordingSet},
      {"pause within 3 s of the start", 2999, &CBottomWnd::OnRecordPause, 0, 0, 0, kRecordingSet},
      {"pause", 4000, &CBottomWnd::OnRecordPause, 1, 0, 0, kPausedSet},
      {"stop 500 ms after the pause", 4500, &CBottomWnd::OnRecordStop, 1, 0, 0, kPausedSet},
      {"resume 1.5 s after the pause", 5500, &CBottomWnd::OnRecordResume, 1, 0, 0, kPausedSet},
      {"resume 2 s after the pause", 6000, &CBottomWnd::OnRecordResume, 1, 1, 0, kRecordingSet},
      {"stop within 2 s of the resume", 7000, &CBottomWnd::OnRecordStop, 1, 1, 0, kRecordingSet},
      {"pause within 2 s of the resume", 7999, &CBottomWnd::OnRecordPause, 1, 1, 0, kRecordingSet},
      // A recording that records is paused before it is finished.
      {"stop", 10000, &CBottomWnd::OnRecordStop, 2, 1, 1, kIdleSet},
  };
  for (const Step& s : kSteps) {
    SCOPED_TRACE(s.name);
    m_now = t0 + s.at;
    (Bar().*s.click)();
    EXPECT_EQ(m_recorder.pauses, s.wantPauses);
    EXPECT_EQ(m_recorder.resumes, s.wantResumes);
    EXPECT_EQ(m_recorder.finishes, s.wantFinishes);
    EXPECT_EQ(ShownRecordButtons(), s.wantButtons);
  }
  EXPECT_EQ(m_recorder.begins, 1);
  EXPECT_EQ(m_recorder.lamps, std::vector<BOOL>{FALSE});
}

TEST_F(BottomWndTest, TheButtonsNeverShowAStateTheRecorderIsNotIn) {
  // A start refused at once: back to the start button.
  m_recorder.state = CRecordApp::kIdle;
  m_recorder.beginFails = true;
  Bar().OnRecordStart();
  EXPECT_EQ(ShownRecordButtons(), kIdleSet);

  // A resume that fails leaves the recording paused: resume and stop, and the teacher is told.
  m_recorder.state = CRecordApp::kPaused;
  m_recorder.resumeResult = 9;
  Bar().SetRecordButtons(CRecordApp::kPaused);
  Bar().OnRecordResume();
  EXPECT_EQ(m_recorder.resumes, 1);
  EXPECT_EQ(ShownRecordButtons(), kPausedSet);
  ASSERT_EQ(m_host.m_boxes.size(), 1u);
  EXPECT_EQ(m_host.m_boxes[0].text, m_loader->GetString("str_msg_recordPauseResume"));
}

TEST_F(BottomWndTest, AFinishedRecordingReachesTheLeftPanelAndAFailedOneIsReported) {
  struct Case {
    const char* name;
    int finishResult;
    int wantFailMessages;
    std::string wantLastFile;
  };
  const Case kCases[] = {{"finished", 0, 0, "Video/QM_0001.mp4"}, {"join failed", 12, 1, ""}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_recorder = FakeRecorder();
    m_recorder.state = CRecordApp::kPaused;
    m_recorder.finishResult = c.finishResult;
    Pane().m_leftWnd.SetLastRecordFile("");
    m_now += 10000;
    Bar().OnRecordStop();
    EXPECT_EQ(m_recorder.finishes, 1);
    EXPECT_EQ(m_recorder.pauses, 0);  // a paused recording is finished as it is
    EXPECT_EQ(m_recorder.failMessages, c.wantFailMessages);
    EXPECT_EQ(Pane().m_leftWnd.GetLastRecordFile(), c.wantLastFile);
    EXPECT_EQ(ShownRecordButtons(), kIdleSet);
  }
}

TEST_F(BottomWndTest, TheTickerShowsTheWarningsInTurnAndEmptiesAfterAClick) {
  Bar().SetWarning(6, "A");
  Bar().SetWarning(5, "B");
  Bar().SetWarning(4, "C");
  EXPECT_EQ(Bar().GetTickerText(), "");  // until the first tick
  std::vector<std::string> shown;
  for (int tick = 0; tick < 4; ++tick) {
    Bar().OnTickerTimer();
    shown.push_back(Bar().GetTickerText());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"A", "B", "C", "A"}));
  EXPECT_EQ(Bar().GetTickerType(), 6);

  m_host.m_answer = IDOK;
  Bar().OnWarningClick();
  ASSERT_EQ(m_host.m_boxes.size(), 1u);
  EXPECT_EQ(m_host.m_boxes[0].text, m_loader->GetString("str_msg_Computer_too_low_opt"));
  EXPECT_EQ(Bar().GetTickerText(), "");
  EXPECT_EQ(Bar().GetTickerType(), 0);
  ASSERT_EQ(Bar().GetWarnings().size(), 2u);
  // A click on the empty ticker does nothing.
  Bar().OnWarningClick();
  EXPECT_EQ(m_host.m_boxes.size(), 1u);
  Bar().OnTickerTimer();
  EXPECT_FALSE(Bar().GetTickerText().empty());

  // The same type again keeps one warning, with the newer text.
  Bar().SetWarning(5, "older");
  Bar().SetWarning(5, "newer");
  const auto warnings = Bar().GetWarnings();
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0].type, 5);
  EXPECT_EQ(warnings[0].text, "newer");
  // Type -1 goes straight into the ticker and into no list.
  Bar().SetWarning(-1, "now");
  EXPECT_EQ(Bar().GetTickerText(), "now");
  EXPECT_EQ(Bar().GetWarnings().size(), 2u);
}

TEST_F(BottomWndTest, AClickOnAWarningExplainsItAndMayActOnIt) {
  GetSqliteDb().SetConfig(kCfgRecordVolume, "30");
  CRecordController& controller = GetRecordController();
  const int micVolume = controller.m_micVolume;
  struct Case {
    const char* name;
    int type;
    int answer;
    UINT wantBox;
    const char* wantText;
    const char* wantVolume;
  };
  const Case kCases[] = {
      {"no microphone: informs", 3, IDOK, MB_OK | MB_ICONINFORMATION, "str_msg_no_microphone_opt", "30"},
      {"no compositing manager: says how to start one", 1, IDOK, MB_OK | MB_ICONINFORMATION, "str_msg_theme_warning_opt",
       "30"},
      {"several graphics cards: informs only", 9, IDOK, MB_OK | MB_ICONINFORMATION, "str_msg_more_adapter_opt", "30"},
      {"low volume, No: unchanged", 7, IDNO, MB_YESNO | MB_ICONQUESTION, "str_msg_mic_volume_too_low_opt", "30"},
      {"low volume, Yes: 70", 7, IDYES, MB_YESNO | MB_ICONQUESTION, "str_msg_mic_volume_too_low_opt", "70"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_host.m_boxes.clear();
    m_host.m_answer = c.answer;
    Bar().SetWarning(c.type, "warning");
    Bar().OnTickerTimer();
    ASSERT_EQ(Bar().GetTickerType(), c.type);
    Bar().OnWarningClick();
    ASSERT_EQ(m_host.m_boxes.size(), 1u);
    EXPECT_EQ(m_host.m_boxes[0].type, c.wantBox);
    EXPECT_EQ(m_host.m_boxes[0].text, m_loader->GetString(c.wantText));
    EXPECT_EQ(GetSqliteDb().GetConfig(kCfgRecordVolume), c.wantVolume);
    EXPECT_TRUE(Bar().GetWarnings().empty());
  }
  EXPECT_EQ(controller.m_storedMicVolume, 70);
  EXPECT_EQ(controller.m_micVolume, 71);  // applied again by the next recording
  controller.m_micVolume = micVolume;
}

TEST_F(BottomWndTest, TheGaugeShowsTheLoadInThreePlaces) {
  struct Case {
    int percent;
    const char* want;
  };
  const Case kCases[] = {{0, "CPU:  0%"}, {7, "CPU:  7%"}, {10, "CPU: 10%"}, {42, "CPU: 42%"}, {100, "CPU:100%"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.percent);
    Bar().SendMessage(WM_CPU_USAGE, static_cast<WPARAM>(c.percent), 0);
    EXPECT_EQ(Bar().GetCpuText(), c.want);
  }
}

TEST_F(BottomWndTest, EachParameterButtonOpensItsPopupAboveIt) {
  Frame().MoveWindow(0, 0, 1366, 768);
  ui::ProcessMessages();
  CRect bar;
  Bar().GetWindowRect(&bar);
  struct Case {
    int item;
    UINT wantId;
    int wantWidth;
  };
  const Case kCases[] = {{8, 10218, 1104}, {9, 10219, 774}, {10, 10220, 884}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.item);
    CRect item;
    Bar().m_toolBarLeft.GetItemRect(c.item, &item);
    ui::Click(ui::ScreenPoint(Bar().m_toolBarLeft.m_hWnd, item.CenterPoint().x, item.CenterPoint().y));
    ui::ProcessMessages();
    CPjWndTip& frame = Bar().m_wndTip;
    ASSERT_TRUE(frame.IsWindowVisible());
    EXPECT_EQ(frame.GetCurrentTipId(), static_cast<int>(c.wantId));
    EXPECT_TRUE(frame.FindTip(c.wantId)->IsWindowVisible());
    Bar().m_toolBarLeft.ClientToScreen(&item);
    CRect placed;
    frame.GetWindowRect(&placed);
    // Each button lies so far left that the pop-up starts at the bar's left, 2 px in.
    EXPECT_EQ(placed, CRect(bar.left + 2, item.top - 50, bar.left + 2 + c.wantWidth, item.top - 6));
  }
  Bar().m_wndTip.HideAll();
}

TEST_F(BottomWndTest, PicturesOfTheBarInEachRecordingState) {
  struct Language {
    int document;
    const char* name;
  };
  const Language kLanguages[] = {{129, "zh"}, {330, "en"}};
  const auto out = testing_support::TestOutputDir("mainwnd");
  for (const Language& language : kLanguages) {
    Close();
    Open(language.document, 1920, 1080);
    UseFakes();
    Frame().ShowWindow(SW_SHOWMAXIMIZED);
    ui::ProcessMessages();
    Bar().SetWarning(5, m_loader->GetString("str_msg_disk_insufficient"));
    Bar().OnTickerTimer();
    Bar().SendMessage(WM_CPU_USAGE, 42, 0);
    const std::pair<int, const char*> states[] = {{3, "idle"}, {0, "recording"}, {1, "paused"}};
    std::vector<ui::ShownPicture> pictures;
    for (const auto& [state, name] : states) {
      SCOPED_TRACE(std::string(name) + " " + language.name);
      Bar().SetRecordButtons(state);
      ui::ProcessMessages();
      EXPECT_TRUE(ui::SaveWindow(Bar().m_hWnd, out / (std::string("bottom_") + name + "_" + language.name + ".png")));
      pictures.push_back(ui::GrabShown(Bar().m_hWnd));
      EXPECT_GT(pictures.back().Colours(), 16u) << "the bar is drawn: buttons, ticker and load";
    }
    // Each state shows its own record buttons.
    EXPECT_NE(pictures[0], pictures[1]) << "idle and recording";
    EXPECT_NE(pictures[1], pictures[2]) << "recording and paused";
    EXPECT_NE(pictures[0], pictures[2]) << "idle and paused";
    Bar().SetRecorder(nullptr);
  }
}
