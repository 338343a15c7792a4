// The centre pane's layout: the panels, the tips' strip, the centre window sized by the stored
// resolution index, the full-screen layout and the custom region's frame.
#include "mainwnd/CenterPane.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/db/ConfigKeys.h"
#include "core/db/SqliteDb.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/mainwnd/StandInHost.h"

namespace ui = platform::ui::testing;

namespace {

// A top-level window whose client area the pane fills.
class PaneTest : public testing::Test {
 protected:
  // The database must be open before Make, which writes the index into it; the windows wait for
  // Make because their size differs from case to case.
  void SetUp() override {
    ui::EnsureUiRuntime();
    ASSERT_TRUE(GetSqliteDb().Open());
  }

  // The table test also calls this by hand after each case, so it must stand a second run:
  // resetting an empty optional does nothing, and the handle check skips a top window already
  // destroyed. The pane goes before its parent, and pending messages are pumped before the count
  // of live windows is taken.
  void TearDown() override {
    m_pane.reset();
    if (m_top.m_hWnd) m_top.DestroyWindow();
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }

  // The index is stored before the pane is created, so the first layout already finds it. The host
  // is attached before MoveWindow gives the pane its size, so it is in place for that layout.
  void Make(int width, int height, const char* index) {
    GetSqliteDb().SetConfig(kCfgQingxiIndex, index);
    ASSERT_TRUE(m_top.CreateEx(0, nullptr, "top", WS_POPUP | WS_VISIBLE, CRect(0, 0, width, height), nullptr, 0));
    m_pane.emplace();
    ASSERT_TRUE(m_pane->Create(&m_top, nullptr));
    m_host.Attach(&m_pane->m_centerWnd, &m_pane->m_bottomWnd.m_videoParaTip);
    m_pane->MoveWindow(0, 0, width, height);
    ui::ProcessMessages();
  }

  // A child's rectangle in the pane's client coordinates.
  CRect Placed(const CWnd& child) {
    // GetWindowRect answers in screen coordinates, so this also works for windows that are not
    // direct children of the pane, such as the tips.
    CRect rect;
    child.GetWindowRect(&rect);
    m_pane->ScreenToClient(&rect);
    return rect;
  }

  testing_support::StandInHost m_host;
  CWnd m_top;
  // Optional so that each Make builds a fresh pane, with no layout state left from the case
  // before.
  std::optional<CCenterPane> m_pane;
};

// Takes a width and height where CRect takes edges: At(168, 6, 1030, 572) is CRect(168, 6, 1198,
// 578).
CRect At(int x, int y, int w, int h) { return CRect(x, y, x + w, y + h); }

}  // namespace

