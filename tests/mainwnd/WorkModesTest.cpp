// The work modes over the centre pane's windows: what each mode pauses, resumes and shows,
// and what the mode buttons of the bottom bar do and refuse.
#include "mainwnd/WorkModes.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/db/ConfigKeys.h"
#include "core/db/SqliteDb.h"
#include "mainwnd/CenterPane.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/mainwnd/StandInHost.h"

namespace ui = platform::ui::testing;

namespace {

// Runs the work modes against a real centre pane and checks the pause flags, visible views, mode
// state and recorded host calls they leave behind. A test either calls the host's SetWorkMode
// directly or presses a button handler of the bottom bar, which reaches the same bookkeeping
// through the host. StandInHost writes down boxes, mode calls and desktop switches, so refusals
// can be counted without a dialog. Setup creates the pane, attaches its windows to the host, gives
// the camera an instance and adds a second whiteboard page before clearing the log of mode calls.
class WorkModesTest : public testing::Test {
 protected:
  void SetUp() override {
    ui::EnsureUiRuntime();
    ASSERT_TRUE(GetSqliteDb().Open());
    GetSqliteDb().SetConfig(kCfgQingxiIndex, "3");
    // The refusal count belongs to the class and not to a window, so one test's refusals would
    // otherwise carry over into the next.
    CBottomWnd::ResetDesktopRefusals();
    ASSERT_TRUE(m_top.CreateEx(0, nullptr, "top", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1366, 700), nullptr, 0));
    m_pane.emplace();
    ASSERT_TRUE(m_pane->Create(&m_top, nullptr));
    m_host.Attach(&Centre(), &Bar().m_videoParaTip);
    m_host.GiveCameraAnInstance(&Centre().m_lumbrixWnd);
    m_pane->MoveWindow(0, 0, 1366, 700);
    // Two whiteboard pages, the second current.
    Whiteboard().Pages().push_back(std::make_unique<CWBContainer>());
    // Pages count from 0, so in the expected lists the second entry is the current page.
    Whiteboard().SetCurrentPage(1);
    ui::ProcessMessages();
    // Anything recorded while the windows were being built is dropped, so a test sees only the
    // mode calls it causes.
    m_host.m_modeCalls.clear();
  }

  void TearDown() override {
    m_pane.reset();
    m_top.DestroyWindow();
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }

  CCenterWnd& Centre() { return m_pane->m_centerWnd; }
  CBottomWnd& Bar() { return m_pane->m_bottomWnd; }
  CBaiBanWnd& Whiteboard() { return Centre().m_baiBanWnd; }
  std::vector<bool> PagesPaused() {
    std::vector<bool> paused;
    for (const auto& page : Whiteboard().Pages()) paused.push_back(page->m_videosPaused);
    return paused;
  }

  // Declared first and so destroyed last: the host is registered before the windows are made and
  // stays registered until they are gone.
  testing_support::StandInHost m_host;
  CWnd m_top;
  std::optional<CCenterPane> m_pane;
};

}  // namespace

