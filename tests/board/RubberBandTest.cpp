// The rubber band: inverting outlines that a second drawing removes, newest-segment previews
// of strokes, and the vertices of the regular shapes.
#include "board/RubberBand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "board/DrawTool.h"
#include "platform/ui/gdiplus/Gdiplus.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/skin/MemoryCanvas.h"

namespace {

using testing_support::MemoryCanvas;

constexpr int kSide = 120;

// A canvas whose pixels all differ a little, so that an outline left behind anywhere shows.
class BandCanvas : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::testing::EnsureUiRuntime();
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) m_canvas.Dc().SetPixel(x, y, RGB(x * 2, y * 2, (x + y) % 256));
  }

  std::vector<COLORREF> Pixels() {
    std::vector<COLORREF> all;
    all.reserve(kSide * kSide);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) all.push_back(m_canvas.At(x, y));
    return all;
  }

  BOOL Draw(const RubberBandShape& shape) {
    Gdiplus::Graphics graphics(m_canvas.Dc().GetSafeHdc());
    return DrawRubberBandShape(&m_canvas.Dc(), &graphics, shape);
  }

  static RubberBandShape Shape(int kind, RECT bounds) {
    RubberBandShape shape;
    shape.kind = kind;
    shape.bounds = bounds;
    shape.width = 3.0f;
    shape.color = RGB(0, 0, 255);
    return shape;
  }

  MemoryCanvas m_canvas{kSide, kSide, RGB(255, 255, 255)};
};

TEST_F(BandCanvas, EveryOutlineDrawnTwiceRestoresEveryPixel) {
  struct Case {
    const char* name;
    int kind;
    RECT bounds;
    int sides;
  };
  const Case cases[] = {
      {"line drawn backwards", DRAWKIND_LINE, {100, 90, 10, 20}, 3},
      {"rectangle", DRAWKIND_RECT, {10, 10, 100, 80}, 3},
      {"ellipse", DRAWKIND_ELLIPSE, {15, 20, 105, 70}, 3},
      {"table", DRAWKIND_TABLE, {5, 5, 110, 110}, 3},
      {"triangle", DRAWKIND_TRIANGLE, {20, 10, 100, 100}, 3},
      {"parallelogram", DRAWKIND_PARALLELOGRAM, {10, 30, 110, 90}, 3},
      {"star", DRAWKIND_STAR, {10, 10, 110, 110}, 3},
      {"pentagon", DRAWKIND_POLYGON, {10, 20, 110, 100}, 5},
      {"octagon", DRAWKIND_POLYGON, {20, 10, 90, 110}, 8},
  };
  const std::vector<COLORREF> before = Pixels();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RubberBandShape shape = Shape(c.kind, c.bounds);
    shape.sides = c.sides;
    EXPECT_TRUE(Draw(shape));
    EXPECT_NE(Pixels(), before) << "the first drawing shows";
    EXPECT_TRUE(Draw(shape));
    EXPECT_EQ(Pixels(), before) << "the second drawing takes it away";
  }
}

TEST_F(BandCanvas, WhatIsNotDrawn) {
  struct Case {
    const char* name;
    RubberBandShape shape;
    BOOL answer;
  };
  RubberBandShape rotated = Shape(DRAWKIND_RECT, {10, 10, 100, 80});
  rotated.angle = 30;
  RubberBandShape thinTriangle = Shape(DRAWKIND_TRIANGLE, {40, 20, 42, 70});
  RubberBandShape twoSides = Shape(DRAWKIND_POLYGON, {10, 10, 100, 100});
  twoSides.sides = 2;
  RubberBandShape noSides = twoSides;
  noSides.sides = 0;
  RubberBandShape oneDot = Shape(DRAWKIND_PEN, {10, 10, 10, 10});
  oneDot.newest[0] = {10, 10};
  oneDot.points = 1;
  const Case cases[] = {
      {"a rotated outline is left to a repaint", rotated, FALSE},
      {"a kind without a band", Shape(DRAWKIND_CUBE, {10, 10, 100, 100}), FALSE},
      {"text has none", Shape(DRAWKIND_HTEXT, {10, 10, 100, 100}), FALSE},
      {"a triangle on a 2 x 50 drag", thinTriangle, TRUE},
      {"a polygon of two sides", twoSides, TRUE},
      {"a polygon of no sides", noSides, TRUE},
      {"a stroke of one point", oneDot, TRUE},
  };
  const std::vector<COLORREF> before = Pixels();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Draw(c.shape), c.answer);
    EXPECT_EQ(Pixels(), before);
  }
}

