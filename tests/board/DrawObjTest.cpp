// Drawing objects: fractions of the canvas, point lists, hits, handles and cursors, moves
// with the constraint keys, rotation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/ui/input/Cursor.h"
#include "tests/board/DrawObjCanvasFake.h"

namespace {

using drawobj_test::FakeCanvas;
using drawobj_test::Same;
using drawobj_test::Show;

TEST(DrawObjTest, HalvingTheCanvasWidthHalvesEveryXButNotPenOrFont) {
  FakeCanvas canvas(1000, 500);
  CDrawObj line(DRAWKIND_LINE, 0, RECT{100, 50, 300, 150}, &canvas);
  CDrawObj text(DRAWKIND_HTEXT, 0, RECT{400, 60, 480, 90}, &canvas);
  CDrawObj stroke(DRAWKIND_PEN, 0, RECT{10, 20, 10, 20}, &canvas);
  for (POINT p : {POINT{10, 20}, POINT{110, 220}, POINT{310, 120}}) stroke.AddPoint(p);
  line.SetWidth(9);
  LOGFONTW font;
  font.lfHeight = -35;
  std::strcpy(font.lfFaceName, "Arial");
  text.SetLogFont(font);

  canvas.client = RECT{0, 0, 500, 500};
  EXPECT_TRUE(Same(line.GetRect(FALSE), RECT{50, 50, 150, 150})) << Show(line.GetRect(FALSE));
  EXPECT_TRUE(Same(text.GetRect(FALSE), RECT{200, 60, 240, 90})) << Show(text.GetRect(FALSE));
  const POINT want[] = {{5, 20}, {55, 220}, {155, 120}};
  ASSERT_EQ(stroke.GetPointCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(stroke.GetPointAt(i).x, want[i].x) << i;
    EXPECT_EQ(stroke.GetPointAt(i).y, want[i].y) << i;
  }
  EXPECT_TRUE(Same(stroke.GetRect(FALSE), RECT{5, 20, 155, 220})) << Show(stroke.GetRect(FALSE));
  EXPECT_EQ(line.m_width, 9.0f);
  EXPECT_EQ(text.m_logFont.lfHeight, -35);
}

TEST(DrawObjTest, ACanvasWithoutSizeLeavesTheFractionsAlone) {
  FakeCanvas canvas(800, 600);
  CDrawObj rect(DRAWKIND_RECT, 0, RECT{80, 60, 160, 120}, &canvas);
  CDrawObj stroke(DRAWKIND_PEN, 0, RECT{8, 6, 8, 6}, &canvas);
  stroke.AddPoint(POINT{8, 6});
  for (const RECT client : {RECT{0, 0, 0, 600}, RECT{0, 0, 800, 0}, RECT{0, 0, 0, 0}}) {
    canvas.client = client;
    rect.MoveTo(RECT{1, 2, 3, 4});
    stroke.AddPoint(POINT{50, 50});
    CDrawObj fresh(DRAWKIND_LINE, 0, RECT{5, 5, 9, 9}, &canvas);
    for (float f : fresh.m_bounds) EXPECT_EQ(f, 0.0f);
  }
  for (float f : rect.m_bounds) EXPECT_TRUE(std::isfinite(f));
  canvas.client = RECT{0, 0, 800, 600};
  EXPECT_TRUE(Same(rect.GetRect(FALSE), RECT{80, 60, 160, 120})) << Show(rect.GetRect(FALSE));
  EXPECT_EQ(stroke.GetPointCount(), 1);
}

TEST(DrawObjTest, NegativePixelsSurviveTheRoundTrip) {
  // Strokes dragged off the canvas's left or top edge keep their exact pixels.
  FakeCanvas canvas(1000, 500);
  CDrawObj stroke(DRAWKIND_PEN, 0, RECT{-3, -7, -3, -7}, &canvas);
  stroke.AddPoint(POINT{-3, -7});
  stroke.AddPoint(POINT{-3, -7});
  EXPECT_EQ(stroke.GetPointCount(), 1);
  EXPECT_EQ(stroke.GetPointAt(0).x, -3);
  EXPECT_EQ(stroke.GetPointAt(0).y, -7);
  EXPECT_TRUE(Same(stroke.GetRect(FALSE), RECT{-3, -7, -3, -7})) << Show(stroke.GetRect(FALSE));
}

TEST(DrawObjTest, ThinLinesAndOneClickStrokesAreFoundWithinTwoPixels) {
  FakeCanvas canvas(1000, 500);
  CDrawObj flat(DRAWKIND_LINE, 0, RECT{300, 100, 100, 100}, &canvas);
  CDrawObj upright(DRAWKIND_LINE, 0, RECT{200, 300, 200, 50}, &canvas);
  CDrawObj click(DRAWKIND_PEN, 0, RECT{500, 400, 500, 400}, &canvas);
  click.AddPoint(POINT{500, 400});
  struct Case {
    const char* name;
    CDrawObj* object;
    POINT probe;
    bool hit;
  };
  const Case cases[] = {
      {"horizontal, on it", &flat, {150, 100}, true},     {"horizontal, 2 above", &flat, {150, 98}, true},
      {"horizontal, 2 below", &flat, {150, 102}, true},   {"horizontal, 3 above", &flat, {150, 97}, false},
      {"horizontal, 3 below", &flat, {150, 103}, false},  {"horizontal, past its end", &flat, {301, 100}, false},
      {"vertical, 2 left", &upright, {198, 120}, true},   {"vertical, 2 right", &upright, {202, 120}, true},
      {"vertical, 3 left", &upright, {197, 120}, false},  {"vertical, 3 right", &upright, {203, 120}, false},
      {"click, on it", &click, {500, 400}, true},         {"click, 2 off diagonally", &click, {502, 398}, true},
      {"click, 3 off", &click, {503, 400}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.object->Intersects(RECT{c.probe.x, c.probe.y, c.probe.x + 1, c.probe.y + 1}) != FALSE, c.hit);
  }
}

TEST(DrawObjTest, HandleSquaresFollowTheCanvasWidth) {
  struct Case {
    const char* name;
    int width;
    int drawn;
    int hit;
  };
  const Case cases[] = {{"600 px", 600, 6, 10}, {"2000 px", 2000, 20, 20}, {"950 px rounds up", 950, 10, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCanvas canvas(c.width, 800);
    CDrawObj rect(DRAWKIND_RECT, 0, RECT{100, 100, 300, 200}, &canvas);
    for (int handle = 1; handle <= 9; ++handle) {
      const RECT drawn = rect.GetHandleRect(handle, FALSE);
      const RECT hit = rect.GetHandleRect(handle, TRUE);
      EXPECT_EQ(drawn.right - drawn.left, c.drawn);
      EXPECT_EQ(drawn.bottom - drawn.top, c.drawn);
      EXPECT_EQ(hit.right - hit.left, c.hit);
      const POINT at = rect.GetHandle(handle, TRUE);
      EXPECT_EQ(rect.HitTest(at.x, at.y, TRUE), handle);
    }
  }
}

TEST(DrawObjTest, HitTestOfAnUnselectedObjectUsesItsTurnedBox) {
  FakeCanvas canvas(1000, 500);
  CDrawObj rect(DRAWKIND_RECT, 0, RECT{100, 200, 300, 220}, &canvas);
  EXPECT_EQ(rect.HitTest(150, 210, FALSE), 1);
  EXPECT_EQ(rect.HitTest(200, 150, FALSE), 0);
  EXPECT_EQ(rect.HitTest(300, 210, FALSE), 0) << "the right edge lies outside";
  rect.m_angle = 90;
  EXPECT_EQ(rect.HitTest(200, 150, FALSE), 1);
  EXPECT_EQ(rect.HitTest(120, 210, FALSE), 0);
}

TEST(DrawObjTest, RotationTurnsClockwiseAboutTheCentre) {
  FakeCanvas canvas(1000, 500);
  CDrawObj rect(DRAWKIND_RECT, 0, RECT{100, 100, 300, 300}, &canvas);
  struct Case {
    int angle;
    POINT want;  // where the top-middle point (200, 100) goes
  };
  const Case cases[] = {{0, {200, 100}}, {90, {300, 200}}, {180, {200, 300}}, {270, {100, 200}}, {360, {200, 100}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    rect.m_angle = c.angle;
    POINT p{200, 100};
    rect.RotatePoint(rect.GetCenter(), p);
    EXPECT_NEAR(p.x, c.want.x, 1);
    EXPECT_NEAR(p.y, c.want.y, 1);
  }
}

TEST(DrawObjTest, TheTurnedBoxOfAnObjectPastTheTopLeftEdgeKeepsItsSides) {
  FakeCanvas canvas(1000, 500);
  // Dragged wholly above and left of the canvas: centre (-70, -40), 60 x 40.
  CDrawObj rect(DRAWKIND_RECT, 0, RECT{-100, -60, -40, -20}, &canvas);
  rect.m_angle = 90;
  const RECT box = rect.GetRotatedRect();
  EXPECT_NEAR(box.left, -90, 1) << Show(box);
  EXPECT_NEAR(box.right, -50, 1) << Show(box);
  EXPECT_NEAR(box.top, -70, 1) << Show(box);
  EXPECT_NEAR(box.bottom, -10, 1) << Show(box);
  EXPECT_FALSE(rect.Intersects(RECT{-5, -5, -4, -4}));
  EXPECT_TRUE(rect.Intersects(RECT{-60, -15, -59, -14}));
}

TEST(DrawObjTest, ShiftKeepsADrawnLineLevelAndCtrlUpright) {
  struct Case {
    const char* name;
    BOOL shift;
    BOOL ctrl;
    RECT want;
  };
  // Drawn from (100, 100): handle 1 follows the pointer to (250, 180).
  const Case cases[] = {{"free", FALSE, FALSE, {250, 180, 100, 100}},
                        {"shift", TRUE, FALSE, {250, 100, 100, 100}},
                        {"ctrl", FALSE, TRUE, {100, 180, 100, 100}},
                        {"both", TRUE, TRUE, {250, 180, 100, 100}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCanvas canvas(1000, 500);
    CDrawObj line(DRAWKIND_LINE, 0, RECT{100, 100, 100, 100}, &canvas);
    line.MoveHandleTo(1, 250, 180, c.shift, c.ctrl);
    EXPECT_TRUE(Same(line.GetRect(FALSE), c.want)) << Show(line.GetRect(FALSE));
  }
}

TEST(DrawObjTest, EdgeAndCornerHandlesMoveTheirSides) {
  struct Case {
    int handle;
    RECT want;
  };
  const Case cases[] = {{2, {100, 40, 300, 200}},  {3, {100, 40, 350, 200}}, {4, {100, 100, 350, 200}},
                        {5, {100, 100, 350, 40}},  {6, {100, 100, 300, 40}}, {7, {350, 100, 300, 40}},
                        {8, {350, 100, 300, 200}}, {1, {350, 40, 300, 200}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handle);
    FakeCanvas canvas(1000, 500);
    CDrawObj rect(DRAWKIND_RECT, 0, RECT{100, 100, 300, 200}, &canvas);
    rect.MoveHandleTo(c.handle, 350, 40, FALSE, FALSE);
    EXPECT_TRUE(Same(rect.GetRect(FALSE), c.want)) << Show(rect.GetRect(FALSE));
  }
}

TEST(DrawObjTest, AnyHandleOfAStrokeOnlyMovesIt) {
  for (int kind : {int(DRAWKIND_PEN), int(DRAWKIND_HANDBOARD)}) {
    for (int handle = 1; handle <= 9; ++handle) {
      SCOPED_TRACE("kind " + std::to_string(kind) + " handle " + std::to_string(handle));
      FakeCanvas canvas(1000, 500);
      CDrawObj stroke(kind, 0, RECT{100, 100, 100, 100}, &canvas);
      for (POINT p : {POINT{100, 100}, POINT{160, 140}, POINT{220, 120}}) {
        if (kind == DRAWKIND_PEN) stroke.AddPoint(p);
        else stroke.AddHandBoardPoint(static_cast<float>(p.x), static_cast<float>(p.y), 0.5f);
      }
      ASSERT_TRUE(Same(stroke.GetRect(FALSE), RECT{100, 100, 220, 140})) << Show(stroke.GetRect(FALSE));
      const POINT grab = stroke.GetHandle(handle, FALSE);
      stroke.MoveHandleTo(handle, grab.x + 30, grab.y + 50, FALSE, FALSE);
      const RECT r = stroke.GetRect(FALSE);
      EXPECT_EQ(r.right - r.left, 120) << Show(r);
      EXPECT_EQ(r.bottom - r.top, 40) << Show(r);
      // Only the top-left corner's movement counts, whichever handle was dragged.
      const LONG dx = r.left - 100;
      const LONG dy = r.top - 100;
      if (kind == DRAWKIND_PEN) {
        EXPECT_EQ(stroke.GetPointAt(1).x, 160 + dx);
        EXPECT_EQ(stroke.GetPointAt(1).y, 140 + dy);
      } else {
        EXPECT_EQ(stroke.GetHandBoardPointAt(1).x, 160.0f + dx);
        EXPECT_EQ(stroke.GetHandBoardPointAt(1).pressure, 0.5f);
      }
    }
  }
}

TEST(DrawObjTest, MovingToTheSameRectangleRepaintsNothing) {
  FakeCanvas canvas(1000, 500);
  CDrawObj rect(DRAWKIND_RECT, 0, RECT{300, 100, 100, 200}, &canvas);
  rect.MoveTo(RECT{300, 100, 100, 200});
  EXPECT_EQ(canvas.bands + canvas.invalidations, 0);
  rect.MoveTo(RECT{310, 100, 110, 200});
  EXPECT_EQ(canvas.bands, 2) << "the outline off at the old place and on at the new";
  EXPECT_EQ(canvas.invalidations, 0);
  canvas.Reset();
  canvas.hasBand = FALSE;
  rect.MoveTo(RECT{320, 100, 120, 200});
  EXPECT_EQ(canvas.invalidations, 2);
}

TEST(DrawObjTest, RepeatedSamplesAddNoPointsButANewPressureDoes) {
  FakeCanvas canvas(1000, 500);
  CDrawObj pen(DRAWKIND_PEN, 0, RECT{10, 10, 10, 10}, &canvas);
  for (POINT p : {POINT{10, 10}, POINT{10, 10}, POINT{12, 10}, POINT{12, 10}}) pen.AddPoint(p);
  EXPECT_EQ(pen.GetPointCount(), 2);
  CDrawObj tablet(DRAWKIND_HANDBOARD, 0, RECT{10, 10, 10, 10}, &canvas);
  tablet.AddHandBoardPoint(10, 10, 0.3f);
  tablet.AddHandBoardPoint(10, 10, 0.3f);
  tablet.AddHandBoardPoint(10, 10, 0.4f);
  EXPECT_EQ(tablet.GetHandBoardPointCount(), 2);
}

TEST(DrawObjTest, AGrowingStrokeDrawsOntoTheWindowUnlessTranslucent) {
  struct Case {
    const char* name;
    int alpha;
    BOOL hasBand;
    int bands;
    int invalidations;
  };
  // The second point widens the bounds.
  const Case cases[] = {{"opaque", 255, TRUE, 1, 0},
                        {"translucent", 128, TRUE, 0, 1},
                        {"opaque without an outline", 255, FALSE, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCanvas canvas(1000, 500);
    CDrawObj pen(DRAWKIND_PEN, 0, RECT{10, 10, 10, 10}, &canvas);
    pen.m_alpha = c.alpha;
    pen.AddPoint(POINT{10, 10});
    canvas.Reset();
    canvas.hasBand = c.hasBand;
    pen.AddPoint(POINT{40, 30});
    EXPECT_EQ(canvas.bands, c.bands);
    EXPECT_EQ(canvas.invalidations, c.invalidations);
    EXPECT_TRUE(Same(pen.GetRect(FALSE), RECT{10, 10, 40, 30})) << Show(pen.GetRect(FALSE));
  }
}

TEST(DrawObjTest, HandleCursors) {
  struct Case {
    const char* name;
    int kind;
    RECT bounds;
    int angle;
    const char* want[9];
  };
  const Case cases[] = {
      {"upright rectangle", DRAWKIND_RECT, {100, 100, 300, 200}, 0,
       {IDC_SIZENWSE, IDC_SIZENS, IDC_SIZENESW, IDC_SIZEWE, IDC_SIZENWSE, IDC_SIZENS, IDC_SIZENESW, IDC_SIZEWE,
        IDC_CROSS}},
      {"drawn right to left", DRAWKIND_LINE, {300, 100, 100, 200}, 0,
       {IDC_SIZENESW, IDC_SIZENS, IDC_SIZENWSE, IDC_SIZEWE, IDC_SIZENESW, IDC_SIZENS, IDC_SIZENWSE, IDC_SIZEWE,
        IDC_CROSS}},
      {"both axes reversed", DRAWKIND_LINE, {300, 200, 100, 100}, 0,
       {IDC_SIZENWSE, IDC_SIZENS, IDC_SIZENESW, IDC_SIZEWE, IDC_SIZENWSE, IDC_SIZENS, IDC_SIZENESW, IDC_SIZEWE,
        IDC_CROSS}},
      {"turned", DRAWKIND_RECT, {100, 100, 300, 200}, 30,
       {IDC_SIZEALL, IDC_SIZEALL, IDC_SIZEALL, IDC_SIZEALL, IDC_SIZEALL, IDC_SIZEALL, IDC_SIZEALL, IDC_SIZEALL,
        IDC_CROSS}},
      {"turned a full circle", DRAWKIND_RECT, {100, 100, 300, 200}, 360,
       {IDC_SIZENWSE, IDC_SIZENS, IDC_SIZENESW, IDC_SIZEWE, IDC_SIZENWSE, IDC_SIZENS, IDC_SIZENESW, IDC_SIZEWE,
        IDC_CROSS}},
      {"pen stroke", DRAWKIND_PEN, {100, 100, 300, 200}, 0,
       {IDC_ARROW, IDC_ARROW, IDC_ARROW, IDC_ARROW, IDC_ARROW, IDC_ARROW, IDC_ARROW, IDC_ARROW, IDC_CROSS}},
      {"turned text", DRAWKIND_HTEXT, {100, 100, 300, 200}, 45,
       {IDC_ARROW, IDC_ARROW, IDC_ARROW, IDC_ARROW, IDC_ARROW, IDC_ARROW, IDC_ARROW, IDC_ARROW, IDC_CROSS}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCanvas canvas(1000, 500);
    CDrawObj object(c.kind, 0, c.bounds, &canvas);
    object.m_angle = c.angle;
    for (int handle = 1; handle <= 9; ++handle) {
      EXPECT_EQ(object.GetHandleCursorName(handle), c.want[handle - 1]) << "handle " << handle;
    }
  }
}

TEST(DrawObjTest, KindsThatResizeAndFlash) {
  for (int kind = DRAWKIND_MOUSE; kind <= DRAWKIND_PICTURE; ++kind) {
    SCOPED_TRACE(kind);
    const bool resizable = kind == 2 || kind == 5 || kind == 6 || kind == 7 || (kind >= 9 && kind <= 20) || kind == 24;
    EXPECT_EQ(CDrawObj::IsResizableKind(kind) != FALSE, resizable);
    FakeCanvas canvas;
    CDrawObj flashing(kind, 1, RECT{}, &canvas);
    CDrawObj steady(kind, 0, RECT{}, &canvas);
    EXPECT_EQ(flashing.IsFlashStroke() != FALSE, kind >= 2 && kind <= 6);
    EXPECT_FALSE(steady.IsFlashStroke());
  }
}

TEST(DrawObjTest, AttributesRepaintOnlyWhenTheyChange) {
  FakeCanvas canvas;
  CDrawObj rect(DRAWKIND_RECT, 0, RECT{10, 10, 50, 50}, &canvas);
  rect.SetColor(rect.m_color);
  rect.SetWidth(5);
  rect.SetAlpha(255);
  rect.SetFillColor(0xFFFFFF);
  EXPECT_EQ(canvas.invalidations, 0);
  rect.SetColor(0x00FF00);
  rect.SetWidth(7);
  rect.SetAlpha(100);
  rect.SetFillColor(0);
  EXPECT_EQ(canvas.invalidations, 4);
  rect.SetLogFont(rect.m_logFont);
  EXPECT_EQ(canvas.invalidations, 5) << "a font is always taken anew";
}

}  // namespace
