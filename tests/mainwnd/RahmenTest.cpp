// The decorative frame sets of the shipped skin: the pieces at their sizes, where each piece of
// a frame goes, whole and in the panes of a split whiteboard page, and what is drawn.
#include "mainwnd/RahmenData.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/gdi/Resource.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/ZBImage.h"
#include "skin/parse/ZBSkinLoader.h"
#include "tests/skin/MemoryCanvas.h"
#include "tests/support/TestHome.h"

namespace ui = platform::ui::testing;

namespace {

constexpr COLORREF kBack = RGB(12, 200, 40);

class RahmenTest : public testing::Test {
 protected:
  void SetUp() override {
    ui::EnsureUiRuntime();
    ASSERT_TRUE(m_loader.LoadFromResource(AfxGetInstanceHandle(), 129));
  }

  RAHMEN_DATA Set(int number) {
    RAHMEN_DATA set;
    for (int piece = 0; piece < kRahmenPieceCount; ++piece) {
      _ZB_IMAGEEX* image = nullptr;
      if (m_loader.GetImage("Rahmen" + std::to_string(number) + "_" + kRahmenPieceNames[piece], image)) {
        set.images[piece] = image;
      }
    }
    return set;
  }

  ZBSkinLoader m_loader;
};

SIZE SizeOf(const _ZB_IMAGEEX* image) {
  return {image->source.right - image->source.left, image->source.bottom - image->source.top};
}

CRect At(int x, int y, int w, int h) { return CRect(x, y, x + w, y + h); }

}  // namespace

TEST_F(RahmenTest, TheSkinCutsAllThirtySixPiecesAtTheirSizes) {
  struct Case {
    int set;
    SIZE corner, top, right, bottom, left, all;
  };
  const Case kCases[] = {
      {1, {50, 50}, {95, 24}, {29, 95}, {94, 24}, {24, 95}, {200, 200}},
      {2, {42, 42}, {112, 30}, {42, 110}, {110, 42}, {42, 110}, {200, 200}},
      {3, {56, 56}, {84, 56}, {56, 82}, {84, 56}, {56, 82}, {200, 200}},
      {4, {71, 71}, {54, 71}, {71, 54}, {54, 71}, {71, 54}, {201, 201}},
  };
  for (int language : {129, 330}) {
    ZBSkinLoader loader;
    ASSERT_TRUE(loader.LoadFromResource(AfxGetInstanceHandle(), language));
    for (const Case& c : kCases) {
      SCOPED_TRACE("document " + std::to_string(language) + ", set " + std::to_string(c.set));
      const SIZE want[kRahmenPieceCount] = {c.all, c.corner, c.top, c.corner, c.right,
                                            c.corner, c.bottom, c.corner, c.left};
      RAHMEN_DATA set;
      for (int piece = 0; piece < kRahmenPieceCount; ++piece) {
        SCOPED_TRACE(kRahmenPieceNames[piece]);
        _ZB_IMAGEEX* image = nullptr;
        ASSERT_TRUE(loader.GetImage("Rahmen" + std::to_string(c.set) + "_" + kRahmenPieceNames[piece], image));
        EXPECT_EQ(SizeOf(image).cx, want[piece].cx);
        EXPECT_EQ(SizeOf(image).cy, want[piece].cy);
        set.images[piece] = image;
      }
      EXPECT_TRUE(IsRahmenComplete(set));
    }
  }
}