TEST_F(BandCanvas, TableOfStepZeroDrawsOnlyItsRows) {
  // Three pixels across four columns: no column lines, yet the rows still show.
  const std::vector<GridLine> lines = TableGridLines({20, 10, 23, 90}, 4, 4);
  ASSERT_EQ(lines.size(), 5u);
  for (const GridLine& line : lines) EXPECT_EQ(line.from.y, line.to.y);
  EXPECT_EQ(lines.front().from.y, 10);
  EXPECT_EQ(lines[1].from.y, 30);
  EXPECT_EQ(lines.back().from.y, 90);

  // Columns at left + i * step and the last one at the right edge, even when the step leaves
  // a remainder.
  const std::vector<GridLine> grid = TableGridLines({0, 0, 11, 0}, 4, 5);
  ASSERT_EQ(grid.size(), 6u);
  const LONG want[] = {0, 2, 4, 6, 8, 11};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(grid[i].from.x, want[i]);
}

TEST_F(BandCanvas, StrokesDrawTheirNewestSegmentEraserSixTimesWider) {
  struct Case {
    const char* name;
    int kind;
    int halfWidth;  // the segment's half width in whole pixels
  };
  const Case cases[] = {{"pen", DRAWKIND_PEN, 2}, {"eraser", DRAWKIND_ERASER, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_canvas.Dc().FillSolidRect(0, 0, kSide, kSide, RGB(255, 255, 255));
    RubberBandShape shape = Shape(c.kind, {20, 60, 100, 60});
    shape.width = 5.0f;
    shape.color = c.kind == DRAWKIND_ERASER ? RGB(255, 255, 255) : RGB(200, 0, 0);
    if (c.kind == DRAWKIND_ERASER) m_canvas.Dc().FillSolidRect(0, 0, kSide, kSide, RGB(0, 0, 0));
    shape.newest[0] = {20, 60};
    shape.newest[1] = {100, 60};
    shape.points = 2;
    if (c.kind == DRAWKIND_ERASER) shape.angle = 45;  // an eraser previews even when turned
    ASSERT_TRUE(Draw(shape));
    EXPECT_EQ(m_canvas.At(60, 60 - c.halfWidth + 1), shape.color);
    EXPECT_EQ(m_canvas.At(60, 60 + c.halfWidth - 1), shape.color);
    EXPECT_NE(m_canvas.At(60, 60 - c.halfWidth - 2), shape.color);
    EXPECT_NE(m_canvas.At(60, 60 + c.halfWidth + 2), shape.color);
    EXPECT_NE(m_canvas.At(118, 60), shape.color) << "beyond the round cap";
  }
}

TEST(RubberBandVertices, RegularShapesStartWhereTheirSideCountSays) {
  const RECT square{0, 0, 200, 200};
  // Eight sides start straight to the right.
  const std::vector<POINT> octagon = PolygonVertices(square, 8);
  ASSERT_EQ(octagon.size(), 8u);
  EXPECT_EQ(octagon[0].x, 200);
  EXPECT_EQ(octagon[0].y, 100);
  // Five sides: one vertex straight up.
  const std::vector<POINT> pentagon = PolygonVertices(square, 5);
  ASSERT_EQ(pentagon.size(), 5u);
  // The fifth vertex at 270 degrees: straight up (truncation may take a pixel off x).
  EXPECT_NEAR(pentagon[4].x, 100, 1);
  EXPECT_EQ(pentagon[4].y, 0);
  // A hexagon on a wide box is squeezed to its height.
  for (const POINT& p : PolygonVertices({0, 0, 200, 100}, 6)) {
    EXPECT_GE(p.y, 0);
    EXPECT_LE(p.y, 100);
  }
  EXPECT_TRUE(PolygonVertices(square, 2).empty());
  EXPECT_TRUE(PolygonVertices(square, 0).empty());
}

TEST(RubberBandVertices, StarAlternatesOuterAndInnerPoints) {
  const std::vector<POINT> star = StarVertices({0, 0, 100, 100});
  ASSERT_EQ(star.size(), 10u);
  // Outer points lie on the 50 px circle, inner ones well inside it.
  for (size_t i = 0; i < star.size(); ++i) {
    const double r = std::hypot(star[i].x - 50.0, star[i].y - 50.0);
    if (i % 2 == 0)
      EXPECT_NEAR(r, 50.0, 1.5) << i;
    else
      EXPECT_NEAR(r, 50.0 * 0.381966, 1.5) << i;
  }
  EXPECT_NEAR(star[8].x, 50, 1);  // the outer point at 270 degrees points straight up
  EXPECT_EQ(star[8].y, 0);
}

TEST(RubberBandVertices, ParallelogramSlantIsTheTanhOfAQuarterTurn) {
  EXPECT_NEAR(ParallelogramSlant(100.0f), 65.58f, 0.01f);
  const std::vector<POINT> p = ParallelogramVertices({10, 10, 210, 110});
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0].x, 144);  // 210 - 65.58, truncated
  EXPECT_EQ(p[2].x, 75);
  EXPECT_TRUE(ParallelogramVertices({10, 10, 12, 110}).empty());
}

}  // namespace
