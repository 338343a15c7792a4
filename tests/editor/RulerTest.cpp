// The time ruler: zoom table, pixel and time conversions, the scale's ticks, the mark rules of
// the mouse and the anchor of a zoom change.
#include <gtest/gtest.h>

#include "editor/timeline/LayerListWnd.h"
#include "editor/timeline/LayerRulerBar.h"
#include "tests/editor/FakeEditorPage.h"

namespace {

class Ruler : public testing::Test {
 protected:
  void SetUp() override { list.SetClientSize(1150, 330); }  // a time area of 1000 px from x 150

  // A video long enough that every scroll position below is in range.
  void FillVideoTrack(int ms) { list.FindTrack(kLayerVideo, FALSE)->AddVideo("/none/v.mp4", 0, ms, 320, 240); }

  FakeEditorPage page;
  CLayerListWnd list{&page};
  CLayerRulerBar& ruler = list.GetRuler();
};

TEST_F(Ruler, ZoomTableHasElevenLevelsFromOnePercentToOneHundred) {
  struct Case {
    int index;
    const char* label;
    int span;
  } const kCases[] = {{0, "1%", 100000}, {5, "50%", 10000}, {7, "70%", 4000}, {10, "100%", 100}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(CLayerRulerBar::GetZoomLabel(c.index), c.label);
    EXPECT_EQ(ZoomLevels[c.index].span, c.span);
    EXPECT_EQ(ZoomLevels[c.index].px, 10);
  }
  EXPECT_EQ(CLayerRulerBar::GetZoomLabel(11), "");
  for (int i = 1; i < kZoomLevelCount; ++i) EXPECT_LT(ZoomLevels[i].span, ZoomLevels[i - 1].span);
  ruler.SetZoom(7);
  ruler.SetZoom(11);  // ignored
  EXPECT_EQ(ruler.GetZoomIndex(), 7);
}

TEST_F(Ruler, PixelsAndTimesConvertBothWaysAtEveryLevelAndScroll) {
  FillVideoTrack(5 * 3600 * 1000);
  for (int zoom = 0; zoom < kZoomLevelCount; ++zoom) {
    ruler.SetZoom(zoom);
    for (int second : {0, 1, 59, 3600, 4 * 3600}) {
      SCOPED_TRACE(testing::Message() << "zoom " << zoom << " second " << second);
      list.SetHScrollPos(second);
      EXPECT_EQ(ruler.TimeFromX(150), second * 1000);
      EXPECT_EQ(ruler.XFromTime(second * 1000), 150);
      for (int x = 150; x <= 1150; x += 37) EXPECT_EQ(ruler.XFromTime(ruler.TimeFromX(x)), x) << x;
    }
  }
}

TEST_F(Ruler, TicksStandEveryStepWithLongerOnesAndLabels) {
  struct Case {
    int zoom;
    int tickMs;
  } const kCases[] = {{10, 100}, {0, 100000}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.zoom);
    ruler.SetZoom(c.zoom);
    list.SetHScrollPos(0);
    ruler.UpdateVisibleRange();
    auto ticks = ruler.GetTicks();
    ASSERT_GE(ticks.size(), 100u);
    const int bottom = ruler.GetTimeArea().bottom;
    for (const auto& tick : ticks) {
      int ms = ruler.TimeFromX(tick.x);
      ASSERT_EQ(ms % c.tickMs, 0) << tick.x;
      int n = ms / c.tickMs;
      int wantTop = n % 10 == 0 ? bottom - 16 : n % 5 == 0 ? bottom - 11 : bottom - 6;
      EXPECT_EQ(tick.top, wantTop) << ms;
      EXPECT_EQ(tick.label.empty(), n % 10 != 0) << ms;
    }
    EXPECT_EQ(ticks[0].label, "00:00:00");
    EXPECT_EQ(ticks[10].label, c.zoom == 10 ? "00:00:01" : "00:16:40");
  }
}