TEST_F(WorkModesTest, EachModePausesAndResumesItsPictures) {
  struct Case {
    const char* name;
    int from;
    // -1 stands for no current pane.
    int currentPane;  // of the current page
    int mode;
    BOOL keepPaused;
    std::vector<bool> wantPagesPaused;
    // When false, the mode must leave the camera as it was, and wantCameraPaused then only fixes
    // the opposite state it starts in.
    bool wantCameraTouched;
    BOOL wantCameraPaused;
  };
  const Case kCases[] = {
      {"whiteboard without a current pane pauses the camera", 1, -1, 2, FALSE, {false, false}, true, TRUE},
      {"whiteboard with a current pane runs the camera there", 1, 0, 2, FALSE, {false, false}, true, FALSE},
      {"editing pages from the whiteboard keep its current page playing", 2, 0, 5, TRUE, {true, false}, false,
       FALSE},
      {"editing pages from the camera pause every page", 1, 0, 5, TRUE, {true, true}, false, FALSE},
      {"editing pages from courseware pause every page", 3, 0, 5, TRUE, {true, true}, false, FALSE},
      {"editing pages without keeping pause resume the camera", 2, -1, 5, FALSE, {false, false}, true, FALSE},
      {"the camera mode pauses every page", 2, 0, 1, FALSE, {true, true}, true, FALSE},
      {"no mode pauses the camera", 1, 0, 9, FALSE, {false, false}, true, TRUE},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_host.SetWorkMode(c.from, FALSE);
    // Entering the starting mode may itself pause pages, so the flags are cleared to leave only
    // the effect of the second mode call.
    for (const auto& page : Whiteboard().Pages()) page->m_videosPaused = FALSE;
    Whiteboard().GetCurrentPage()->m_currentPane = c.currentPane;
    // The camera starts in the state opposite to the wanted one, so a touch shows.
    m_host.m_camera.Pause(FALSE, !c.wantCameraPaused, -1);
    ASSERT_EQ(m_host.m_camera.IsPaused(), !c.wantCameraPaused);
    m_host.SetWorkMode(c.mode, c.keepPaused);
    EXPECT_EQ(m_host.m_modes.workMode, c.mode);
    EXPECT_EQ(PagesPaused(), c.wantPagesPaused);
    // Editing pages from the whiteboard wants FALSE but untouched: the camera starts paused, stays
    // paused, the comparison gives false and so matches wantCameraTouched. In a touched row the
    // state must have flipped to the wanted one.
    EXPECT_EQ(m_host.m_camera.IsPaused() == c.wantCameraPaused, c.wantCameraTouched);
  }
  // Only content modes are remembered as the last content.
  m_host.SetWorkMode(2, FALSE);
  m_host.SetWorkMode(5, FALSE);
  // Modes 5 and -1 both come after 2, and neither may replace it.
  m_host.SetWorkMode(-1, FALSE);
  EXPECT_EQ(m_host.m_modes.lastContentMode, 2);
}

