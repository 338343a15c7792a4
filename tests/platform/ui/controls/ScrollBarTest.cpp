// Windows' own scroll bars: positions kept in range, bars that show and hide with what there
// is to scroll, and presses on arrows, track and thumb with the notifications they send.
#include "platform/ui/window/SystemMetrics.h"
#include "tests/platform/ui/controls/ControlTest.h"

namespace uitest {
namespace {

using platform::ui::testing::MouseDown;
using platform::ui::testing::MouseMove;
using platform::ui::testing::MouseUp;
using platform::ui::testing::ProcessMessages;
using platform::ui::testing::RunFor;
using platform::ui::testing::ScreenPoint;

struct Notice {
  UINT code;
  int pos;
  bool operator==(const Notice&) const = default;
};

// Writes down its vertical and horizontal scroll notifications, and what GetScrollInfo says
// of the thumb while each arrives.
class ScrollWnd : public CWnd {
 public:
  std::vector<Notice> vertical;
  std::vector<Notice> horizontal;
  std::vector<int> trackPositions;

  std::size_t Count(UINT code) const {
    return static_cast<std::size_t>(
        std::count_if(vertical.begin(), vertical.end(), [code](const Notice& n) { return n.code == code; }));
  }

 protected:
  void OnVScroll(UINT code, UINT pos, CWnd* bar) override {
    EXPECT_EQ(bar, nullptr);
    vertical.push_back({code, static_cast<int>(pos)});
    SCROLLINFO info;
    GetScrollInfo(SB_VERT, &info, SIF_TRACKPOS);
    trackPositions.push_back(info.nTrackPos);
  }
  void OnHScroll(UINT code, UINT pos, CWnd*) override { horizontal.push_back({code, static_cast<int>(pos)}); }
};

constexpr int kSide = 200;  // the window's size
const int kBar = GetSystemMetrics(SM_CXVSCROLL);

class ScrollBarTest : public UiTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreatePopup(window, 100, 100, kSide, kSide, 0, WS_POPUP | WS_VISIBLE | WS_VSCROLL));
  }
  void TearDown() override {
    platform::ui::testing::MouseAway();
    window.DestroyWindow();
    UiTest::TearDown();
  }
  void SetBar(int min, int max, UINT page, int pos) {
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    info.nMin = min;
    info.nMax = max;
    info.nPage = page;
    info.nPos = pos;
    window.SetScrollInfo(SB_VERT, &info);
    ProcessMessages();
  }
  // A screen point on the vertical bar, `y` down from its top.
  POINT OnBar(int y) { return ScreenPoint(window.m_hWnd, kSide - kBar + kBar / 2, y); }
  ScrollWnd window;
};

TEST_F(ScrollBarTest, PositionsStayWithinTheRangeLessThePage) {
  struct Case {
    const char* name;
    int min, max;
    UINT page;
    int pos;
    int wantPos;
    UINT wantPage;
    int wantLimit;
  };
  const Case kCases[] = {
      {"inside", 0, 100, 10, 50, 50, 10, 91},
      {"past the end stops at max - (page - 1)", 0, 100, 10, 500, 91, 10, 91},
      {"no page: up to max", 0, 100, 0, 500, 100, 0, 100},
      {"below the minimum", 10, 100, 5, -3, 10, 5, 96},
      {"a page larger than the range is cut to it", 0, 9, 50, 4, 0, 10, 0},
      {"a long range is read in full", 0, 70000, 100, 69000, 69000, 100, 69901},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SetBar(c.min, c.max, c.page, c.pos);
    SCROLLINFO info;
    ASSERT_TRUE(window.GetScrollInfo(SB_VERT, &info));
    EXPECT_EQ(info.nPos, c.wantPos);
    EXPECT_EQ(info.nTrackPos, c.wantPos);
    EXPECT_EQ(info.nPage, c.wantPage);
    EXPECT_EQ(window.GetScrollLimit(SB_VERT), c.wantLimit);
    EXPECT_EQ(window.GetScrollPos(SB_VERT), c.wantPos);
  }
  SetBar(0, 100, 10, 20);
  EXPECT_EQ(window.SetScrollPos(SB_VERT, 1000), 20);  // the position before
  EXPECT_EQ(window.GetScrollPos(SB_VERT), 91);
  SCROLLINFO none;
  EXPECT_FALSE(window.GetScrollInfo(SB_HORZ, &none)) << "no horizontal bar";
}