TEST_F(Ruler, PlayPositionKeepsASingleMarkOnItsSide) {
  ruler.SetZoom(7);  // 400 ms a pixel: x 200 is 20 s, x 400 is 100 s
  struct Case {
    const char* name;
    int inX, outX;  // -1: not set
    int playMs;
    bool wantIn, wantOut;
  } const kCases[] = {
      {"in mark before the head stays", 200, -1, 40000, true, false},
      {"in mark at the head goes", 200, -1, 20000, false, false},
      {"out mark after the head stays", -1, 400, 40000, false, true},
      {"head on the out mark clears it", -1, 400, 100000, false, false},
      {"both marks stay", 200, 400, 100000, true, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ruler.ClearMarks();
    if (c.inX != -1) ruler.SetInMarkX(c.inX);
    if (c.outX != -1) ruler.SetOutMarkX(c.outX);
    ruler.SetPlayPosition(c.playMs, TRUE);
    EXPECT_EQ(ruler.HasInMark(), c.wantIn);
    EXPECT_EQ(ruler.HasOutMark(), c.wantOut);
    EXPECT_EQ(ruler.GetPlayTime(), c.playMs);
  }
}

TEST_F(Ruler, ClickingTheScaleSeeksOnceAndReleaseInPlaceDoesNotSeekAgain) {
  ruler.SetZoom(10);
  ruler.LayoutHandles();
  EXPECT_EQ(ruler.OnLButtonDown(650, 30), CLayerRulerBar::kDragPlay);
  EXPECT_EQ(ruler.GetPlayTime(), 5000);
  ruler.OnLButtonUp(650, 30);
  EXPECT_EQ(page.calls, std::vector<std::string>{"seek 5000"});
  EXPECT_EQ(ruler.GetDragMode(), CLayerRulerBar::kIdle);
}

TEST_F(Ruler, DraggingTheInMarkPastTheHeadRemovesIt) {
  ruler.SetZoom(10);
  ruler.SetPlayPosition(5000, TRUE);  // x 650
  ruler.SetInMarkX(500);
  ruler.LayoutHandles();
  const RECT in = ruler.GetInHandle();
  const int x = (in.left + in.right) / 2;
  ASSERT_EQ(ruler.OnLButtonDown(x, 5), CLayerRulerBar::kDragIn);
  ruler.OnMouseMove(x + 60, 5);
  EXPECT_TRUE(ruler.HasInMark());
  EXPECT_EQ(ruler.GetInX(), 560);
  ruler.OnMouseMove(x + 150, 5);  // past play x - 12
  EXPECT_FALSE(ruler.HasInMark());
  ruler.OnLButtonUp(x + 150, 5);

  // Dropped back on the head's left half it goes too.
  ruler.SetInMarkX(500);
  ruler.LayoutHandles();
  ASSERT_EQ(ruler.OnLButtonDown(x, 5), CLayerRulerBar::kDragIn);
  ruler.OnMouseMove(x + 100, 5);  // the mark at 600
  ruler.OnMouseMove(x + 143, 5);  // 643: within [638, 650]
  EXPECT_TRUE(ruler.HasInMark());
  ruler.OnLButtonUp(x + 143, 5);
  EXPECT_FALSE(ruler.HasInMark());
}

TEST_F(Ruler, DraggingTheHeadLeftPastTheOnlyInMarkLeavesItThere) {
  ruler.SetZoom(10);
  ruler.SetPlayPosition(5000, TRUE);
  ruler.SetInMarkX(400);
  ruler.LayoutHandles();
  ASSERT_EQ(ruler.OnLButtonDown(650, 5), CLayerRulerBar::kDragPlay);
  ruler.OnMouseMove(500, 5);
  EXPECT_EQ(ruler.GetPlayX(), 500);
  EXPECT_TRUE(ruler.HasInMark());
  ruler.OnMouseMove(350, 5);
  EXPECT_FALSE(ruler.HasInMark());
  EXPECT_EQ(ruler.GetPlayX(), 400);
  EXPECT_EQ(ruler.GetPlayTime(), 2500);
  page.calls.clear();
  ruler.OnLButtonUp(350, 5);
  EXPECT_EQ(page.calls, std::vector<std::string>{"seek 2500"});
}

TEST_F(Ruler, ZoomingKeepsTheVisibleHeadAtItsFraction) {
  FillVideoTrack(10 * 3600 * 1000);
  for (int fromZoom : {3, 7, 10}) {
    for (int toZoom : {0, 5, 8, 10}) {
      for (double fraction : {0.0, 0.3, 0.9, 1.0}) {
        SCOPED_TRACE(testing::Message() << fromZoom << " -> " << toZoom << " at " << fraction);
        ruler.SetZoom(fromZoom);
        list.SetHScrollPos(600);
        ruler.Relayout();
        const int span = ruler.GetVisibleEnd() - ruler.GetVisibleStart();
        ruler.SetPlayPosition(ruler.GetVisibleStart() + static_cast<int>(span * fraction), TRUE);
        ruler.SetZoom(toZoom);
        const double width = ruler.GetVisibleEnd() - ruler.GetVisibleStart();
        const double at = (ruler.GetPlayTime() - ruler.GetVisibleStart()) / width;
        // Scrolling goes by whole seconds, so the head may stand up to a second to the right.
        EXPECT_GE(at, 0.05 - 1e-9);
        EXPECT_LE(at, 0.95 + 1000 / width);
      }
    }
  }
}

}  // namespace