TEST_F(RahmenTest, AWholeFrameKeepsFourPixelGapsBesideItsCorners) {
  const RAHMEN_DATA set = Set(1);
  const std::vector<RahmenPlacement> want = {
      {kRahmenTopLeft, At(0, 0, 50, 50)},       {kRahmenTop, At(54, 0, 892, 24)},
      {kRahmenTopRight, At(950, 0, 50, 50)},    {kRahmenRight, At(971, 54, 29, 492)},
      {kRahmenBottomRight, At(950, 550, 50, 50)}, {kRahmenBottom, At(54, 576, 892, 24)},
      {kRahmenBottomLeft, At(0, 550, 50, 50)},  {kRahmenLeft, At(0, 54, 24, 492)},
  };
  for (int paneNo : {-1, 0, 3}) {
    SCOPED_TRACE(paneNo);
    // The main view's canvas (-1) and every pane of a one-pane page frame the whole.
    const RahmenLayoutResult got = LayoutRahmen(set, paneNo, kLayoutOnePane, CRect(0, 0, 1000, 600));
    EXPECT_TRUE(got.shown);
    EXPECT_EQ(got.placements, want);
  }
  EXPECT_EQ(LayoutRahmen(set, -1, kLayoutFourPanes, CRect(0, 0, 1000, 600)).placements, want);
}