TEST_F(WorkModesTest, EachModeShowsItsViewAndTip) {
  // The order is main view, whiteboard, courseware; tips() uses the same order, so one list
  // position means the same mode in both.
  auto views = [this] {
    return std::vector<bool>{Centre().m_lumbrixWnd.IsWindowVisible() != FALSE,
                             Centre().m_baiBanWnd.IsWindowVisible() != FALSE,
                             Centre().m_officeContainer.IsWindowVisible() != FALSE};
  };
  auto tips = [this] {
    return std::vector<bool>{Centre().m_weiKeTip.IsWindowVisible() != FALSE,
                             Centre().m_baiBanTip.IsWindowVisible() != FALSE,
                             Centre().m_keJianTip.IsWindowVisible() != FALSE};
  };
  EXPECT_EQ(views(), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(m_host.m_camera.GetOwner(), &Centre().m_lumbrixWnd);

  Bar().OnModeWhiteboard();
  EXPECT_EQ(m_host.m_modes.workMode, kModeWhiteboard);
  EXPECT_EQ(m_host.m_modes.lastMainWindowMode, kModeWhiteboard);
  EXPECT_EQ(Bar().GetSelectedModeItem(), CBottomWnd::kItemWhiteboard);
  EXPECT_EQ(views(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(tips(), (std::vector<bool>{false, true, false}));

  // The counter is compared with its value from before the press, since earlier steps may have
  // raised it already.
  const int mouseBefore = m_pane->m_rightWnd.m_mouseSelections;
  Bar().OnModeCourseware();
  EXPECT_EQ(m_host.m_modes.workMode, kModeCourseware);
  EXPECT_EQ(Bar().GetSelectedModeItem(), CBottomWnd::kItemCourseware);
  EXPECT_EQ(views(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(tips(), (std::vector<bool>{false, false, true}));
  // Without a document the mouse is the tool.
  EXPECT_EQ(m_pane->m_rightWnd.m_mouseSelections, mouseBefore + 1);
  // The container is fitted again a second later.
  ASSERT_TRUE(ui::WaitFor([this] { return Centre().m_officeContainer.m_refits == 1; }, 3000));

  Bar().OnModeCamera();
  EXPECT_EQ(m_host.m_modes.workMode, kModeCamera);
  EXPECT_EQ(views(), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(tips(), (std::vector<bool>{true, false, false}));
  // One raise for each of the three button presses above.
  EXPECT_EQ(m_host.m_raises, 3);
}

TEST_F(WorkModesTest, TheCurrentModesButtonOnlyEndsARegionAdjustment) {
  GetSqliteDb().SetConfig(kCfgQingxiIndex, "4");
  Bar().m_videoParaTip.m_bAdjustingRegion = TRUE;
  // The new layout is what makes the sizing window while the adjusting flag is set; the assertion
  // below makes sure there is something to end.
  m_pane->RecalcLayout();
  ASSERT_TRUE(m_pane->m_sizingSeeker.m_hWnd);
  m_host.m_modeCalls.clear();

  // The camera is already the current mode, so the press must not reach SetWorkMode or raise the
  // record window.
  Bar().OnModeCamera();
  EXPECT_FALSE(m_pane->m_sizingSeeker.m_hWnd);
  EXPECT_FALSE(Bar().m_videoParaTip.m_bAdjustingRegion);
  EXPECT_TRUE(m_host.m_boxes.empty());  // ended without asking
  EXPECT_TRUE(m_host.m_modeCalls.empty());
  EXPECT_EQ(m_host.m_raises, 0);
  GetSqliteDb().SetConfig(kCfgQingxiIndex, "3");
}

TEST_F(WorkModesTest, TheDesktopIsRefusedTwiceWhileTheListLoads) {
  m_pane->m_leftWnd.SetListLoaded(FALSE);
  struct Step {
    int wantBoxes;
    int wantSwitches;
  };
  // The wanted counts are running totals. Clicks 1 and 2 each add a box, click 3 switches without
  // one, and click 4 is refused again, so the count of refusals starts over after a switch.
  const Step kSteps[] = {{1, 0}, {2, 0}, {2, 1}, {3, 1}};
  int click = 0;
  for (const Step& step : kSteps) {
    SCOPED_TRACE(++click);
    Bar().OnModeDesktop();
    EXPECT_EQ(static_cast<int>(m_host.m_boxes.size()), step.wantBoxes);
    EXPECT_EQ(m_host.m_desktopSwitches, step.wantSwitches);
  }
  // No skin loader is set, so the host returns the key itself in angle brackets and the check does
  // not depend on a translation.
  EXPECT_EQ(m_host.m_boxes[0].text, "<str_VideoListLoad>");
  EXPECT_EQ(m_host.m_boxes[0].type, MB_TOPMOST | MB_ICONERROR);

  m_pane->m_leftWnd.SetListLoaded(TRUE);
  Bar().OnModeDesktop();
  // One switch came from the third click above and one from this press.
  EXPECT_EQ(m_host.m_desktopSwitches, 2);
  EXPECT_TRUE(Centre().m_headWnd.m_bDocked);
  EXPECT_TRUE(m_host.m_modes.mainViewActive);
}

TEST_F(WorkModesTest, ModeButtonsArriveAsNotificationsOfTheRightToolBar) {
  struct Case {
    UINT code;
    int wantMode;
  };
  // The camera comes last because it is the starting mode, and pressing the current mode's button
  // changes nothing.
  const Case kCases[] = {{8, kModeWhiteboard}, {9, kModeCourseware}, {7, kModeCamera}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code);
    // SendMessage returns only after the notification is handled, so a header on the stack lives
    // long enough.
    NMHDR header{nullptr, CBottomWnd::kRightToolBarId, c.code};
    Bar().SendMessage(WM_NOTIFY, CBottomWnd::kRightToolBarId, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(m_host.m_modes.workMode, c.wantMode);
  }
  // SelectMode runs the same handlers.
  Bar().SelectMode(kModeWhiteboard);
  EXPECT_EQ(m_host.m_modes.workMode, kModeWhiteboard);
}