TEST_F(ScrollBarTest, ABarShowsWhenThereIsSomethingToScroll) {
  struct Case {
    const char* name;
    int max;
    UINT page;
    UINT extraMask;
    bool wantShown;
  };
  const Case kCases[] = {
      {"something to scroll", 100, 10, 0, true},
      {"the page holds it all", 100, 101, 0, false},
      {"an empty range", 0, 0, 0, false},
      {"kept, disabled", 100, 101, SIF_DISABLENOSCROLL, true},
      {"back again", 100, 10, 0, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | c.extraMask;
    info.nMin = 0;
    info.nMax = c.max;
    info.nPage = c.page;
    window.SetScrollInfo(SB_VERT, &info);
    ProcessMessages();
    CRect client;
    window.GetClientRect(&client);
    EXPECT_EQ((window.GetStyle() & WS_VSCROLL) != 0, c.wantShown);
    EXPECT_EQ(client.Width(), c.wantShown ? kSide - kBar : kSide);
  }
  window.ShowScrollBar(SB_HORZ, TRUE);
  CRect client;
  window.GetClientRect(&client);
  EXPECT_EQ(client.Height(), kSide - GetSystemMetrics(SM_CYHSCROLL));
  EXPECT_EQ(window.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(OnBar(100).x), static_cast<WORD>(OnBar(100).y))),
            HTVSCROLL);
}

TEST_F(ScrollBarTest, DraggingTheThumbTracksThenSetsThePosition) {
  SetBar(0, 99, 10, 0);  // positions 0..90
  const int track = kSide - 2 * kBar;
  const int thumb = track * 10 / 100;
  struct Case {
    const char* name;
    std::vector<int> moves;  // bar y of each move after pressing at the thumb's middle
    int wantLastTrack;       // -1: no SB_THUMBTRACK at all
  };
  const int grab = kBar + thumb / 2;
  const Case kCases[] = {
      {"no move: only the end", {}, -1},
      {"half way", {grab + (track - thumb) / 2}, 45},
      {"past the end stops at the limit", {grab + 40, kSide + 60}, 90},
      {"above the start stops at the minimum", {grab + 60, -50}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    window.SetScrollPos(SB_VERT, 0);
    window.vertical.clear();
    window.trackPositions.clear();
    MouseDown(OnBar(grab));
    for (int y : c.moves) MouseMove(OnBar(y));
    const int last = c.moves.empty() ? grab : c.moves.back();
    MouseUp(OnBar(last));
    ProcessMessages();
    std::vector<Notice> want;
    if (c.wantLastTrack >= 0) {
      ASSERT_GE(window.vertical.size(), 3u);
      EXPECT_EQ(window.vertical[window.vertical.size() - 3], (Notice{SB_THUMBTRACK, c.wantLastTrack}));
      // While it is dragged, the thumb's place is what GetScrollInfo gives as the track position.
      EXPECT_EQ(window.trackPositions[window.vertical.size() - 3], c.wantLastTrack);
      want = {{SB_THUMBPOSITION, c.wantLastTrack}, {SB_ENDSCROLL, 0}};
      window.vertical.erase(window.vertical.begin(), window.vertical.end() - 2);
    } else {
      want = {{SB_THUMBPOSITION, 0}, {SB_ENDSCROLL, 0}};
    }
    EXPECT_EQ(window.vertical, want);
    EXPECT_EQ(window.GetScrollPos(SB_VERT), 0) << "the window moves its own position";
  }
}

TEST_F(ScrollBarTest, ArrowsAndTheTrackRepeatWhileHeld) {
  SetBar(0, 99, 10, 45);
  struct Case {
    const char* name;
    int y;         // bar y of the press
    int holdMs;
    UINT wantCode;
    bool wantRepeats;
  };
  const Case kCases[] = {
      {"up arrow, clicked", 5, 0, SB_LINEUP, false},
      {"down arrow, held", kSide - 5, 700, SB_LINEDOWN, true},
      {"the track below the thumb", kSide - kBar - 5, 0, SB_PAGEDOWN, false},
      {"the track above the thumb, held", kBar + 3, 700, SB_PAGEUP, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    window.vertical.clear();
    MouseDown(OnBar(c.y));
    ProcessMessages();
    ASSERT_FALSE(window.vertical.empty());
    EXPECT_EQ(window.vertical.front().code, c.wantCode) << "sent at once";
    if (c.holdMs) RunFor(c.holdMs);
    MouseUp(OnBar(c.y));
    ProcessMessages();
    const std::size_t presses = window.Count(c.wantCode);
    EXPECT_EQ(presses > 1, c.wantRepeats);
    EXPECT_EQ(window.vertical.back().code, SB_ENDSCROLL);
    RunFor(150);
    EXPECT_EQ(window.Count(c.wantCode), presses) << "nothing after the release";
  }
  // A disabled arrow takes no press.
  window.EnableScrollBar(SB_VERT, ESB_DISABLE_DOWN);
  window.vertical.clear();
  MouseDown(OnBar(kSide - 5));
  MouseUp(OnBar(kSide - 5));
  ProcessMessages();
  EXPECT_TRUE(window.vertical.empty());
}

}  // namespace
}  // namespace uitest
