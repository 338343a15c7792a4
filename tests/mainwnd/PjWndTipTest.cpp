// The pop-up tip frame: where it shows a content for the bounds and the point it is given,
// the 2-px blue border around the content, and when its 200 ms timer hides it (mouse, focus,
// a content that is not done, an owner that went away).
#include "mainwnd/PjWndTip.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/ui/input/Cursor.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "platform/ui/window/WindowClass.h"
#include "record/VirtualTip.h"
#include "tests/support/TestHome.h"

namespace ui = platform::ui::testing;

namespace {

constexpr COLORREF kBlue = RGB(29, 117, 222);

class TestTip : public CVirtualTip {
 public:
  BOOL Create(const RECT* rect, CWnd* parent, UINT id) { return CreateTip("TestTip", rect, parent, id); }
  BOOL CanClose() override { return m_canClose; }
  BOOL m_canClose = TRUE;
};

class PjWndTipTest : public testing::Test {
 protected:
  void SetUp() override {
    ui::EnsureUiRuntime();
    ASSERT_TRUE(m_owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP | WS_VISIBLE, 0, 600, 1400, 66,
                                 nullptr, nullptr));
    m_frame.emplace();
    m_frame->m_pOwner = &m_owner;
    ASSERT_TRUE(m_frame->Create(AfxRegisterWndClass(CS_DBLCLKS), nullptr, 0, CRect(0, 0, 0, 0), &m_owner));
    const std::pair<UINT, int> contents[] = {{10218, 1100}, {10219, 770}, {10220, 880}};
    for (size_t i = 0; i < 3; ++i) {
      const CRect rect(0, 0, contents[i].second, 40);
      ASSERT_TRUE(m_tips[i].Create(&rect, &*m_frame, contents[i].first));
      m_frame->AddTip(&m_tips[i]);
    }
    ASSERT_TRUE(m_combo.CreateEx(0, nullptr, "combo", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 300, 4, 100, 30,
                                 m_tips[1].m_hWnd, nullptr));
    ui::MouseAway();
  }

  void TearDown() override {
    m_combo.DestroyWindow();
    for (TestTip& tip : m_tips) tip.DestroyWindow();
    m_frame.reset();
    m_owner.DestroyWindow();
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }

  CRect FrameRect() {
    CRect r;
    m_frame->GetWindowRect(&r);
    return r;
  }
  std::vector<bool> ShownContents() {
    std::vector<bool> shown;
    for (TestTip& tip : m_tips) shown.push_back(tip.IsWindowVisible() != FALSE);
    return shown;
  }
  // One tick of the auto-hide timer; TRUE when the frame is still shown after it.
  bool TickKeepsFrame() {
    m_frame->SendMessage(WM_TIMER, IDT_TIP_AUTOHIDE, 0);
    return m_frame->IsWindowVisible() != FALSE;
  }

  CWnd m_owner;
  std::optional<CPjWndTip> m_frame;
  TestTip m_tips[3];
  CWnd m_combo;  // a control inside the record content
  const CRect m_bounds{2, 550, 1398, 594};
};

}  // namespace

