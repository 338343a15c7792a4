// The clip-volume pop-up: where it shows, what it reports to the track list's panel and when,
// and that it goes away when it loses activation; also as the track list's installed hook.
#include "editor/ClipVolumeTip.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "editor/EditorSkin.h"
#include "editor/TimelineDialogs.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/controls/ZBProgressBar.h"
#include "skin/parse/ZBSkinLoader.h"
#include "tests/support/TestHome.h"

namespace ui = platform::ui::testing;

namespace {

// The track list's panel: it hears the reports.
class Panel : public CWnd {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> reports;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_TIP_VOLUME) reports.emplace_back(wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class ClipVolumeTipTest : public testing::Test {
 protected:
  void SetUp() override {
    ui::EnsureUiRuntime();
    m_windowsBefore = ui::LiveWindowCount();
    ASSERT_TRUE(m_skin.LoadFromResource(AfxGetInstanceHandle(), 129));
    SetEditorSkin(&m_skin);
    ASSERT_TRUE(m_panel.CreateEx(0, nullptr, "panel", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 900), nullptr, 0));
    ASSERT_TRUE(m_list.CreateEx(0, nullptr, "tracks", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &m_panel, 1));
    ui::ProcessMessages();
  }
  void TearDown() override {
    m_tip.reset();
    m_list.DestroyWindow();
    m_panel.DestroyWindow();
    ui::ProcessMessages();
    SetEditorSkin(nullptr);
    EXPECT_EQ(ui::LiveWindowCount(), m_windowsBefore);
  }

  // A point of the vertical bar whose value is `value` (0 at its bottom).
  POINT BarPoint(int value) {
    const _ZB_PROGRESS* bar = m_tip->Slider().FindProgress("slider1_1");
    const int x = (bar->rect.left + bar->rect.right) / 2;
    const double scale = ZBProgressBarSkin::Scale(*bar);
    const int y = bar->rect.bottom - static_cast<int>(value * scale + 0.5);
    return ui::ScreenPoint(m_tip->Slider().m_hWnd, x, y);
  }
  // The thumb dragged from one value to another and let go; reports seen before the release
  // are counted apart.
  void DragThumb(int from, int to) {
    const POINT a = BarPoint(from), b = BarPoint(to);
    ui::MouseMove(a);
    ui::MouseDown(a);
    ui::MouseMove(POINT{b.x, (a.y + b.y) / 2});
    ui::MouseMove(b);
    ui::ProcessMessages();
    m_reportsBeforeRelease = m_panel.reports.size();
    ui::MouseUp(b);
    ui::ProcessMessages();
  }

  ZBSkinLoader m_skin;
  Panel m_panel;
  CWnd m_list;
  std::unique_ptr<CClipVolumeTip> m_tip = std::make_unique<CClipVolumeTip>();
  std::size_t m_windowsBefore = 0;
  std::size_t m_reportsBeforeRelease = 0;
};

TEST_F(ClipVolumeTipTest, ShowsTheClipsVolumeAboveTheButtonAndReportsEachChangeOnce) {
  ASSERT_TRUE(m_tip->ShowAt(300, 500, 3, 40, &m_list));
  ui::ProcessMessages();
  CRect placed;
  m_tip->GetWindowRect(&placed);
  EXPECT_EQ(placed, CRect(288, 300, 322, 500));
  EXPECT_TRUE(m_tip->IsWindowVisible());
  EXPECT_EQ(m_tip->m_nValue, 40);
  EXPECT_EQ(m_tip->Slider().GetPos(), 40);
  EXPECT_EQ(m_tip->GetLayerNo(), 3);
  ASSERT_TRUE(ui::SaveWindow(m_tip->m_hWnd, testing_support::TestOutputDir("editor") / "clip-volume.png"));

  // -1: where the thumb stands.
  struct Case {
    const char* name;
    int from, to;
    bool reported;
  };
  for (const Case& c : {Case{"dragged up", 40, 70, true}, Case{"let go where it was", -1, -1, false},
                        Case{"dragged down", -1, 20, true}}) {
    SCOPED_TRACE(c.name);
    const int from = c.from < 0 ? m_tip->m_nValue : c.from;
    m_panel.reports.clear();
    DragThumb(from, c.to < 0 ? from : c.to);
    EXPECT_EQ(m_reportsBeforeRelease, 0u);
    ASSERT_EQ(m_panel.reports.size(), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_EQ(m_panel.reports[0].first, 3u);
      EXPECT_NEAR(static_cast<int>(m_panel.reports[0].second), c.to, 1);
      EXPECT_EQ(m_tip->GetReportedValue(), static_cast<int>(m_panel.reports[0].second));
    }
  }

  // A click on the bar away from the thumb reports at once.
  m_panel.reports.clear();
  ui::Click(BarPoint(85));
  ui::ProcessMessages();
  ASSERT_EQ(m_panel.reports.size(), 1u);
  EXPECT_NEAR(static_cast<int>(m_panel.reports[0].second), 85, 1);

  // The track list taking the focus back deactivates it, and it hides.
  m_tip->SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
  ui::ProcessMessages();
  EXPECT_FALSE(m_tip->IsWindowVisible());

  // Shown again for another track, with that clip's volume.
  ASSERT_TRUE(m_tip->ShowAt(200, 400, 5, 100, &m_list));
  EXPECT_EQ(m_tip->GetLayerNo(), 5);
  EXPECT_EQ(m_tip->Slider().GetPos(), 100);
}

TEST_F(ClipVolumeTipTest, TheInstalledHookShowsThePopUpThatReportsToTheTrackListsParent) {
  TimelineHooks hooks;
  InstallTimelineDialogs(hooks, &m_list);
  ASSERT_TRUE(hooks.volumeTip);
  const std::size_t before = ui::LiveWindowCount();
  hooks.volumeTip(true, 4, 10, POINT{400, 600});
  ui::ProcessMessages();
  EXPECT_GT(ui::LiveWindowCount(), before);
  // The bar runs down the pop-up's middle; a click halfway up reports about half.
  ui::Click(POINT{400 + 5, 600 - 200 + 18 + 90});
  ui::ProcessMessages();
  ASSERT_EQ(m_panel.reports.size(), 1u);
  EXPECT_EQ(m_panel.reports[0].first, 4u);
  EXPECT_GT(static_cast<int>(m_panel.reports[0].second), 20);
  EXPECT_LT(static_cast<int>(m_panel.reports[0].second), 80);
  hooks.volumeTip(false, 4, 0, POINT{});
  // The pop-up goes with the hooks that hold it.
  hooks = TimelineHooks{};
  ui::ProcessMessages();
  EXPECT_EQ(ui::LiveWindowCount(), before);
}

}  // namespace