TEST_F(RahmenTest, EachPaneOfASplitPageDrawsOnlyThePageBorder) {
  const RAHMEN_DATA set = Set(1);
  const CRect rc(10, 20, 410, 320);  // l 10, t 20, r 410, b 320; H = 192
  struct Case {
    const char* name;
    int layout;
    int pane;
    bool shown;
    std::vector<RahmenPlacement> want;
  };
  const Case kCases[] = {
      {"side by side, left", kLayoutSideBySide, 0, true,
       {{kRahmenTopLeft, At(10, 20, 50, 50)}, {kRahmenTop, At(64, 20, 346, 24)},
        {kRahmenBottom, At(64, 296, 346, 24)}, {kRahmenBottomLeft, At(10, 270, 50, 50)},
        {kRahmenLeft, At(10, 74, 24, 192)}}},
      {"side by side, right", kLayoutSideBySide, 1, true,
       {{kRahmenTop, At(10, 20, 346, 24)}, {kRahmenTopRight, At(360, 20, 50, 50)},
        {kRahmenRight, At(381, 74, 29, 192)}, {kRahmenBottomRight, At(360, 270, 50, 50)},
        {kRahmenBottom, At(10, 296, 346, 24)}}},
      {"above each other, top", kLayoutAboveEachOther, 0, true,
       {{kRahmenTopLeft, At(10, 20, 50, 50)}, {kRahmenTop, At(64, 20, 292, 24)},
        {kRahmenTopRight, At(360, 20, 50, 50)}, {kRahmenRight, At(381, 74, 29, 246)},
        {kRahmenLeft, At(10, 74, 24, 246)}}},
      {"above each other, bottom", kLayoutAboveEachOther, 2, true,
       {{kRahmenRight, At(381, 20, 29, 246)}, {kRahmenBottomRight, At(360, 270, 50, 50)},
        {kRahmenBottom, At(64, 296, 292, 24)}, {kRahmenBottomLeft, At(10, 270, 50, 50)},
        {kRahmenLeft, At(10, 20, 24, 246)}}},
      {"four panes, upper left", kLayoutFourPanes, 0, true,
       {{kRahmenTopLeft, At(10, 20, 50, 50)}, {kRahmenTop, At(64, 20, 346, 24)},
        {kRahmenLeft, At(10, 74, 24, 246)}}},
      {"four panes, upper right", kLayoutFourPanes, 1, true,
       {{kRahmenTop, At(10, 20, 346, 24)}, {kRahmenTopRight, At(360, 20, 50, 50)},
        {kRahmenRight, At(381, 74, 29, 246)}}},
      {"four panes, lower left", kLayoutFourPanes, 2, true,
       {{kRahmenBottom, At(64, 296, 346, 24)}, {kRahmenBottomLeft, At(10, 270, 50, 50)},
        {kRahmenLeft, At(10, 20, 24, 246)}}},
      {"four panes, lower right", kLayoutFourPanes, 3, true,
       {{kRahmenRight, At(381, 20, 29, 246)}, {kRahmenBottomRight, At(360, 270, 50, 50)},
        {kRahmenBottom, At(10, 296, 346, 24)}}},
      {"pane 2 of a page split side by side", kLayoutSideBySide, 2, false, {}},
      {"pane 1 of a page split above each other", kLayoutAboveEachOther, 1, false, {}},
      {"a layout item the whiteboard does not have", 19, 0, false, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const RahmenLayoutResult got = LayoutRahmen(set, c.pane, c.layout, rc);
    EXPECT_EQ(got.shown, c.shown);
    EXPECT_EQ(got.placements, c.want);
  }
}

TEST_F(RahmenTest, DrawingGivesTrueOnlyWhenTheFrameIsWhole) {
  const RAHMEN_DATA complete = Set(1);
  RAHMEN_DATA withoutAll = complete;
  withoutAll.images[kRahmenAll] = nullptr;
  struct Case {
    const char* name;
    const RAHMEN_DATA* set;
    int pane;
    int layout;
    CRect rc;
    BOOL want;
    bool drawn;
  };
  const Case kCases[] = {
      {"no frame chosen", nullptr, -1, kLayoutOnePane, CRect(0, 0, 300, 200), TRUE, false},
      {"a set without its All picture", &withoutAll, -1, kLayoutOnePane, CRect(0, 0, 300, 200), FALSE, false},
      {"a pane the layout does not show", &complete, 2, kLayoutSideBySide, CRect(0, 0, 300, 200), FALSE, false},
      {"one pixel short of two corners and the gaps", &complete, -1, kLayoutOnePane, CRect(0, 0, 108, 200),
       TRUE, false},
      {"no height for the side edges", &complete, -1, kLayoutOnePane, CRect(0, 0, 300, 100), TRUE, false},
      {"the whole frame", &complete, -1, kLayoutOnePane, CRect(0, 0, 300, 200), TRUE, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testing_support::MemoryCanvas canvas(300, 200, kBack);
    EXPECT_EQ(DrawRahmenSet(canvas.Dc().GetSafeHdc(), c.set, c.pane, c.layout, c.rc), c.want);
    bool changed = false;
    for (int y = 0; y < 200; y += 3) {
      for (int x = 0; x < 300; x += 3) changed = changed || canvas.At(x, y) != kBack;
    }
    EXPECT_EQ(changed, c.drawn);
    if (c.drawn) {
      EXPECT_EQ(canvas.At(150, 100), kBack);  // the picture inside stays free
    }
  }
}

TEST_F(RahmenTest, FourPanesTogetherLookFramedOnce) {
  const auto out = testing_support::TestOutputDir("mainwnd");
  for (int number = 1; number <= 4; ++number) {
    SCOPED_TRACE(number);
    const RAHMEN_DATA set = Set(number);
    testing_support::MemoryCanvas whole(640, 400, kBack);
    EXPECT_TRUE(DrawRahmenSet(whole.Dc().GetSafeHdc(), &set, -1, kLayoutOnePane, CRect(0, 0, 640, 400)));
    EXPECT_TRUE(whole.Save(out / ("rahmen" + std::to_string(number) + "_whole.png")));

    testing_support::MemoryCanvas panes(640, 400, kBack);
    const CRect quarters[4] = {CRect(0, 0, 319, 199), CRect(321, 0, 640, 199), CRect(0, 201, 319, 400),
                               CRect(321, 201, 640, 400)};
    for (int pane = 0; pane < 4; ++pane) {
      EXPECT_TRUE(DrawRahmenSet(panes.Dc().GetSafeHdc(), &set, pane, kLayoutFourPanes, quarters[pane]));
    }
    EXPECT_TRUE(panes.Save(out / ("rahmen" + std::to_string(number) + "_four_panes.png")));
    // The seams between the panes carry no frame.
    EXPECT_EQ(panes.At(320, 100), kBack);
    EXPECT_EQ(panes.At(319 - 10, 200 - 60), kBack);
  }
}