TEST(ResolutionIndexTest, StoredTextsGiveTheirSizes) {
  struct Case {
    const char* stored;
    int index;
    ContentSize size;
  };
  // Blanks around a number are ignored, an empty or blank text gives 3, and text without a number
  // gives 0. Indexes without a size of their own give 0 x 0, and only 4 sets customRegion.
  const Case kCases[] = {
      {"0", 0, {720, 480, 0}},  {"1", 1, {1280, 720, 0}}, {" 2 ", 2, {1920, 1280, 0}}, {"", 3, {0, 0, 0}},
      {"  ", 3, {0, 0, 0}},     {"3", 3, {0, 0, 0}},      {"4", 4, {0, 0, 1}},         {"7", 7, {0, 0, 0}},
      {"-1", -1, {0, 0, 0}},    {"abc", 0, {720, 480, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string("\"") + c.stored + "\"");
    EXPECT_EQ(ParseResolutionIndex(c.stored), c.index);
    const ContentSize got = ContentSizeForIndex(ParseResolutionIndex(c.stored));
    EXPECT_EQ(got.width, c.size.width);
    EXPECT_EQ(got.height, c.size.height);
    EXPECT_EQ(got.customRegion, c.size.customRegion);
  }
}

TEST_F(PaneTest, TheCentreWindowTakesTheSizeOfTheStoredIndex) {
  struct Case {
    const char* name;
    int width, height;
    const char* index;
    CRect want;
    int custom;
  };
  // At 1920 x 1080 the area is 1584 x 952 from (168, 6). Index 0 wants 720 x 480 and gets 722 x
  // 482, one pixel more on each side, centred: 168 + (1584 - 722) / 2 = 599 and 6 + (952 - 482) /
  // 2 = 241. A size larger than the area, or 0 x 0, takes the whole area.
  const Case kCases[] = {
      {"index 1 clipped to the area", 1366, 700, "1", At(168, 6, 1030, 572), 0},
      {"index 0 centred on a large pane", 1920, 1080, "0", At(599, 241, 722, 482), 0},
      {"index 2 clipped to fill", 1920, 1080, "2", At(168, 6, 1584, 952), 0},
      {"empty acts as 3", 1366, 700, "", At(168, 6, 1030, 572), 0},
      {"7 fills", 1366, 700, "7", At(168, 6, 1030, 572), 0},
      {"-1 fills", 1366, 700, "-1", At(168, 6, 1030, 572), 0},
      {"4 fills and marks the custom region", 1366, 700, "4", At(168, 6, 1030, 572), 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Make(c.width, c.height, c.index);
    EXPECT_EQ(Placed(m_pane->m_centerWnd), c.want);
    EXPECT_EQ(m_pane->m_customRegionActive, c.custom);
    // Index 4 alone does not bring up the region's frame; that also needs the adjusting flag.
    EXPECT_FALSE(m_pane->m_sizingSeeker.m_hWnd);
    // Frees m_top's handle, so the next Make can create it again.
    TearDown();
  }
}

TEST_F(PaneTest, PanelsAndTipsSurroundTheCentreArea) {
  Make(1366, 700, "1");
  // Gaps of 6 separate the parts. Down the middle: centre area 6 to 578, tips 584 to 628, bottom
  // bar 634 to 700.
  EXPECT_EQ(Placed(m_pane->m_leftWnd), At(0, 6, 162, 622));
  EXPECT_EQ(Placed(m_pane->m_rightWnd), At(1204, 6, 162, 622));
  EXPECT_EQ(Placed(m_pane->m_bottomWnd), At(0, 634, 1366, 66));
  EXPECT_EQ(m_pane->m_centerArea, CRect(168, 6, 1198, 578));
  CCenterWnd& centre = m_pane->m_centerWnd;
  // All three tips share one rectangle, so at most one may stay visible after a mode switch.
  for (CWnd* tip : {static_cast<CWnd*>(&centre.m_weiKeTip), static_cast<CWnd*>(&centre.m_baiBanTip),
                    static_cast<CWnd*>(&centre.m_keJianTip)}) {
    EXPECT_EQ(Placed(*tip), CRect(168, 584, 1198, 628));
  }
  EXPECT_EQ(centre.m_weiKeTip.GetDlgCtrlID(), 1004);
  EXPECT_EQ(centre.GetDlgCtrlID(), 11002);
  EXPECT_EQ(m_pane->GetDlgCtrlID(), 100);
  EXPECT_EQ(m_pane->GetWindowText(), "center");
  // The layout shows the strip's tips; the mode switch after it keeps the mode's own.
  centre.SwitchMode(kModeCamera);
  EXPECT_TRUE(centre.m_weiKeTip.IsWindowVisible());
  EXPECT_FALSE(centre.m_baiBanTip.IsWindowVisible());
  EXPECT_FALSE(centre.m_keJianTip.IsWindowVisible());
}

TEST_F(PaneTest, FullScreenHidesPanelsAndTipsInEveryMode) {
  Make(1366, 700, "1");
  m_pane->SetPanelsVisible(FALSE);
  EXPECT_EQ(m_pane->m_panelsVisible, 0);
  // The centre takes the full width and the height down to the bottom edge, but keeps the top gap:
  // 700 - 6 = 694.
  EXPECT_EQ(Placed(m_pane->m_centerWnd), At(0, 6, 1366, 694));
  EXPECT_EQ(m_host.m_camera.GetFitMode(), kFitFill);  // fitted to the width
  CCenterWnd& centre = m_pane->m_centerWnd;
  for (int mode : {kModeCamera, kModeWhiteboard, kModeCourseware}) {
    SCOPED_TRACE(mode);
    // Switching modes normally shows that mode's tip; here it must not bring one back.
    centre.SwitchMode(mode);
    for (CWnd* panel : {static_cast<CWnd*>(&m_pane->m_leftWnd), static_cast<CWnd*>(&m_pane->m_rightWnd),
                        static_cast<CWnd*>(&m_pane->m_bottomWnd), static_cast<CWnd*>(&centre.m_weiKeTip),
                        static_cast<CWnd*>(&centre.m_baiBanTip), static_cast<CWnd*>(&centre.m_keJianTip)}) {
      EXPECT_FALSE(panel->IsWindowVisible());
    }
  }
  m_pane->SetPanelsVisible(TRUE);
  EXPECT_TRUE(m_pane->m_leftWnd.IsWindowVisible());
  EXPECT_EQ(Placed(m_pane->m_centerWnd), At(168, 6, 1030, 572));
}

TEST_F(PaneTest, TheRegionFrameShowsOnlyWhileTheTeacherAdjustsIt) {
  Make(1366, 700, "4");
  CSizingSeeker& seeker = m_pane->m_sizingSeeker;
  m_pane->m_bottomWnd.m_videoParaTip.m_bAdjustingRegion = TRUE;
  // Setting the flag changes nothing by itself; the layout reads it and creates the frame.
  m_pane->RecalcLayout();
  ASSERT_TRUE(seeker.m_hWnd);
  EXPECT_TRUE(seeker.IsWindowVisible());
  EXPECT_FALSE(seeker.m_bScreenBounded);
  CRect centre;
  m_pane->m_centerWnd.GetWindowRect(&centre);
  // The frame's bounds are the centre window in screen coordinates, hence no conversion through
  // Placed.
  EXPECT_EQ(seeker.m_rcBounds, centre);
  EXPECT_EQ(seeker.m_frameStyle, 1);
  // The default region is as wide as the camera's picture (646 before the first one).
  EXPECT_EQ(m_pane->CustomCaptureRect().Width(), 646);

  m_pane->m_bottomWnd.m_videoParaTip.m_bAdjustingRegion = FALSE;
  m_pane->RecalcLayout();
  // Ending the adjustment destroys only the frame's window; the custom region stays in force.
  EXPECT_EQ(m_pane->m_customRegionActive, 1);
  EXPECT_FALSE(seeker.m_hWnd);
  EXPECT_EQ(seeker.m_resets, 1);
}