TEST_F(PjWndTipTest, TheFrameSizesItselfToTheContentAndKeepsOnlyItsLeftEdgeInside) {
  struct Case {
    const char* name;
    int x;
    UINT id;
    CRect bounds;
    CRect want;
    std::vector<bool> wantShown;
  };
  const Case kCases[] = {
      {"centred on x", 800, 10219, m_bounds, CRect(800 - 387, 550, 800 + 387, 594), {false, true, false}},
      {"x so far left: starts at the bounds, keeps its width", 100, 10220, m_bounds, CRect(2, 550, 886, 594),
       {false, false, true}},
      {"x so far right: nothing clamps the right edge", 1300, 10219, m_bounds, CRect(1300 - 387, 550, 1300 + 387, 594),
       {false, true, false}},
      {"wider than the bounds: the bounds exactly", 600, 10218, CRect(100, 550, 1000, 594), CRect(100, 550, 1000, 594),
       {true, false, false}},
      {"an id no content has: the bounds, nothing shown", 600, 4711, m_bounds, m_bounds, {false, false, false}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(m_frame->ShowTip(c.x, c.id, &c.bounds), 0u);
    ui::ProcessMessages();
    EXPECT_TRUE(m_frame->IsWindowVisible());
    EXPECT_EQ(FrameRect(), c.want);
    EXPECT_EQ(ShownContents(), c.wantShown);
    if (CVirtualTip* tip = m_frame->FindTip(c.id)) {
      CRect content;
      tip->GetWindowRect(&content);
      CRect inside = c.want;
      inside.DeflateRect(2, 2);
      EXPECT_EQ(content, inside);  // squeezed when the bounds are narrower
    }
  }
  // Without a content only the blue fill shows.
  EXPECT_EQ(ui::ShownPixel(m_frame->m_hWnd, 10, 10), kBlue);
  EXPECT_EQ(m_frame->FindTip(4711), nullptr);
}

TEST_F(PjWndTipTest, TheContentHasATwoPixelBlueBorder) {
  m_frame->ShowTip(700, 10219, &m_bounds);
  ui::ProcessMessages();
  const CRect frame = FrameRect();
  for (POINT p : {POINT{0, 0}, POINT{1, 20}, POINT{frame.Width() - 1, 20}, POINT{300, frame.Height() - 2}}) {
    SCOPED_TRACE(p.x * 1000 + p.y);
    EXPECT_EQ(ui::ShownPixel(m_frame->m_hWnd, p.x, p.y), kBlue);
  }
  EXPECT_NE(ui::ShownPixel(m_frame->m_hWnd, 2, 20), kBlue);
  EXPECT_TRUE(ui::SaveWindow(m_frame->m_hWnd, testing_support::TestOutputDir("mainwnd") / "tip_frame.png"));
}

TEST_F(PjWndTipTest, TheTimerHidesTheFrameOnceMouseFocusAndContentLetGo) {
  m_frame->ShowTip(700, 10219, &m_bounds);
  ui::ProcessMessages();

  // The mouse over the frame keeps it.
  const CRect frame = FrameRect();
  SetCursorPos(frame.left + 5, frame.top + 5);
  EXPECT_TRUE(TickKeepsFrame());
  ui::MouseAway();

  // The mouse left, but the focus is in the content's combo box.
  m_combo.SetFocus();
  EXPECT_TRUE(TickKeepsFrame());

  // A content with a slider pop-up of its own open keeps the frame, focus or not.
  m_owner.SetFocus();
  m_tips[1].m_canClose = FALSE;
  EXPECT_TRUE(TickKeepsFrame());

  // Nothing holds it any more: the next tick hides the frame and its contents.
  m_tips[1].m_canClose = TRUE;
  EXPECT_FALSE(TickKeepsFrame());
  EXPECT_EQ(ShownContents(), (std::vector<bool>{false, false, false}));
}

TEST_F(PjWndTipTest, AnOwnerThatWentAwayTakesTheFrameAlong) {
  m_frame->ShowTip(700, 10219, &m_bounds);
  SetCursorPos(FrameRect().left + 5, FrameRect().top + 5);  // even with the mouse over it
  m_owner.ShowWindow(SW_HIDE);
  EXPECT_FALSE(TickKeepsFrame());
  ui::MouseAway();
}

TEST_F(PjWndTipTest, HidingAHiddenFrameAndAddingNothingChangeNothing) {
  m_tips[0].ShowWindow(SW_SHOW);  // shown by hand while the frame is hidden
  m_frame->HideAll();
  EXPECT_NE(m_tips[0].GetStyle() & WS_VISIBLE, 0u);

  m_frame->AddTip(nullptr);
  m_frame->ShowTip(700, 10220, &m_bounds);
  EXPECT_EQ(ShownContents(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(m_frame->FindTip(10220), &m_tips[2]);
  m_frame->HideAll();
  EXPECT_FALSE(m_frame->IsWindowVisible());
}

TEST(PjWndTipOwnerTest, WithoutAnOwnerTheFrameMakesAHiddenOneAndTakesItAlong) {
  ui::EnsureUiRuntime();
  const std::size_t before = ui::LiveWindowCount();
  {
    CPjWndTip frame;
    ASSERT_TRUE(frame.Create(AfxRegisterWndClass(CS_DBLCLKS), nullptr, 0, CRect(0, 0, 0, 0), nullptr));
    CWnd* owner = frame.GetOwner();
    ASSERT_NE(owner, nullptr);
    EXPECT_NE(owner->GetStyle() & WS_POPUP, 0u);
    EXPECT_FALSE(owner->IsWindowVisible());
    // No caption and no sizing frame: the client area is the whole window.
    EXPECT_EQ(frame.GetStyle() & (WS_CAPTION | WS_THICKFRAME), 0u);
    const RECT bounds{0, 0, 400, 44};
    frame.ShowTip(200, 1, &bounds);
    CRect client;
    frame.GetClientRect(&client);
    EXPECT_EQ(client, CRect(0, 0, 400, 44));
  }
  ui::ProcessMessages();
  EXPECT_EQ(ui::LiveWindowCount(), before);
}
