// Drawing objects on paper: every kind against a reviewed picture, and the figures whose
// geometry the pictures alone would not pin down (arrow heads, grids, stars, polygons,
// waves, text that refits its bounds, turned solids).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

#include "board/DrawObjGeometry.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/ZBImage.h"
#include "tests/board/DrawObjCanvasFake.h"
#include "tests/support/TestHome.h"

namespace {

using drawobj_test::FakeCanvas;
using Gdiplus::Bitmap;
using Gdiplus::Color;

constexpr Gdiplus::ARGB kPaper = 0xFFFFFFFF;

class DrawObjRenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { platform::ui::testing::EnsureUiRuntime(); }
};

// Draws the object as the canvas does: turned about its centre when it has an angle.
std::unique_ptr<Bitmap> Render(CDrawObj& object, int width, int height, Gdiplus::ARGB paper = kPaper,
                               bool tracker = false) {
  auto bitmap = std::make_unique<Bitmap>(width, height, Gdiplus::PixelFormat32bppARGB);
  Gdiplus::Graphics g(bitmap.get());
  g.Clear(Color(paper));
  if (object.m_angle != 0) {
    const POINT c = object.GetCenter();
    g.TranslateTransform(static_cast<float>(c.x), static_cast<float>(c.y));
    g.RotateTransform(static_cast<float>(object.m_angle));
  }
  object.Draw(&g);
  if (tracker) object.DrawTracker(&g, 1);
  g.ResetTransform();
  return bitmap;
}

bool IsInk(const Bitmap& b, int x, int y, Gdiplus::ARGB paper = kPaper) {
  Color c;
  b.GetPixel(x, y, &c);
  const Color p(paper);
  return std::abs(c.GetR() - p.GetR()) + std::abs(c.GetG() - p.GetG()) + std::abs(c.GetB() - p.GetB()) > 60;
}

RECT InkBox(const Bitmap& b) {
  RECT box{100000, 100000, -1, -1};
  for (int y = 0; y < static_cast<int>(b.GetHeight()); ++y) {
    for (int x = 0; x < static_cast<int>(b.GetWidth()); ++x) {
      if (!IsInk(b, x, y)) continue;
      box.left = std::min<LONG>(box.left, x);
      box.top = std::min<LONG>(box.top, y);
      box.right = std::max<LONG>(box.right, x + 1);
      box.bottom = std::max<LONG>(box.bottom, y + 1);
    }
  }
  return box;
}

int InkCount(const Bitmap& b) {
  int n = 0;
  for (int y = 0; y < static_cast<int>(b.GetHeight()); ++y) {
    for (int x = 0; x < static_cast<int>(b.GetWidth()); ++x) n += IsInk(b, x, y) ? 1 : 0;
  }
  return n;
}

// Rows of ink in one column.
int InkHeight(const Bitmap& b, int x) {
  int top = -1, bottom = -1;
  for (int y = 0; y < static_cast<int>(b.GetHeight()); ++y) {
    if (!IsInk(b, x, y)) continue;
    if (top < 0) top = y;
    bottom = y;
  }
  return top < 0 ? 0 : bottom - top + 1;
}

// The share of pixels whose channels differ by more than 8 levels.
double DifferingShare(const Bitmap& a, const Bitmap& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return 1.0;
  int differing = 0;
  for (int y = 0; y < static_cast<int>(a.GetHeight()); ++y) {
    for (int x = 0; x < static_cast<int>(a.GetWidth()); ++x) {
      Color ca, cb;
      a.GetPixel(x, y, &ca);
      b.GetPixel(x, y, &cb);
      const int d = std::max({std::abs(ca.GetA() - cb.GetA()), std::abs(ca.GetR() - cb.GetR()),
                              std::abs(ca.GetG() - cb.GetG()), std::abs(ca.GetB() - cb.GetB())});
      differing += d > 8 ? 1 : 0;
    }
  }
  return static_cast<double>(differing) / (static_cast<double>(a.GetWidth()) * a.GetHeight());
}

std::filesystem::path ReferenceDir() { return std::filesystem::path(VELMAR_SOURCE_DIR) / "tests/board/data"; }

struct KindCase {
  const char* name;
  int kind;
  RECT bounds;
  std::function<void(CDrawObj&)> setup;
  Gdiplus::ARGB paper = kPaper;
  bool tracker = false;
};

void AddPoints(CDrawObj& o, std::initializer_list<POINT> points) {
  for (POINT p : points) o.AddPoint(p);
}

LOGFONTW TextFont() {
  LOGFONTW font;
  font.lfHeight = -28;
  std::strcpy(font.lfFaceName, "Noto Sans CJK SC");
  return font;
}

TEST_F(DrawObjRenderTest, EveryKindMatchesItsReviewedPicture) {
  const std::filesystem::path picture = testing_support::TestOutputDir("board") / "drawobj-picture-source.png";
  {
    Bitmap checks(8, 8, Gdiplus::PixelFormat32bppARGB);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) checks.SetPixel(x, y, Color((x / 4 + y / 4) % 2 ? 0xFF2060C0 : 0xFFF0C020));
    }
    ASSERT_EQ(checks.Save(picture.string().c_str(), Gdiplus::ImageFormat::Png), Gdiplus::Ok);
  }
  const KindCase cases[] = {
      {"line", DRAWKIND_LINE, {20, 20, 180, 130}, nullptr},
      {"pen", DRAWKIND_PEN, {},
       [](CDrawObj& o) { AddPoints(o, {{20, 120}, {50, 30}, {90, 110}, {130, 40}, {180, 100}}); }},
      // A click without a move: the round tip of the pen, and of the eraser.
      {"pen-dot", DRAWKIND_PEN, {}, [](CDrawObj& o) {
         o.SetWidth(12);
         AddPoints(o, {{100, 75}});
       }},
      {"eraser-dot", DRAWKIND_ERASER, {}, [](CDrawObj& o) {
         o.SetWidth(3);
         AddPoints(o, {{100, 75}});
       }, 0xFF404040},
      {"handboard", DRAWKIND_HANDBOARD, {}, [](CDrawObj& o) {
         for (POINT p : {POINT{20, 30}, POINT{60, 120}, POINT{110, 40}, POINT{180, 110}})
           o.AddHandBoardPoint(static_cast<float>(p.x), static_cast<float>(p.y), 0.5f);
       }},
      {"arrow", DRAWKIND_ARROW, {170, 40, 30, 110}, nullptr},
      {"wave", DRAWKIND_WAVE, {20, 75, 180, 75}, nullptr},
      {"wave-turned", DRAWKIND_WAVE, {30, 75, 170, 75}, [](CDrawObj& o) { o.m_angle = 60; }},
      {"dash", DRAWKIND_DASH, {20, 130, 180, 20}, nullptr},
      {"arc", DRAWKIND_ARC, {50, 25, 150, 125}, [](CDrawObj& o) { o.m_sweep = 270; }},
      {"arc-backwards", DRAWKIND_ARC, {50, 25, 150, 125}, [](CDrawObj& o) { o.m_sweep = -120; }},
      {"rect", DRAWKIND_RECT, {170, 120, 30, 30}, nullptr},
      {"rect-turned", DRAWKIND_RECT, {40, 50, 160, 100}, [](CDrawObj& o) { o.m_angle = 30; }, kPaper, true},
      {"ellipse", DRAWKIND_ELLIPSE, {20, 30, 180, 120}, nullptr},
      {"table", DRAWKIND_TABLE, {20, 20, 180, 130}, [](CDrawObj& o) { o.m_tableCols = 4; o.m_tableRows = 3; }},
      {"cube", DRAWKIND_CUBE, {40, 20, 140, 100}, nullptr},
      {"cuboid", DRAWKIND_CUBOID, {20, 20, 180, 130}, nullptr},
      {"sphere", DRAWKIND_SPHERE, {50, 25, 150, 125}, nullptr},
      {"cylinder", DRAWKIND_CYLINDER, {60, 35, 140, 115}, nullptr},
      {"cylinder-turned", DRAWKIND_CYLINDER, {60, 35, 140, 115}, [](CDrawObj& o) { o.m_angle = 90; }},
      {"cone", DRAWKIND_CONE, {50, 20, 150, 115}, nullptr},
      {"triangle", DRAWKIND_TRIANGLE, {40, 20, 160, 130}, nullptr},
      {"parallelogram", DRAWKIND_PARALLELOGRAM, {20, 30, 180, 120}, nullptr},
      {"star", DRAWKIND_STAR, {20, 25, 180, 125}, nullptr},
      {"star-turned", DRAWKIND_STAR, {40, 15, 160, 135}, [](CDrawObj& o) { o.m_angle = 36; }},
      {"pentagon", DRAWKIND_POLYGON, {40, 20, 160, 130}, [](CDrawObj& o) { o.m_sides = 5; }},
      {"hexagon", DRAWKIND_POLYGON, {30, 20, 170, 130}, [](CDrawObj& o) { o.m_sides = 6; }},
      {"octagon", DRAWKIND_POLYGON, {40, 20, 160, 130}, [](CDrawObj& o) { o.m_sides = 8; }},
      {"htext", DRAWKIND_HTEXT, {20, 30, 20, 30}, [](CDrawObj& o) {
         o.m_text = "Ab 板书";
         o.SetLogFont(TextFont());
       }},
      {"vtext", DRAWKIND_VTEXT, {60, 10, 60, 10}, [](CDrawObj& o) {
         o.m_text = "竖排\nAB";
         o.SetLogFont(TextFont());
       }},
      {"eraser", DRAWKIND_ERASER, {}, [](CDrawObj& o) {
         o.SetWidth(4);
         AddPoints(o, {{30, 40}, {100, 110}, {170, 40}});
       }, 0xFF404040},
      {"picture", DRAWKIND_PICTURE, {40, 30, 160, 120}, [&picture](CDrawObj& o) {
         o.m_image = std::make_unique<ZBImage>();
         ASSERT_TRUE(o.m_image->LoadFromFile(picture));
       }},
  };
  const bool update = std::getenv("VELMAR_UPDATE_REFERENCES") != nullptr;
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCanvas canvas(200, 150);
    CDrawObj object(c.kind, 0, c.bounds, &canvas);
    object.SetWidth(3);
    object.m_smooth = 1;
    if (c.setup) c.setup(object);
    auto drawn = Render(object, 200, 150, c.paper, c.tracker);
    EXPECT_GT(InkCount(*drawn), 50) << "the kind drew nothing";
    const std::filesystem::path out = testing_support::TestOutputDir("board") / ("drawobj-" + std::string(c.name) + ".png");
    ASSERT_EQ(drawn->Save(out.string().c_str(), Gdiplus::ImageFormat::Png), Gdiplus::Ok);
    const std::filesystem::path reference = ReferenceDir() / ("drawobj-" + std::string(c.name) + ".png");
    if (update) std::filesystem::copy_file(out, reference, std::filesystem::copy_options::overwrite_existing);
    Bitmap wanted(reference.string().c_str());
    ASSERT_EQ(wanted.GetLastStatus(), Gdiplus::Ok) << reference.filename();
    EXPECT_LE(DifferingShare(*drawn, wanted), 0.01) << "compare " << out << " with " << reference.filename();
  }
}

TEST_F(DrawObjRenderTest, AnArrowCarriesItsHeadAtTheEndTheDragReached) {
  struct Case {
    const char* name;
    RECT bounds;  // (left, top) is where the drag went
    int headX;
    int tailX;
  };
  const Case cases[] = {{"left to right", {170, 60, 30, 60}, 160, 40}, {"right to left", {30, 60, 170, 60}, 40, 160}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCanvas canvas(200, 120);
    CDrawObj arrow(DRAWKIND_ARROW, 0, c.bounds, &canvas);
    arrow.SetWidth(4);
    auto drawn = Render(arrow, 200, 120);
    // The head is four pen widths wide; the shaft one.
    EXPECT_GE(InkHeight(*drawn, c.headX), 10);
    EXPECT_LE(InkHeight(*drawn, c.tailX), 5);
    const RECT ink = InkBox(*drawn);
    EXPECT_LE(ink.right, 172) << "the head stops at the line's end";
    EXPECT_GE(ink.left, 28);
  }
}

TEST_F(DrawObjRenderTest, TableColumnsTakeTheRemainderInTheLastCell) {
  struct Case {
    const char* name;
    RECT bounds;
    int cols;
    std::vector<LONG> columns;
  };
  const Case cases[] = {{"10 px, 4 columns", {0, 0, 10, 10}, 4, {0, 2, 4, 6, 10}},
                        {"3 px, 4 columns", {0, 0, 3, 10}, 4, {}},
                        {"no columns", {0, 0, 30, 10}, 0, {}},
                        {"shifted", {100, 0, 110, 10}, 4, {100, 102, 104, 106, 110}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(drawobj::TableLines(c.bounds, c.cols, 0).columns, c.columns);
  }
  // Rows follow the same rule.
  EXPECT_EQ(drawobj::TableLines(RECT{0, 0, 10, 10}, 0, 4).rows, (std::vector<LONG>{0, 2, 4, 6, 10}));
}

TEST_F(DrawObjRenderTest, StarPointsLieOnTheEllipseOfTheBounds) {
  const std::vector<Gdiplus::PointF> star = drawobj::StarPoints(RECT{0, 0, 200, 100}, false);
  ASSERT_EQ(star.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const double u = (star[i].X - 100) / 100.0;
    const double v = (star[i].Y - 50) / 50.0;
    if (i % 2 == 0) EXPECT_NEAR(u * u + v * v, 1.0, 1e-3);
    else EXPECT_LT(u * u + v * v, 0.3) << "an inner corner";
  }
  EXPECT_NEAR(star[8].X, 100, 1e-3);
  EXPECT_NEAR(star[8].Y, 0, 1e-3) << "the top point";
  // Around the origin when turned.
  const std::vector<Gdiplus::PointF> turned = drawobj::StarPoints(RECT{0, 0, 200, 100}, true);
  EXPECT_NEAR(turned[8].X, 0, 1e-3);
  EXPECT_NEAR(turned[8].Y, -50, 1e-3);
}

TEST_F(DrawObjRenderTest, RegularPolygonsStartWhereTheirSideCountSays) {
  struct Case {
    int sides;
    double firstDegrees;
  };
  const Case cases[] = {{3, -90}, {4, -45}, {5, -18}, {6, -60}, {7, 0}, {8, 0}, {12, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sides);
    const std::vector<Gdiplus::PointF> v = drawobj::RegularPolygonPoints(c.sides, RECT{0, 0, 200, 200}, false);
    ASSERT_EQ(v.size(), static_cast<std::size_t>(c.sides + 1));
    EXPECT_EQ(v.front().X, v.back().X);
    EXPECT_EQ(v.front().Y, v.back().Y);
    for (int k = 0; k < c.sides; ++k) {
      const double want = c.firstDegrees + 360.0 * k / c.sides;
      const double got = std::atan2(v[k].Y - 100, v[k].X - 100) * 180 / std::numbers::pi;
      EXPECT_NEAR(std::remainder(got - want, 360.0), 0.0, 1e-3) << "vertex " << k;
      EXPECT_NEAR(std::hypot(v[k].X - 100, v[k].Y - 100), 100, 1e-3);
    }
  }
}

TEST_F(DrawObjRenderTest, APolygonOfFewerThanThreeSidesDrawsNothing) {
  for (int sides : {-1, 0, 1, 2}) {
    SCOPED_TRACE(sides);
    FakeCanvas canvas(200, 150);
    CDrawObj polygon(DRAWKIND_POLYGON, 0, RECT{20, 20, 180, 130}, &canvas);
    polygon.m_sides = sides;
    EXPECT_EQ(InkCount(*Render(polygon, 200, 150)), 0);
  }
}

// Crests of a wave drawn along y = 100: runs of columns whose topmost ink is near the highest.
int Crests(const Bitmap& b) {
  std::vector<int> tops;
  for (int x = 0; x < static_cast<int>(b.GetWidth()); ++x) {
    int top = -1;
    for (int y = 0; y < static_cast<int>(b.GetHeight()) && top < 0; ++y) top = IsInk(b, x, y) ? y : -1;
    tops.push_back(top);
  }
  int highest = 100000;
  for (int t : tops) if (t >= 0) highest = std::min(highest, t);
  int crests = 0;
  bool inCrest = false;
  for (int t : tops) {
    const bool near = t >= 0 && t <= highest + 1;
    crests += near && !inCrest ? 1 : 0;
    inCrest = near;
  }
  return crests;
}

TEST_F(DrawObjRenderTest, AWaveSwingsByItsPenWidthAtAFrequencyOfThatWidth) {
  struct Case {
    int width;
    double frequency;
  };
  const Case table[] = {{1, 1.0}, {2, 0.7}, {5, 0.3}, {6, 0.15}, {10, 0.1}, {20, 0.05}, {3, 0.3}};
  for (const Case& c : table) EXPECT_EQ(drawobj::WaveFrequency(c.width), c.frequency) << c.width;

  struct Drawn {
    int width;
    int length;
    int crests;  // whole periods of 2 pi / f over the length
  };
  const Drawn drawn[] = {{5, 630, 30}, {20, 630, 5}};  // periods of about 21 and 126 px
  for (const Drawn& c : drawn) {
    SCOPED_TRACE(c.width);
    FakeCanvas canvas(700, 200);
    CDrawObj wave(DRAWKIND_WAVE, 0, RECT{0, 100, c.length, 100}, &canvas);
    wave.SetWidth(c.width);
    auto bitmap = Render(wave, 700, 200);
    const RECT ink = InkBox(*bitmap);
    // The pen's centre swings by the width each way; the stroke adds half a width.
    EXPECT_NEAR(ink.bottom - ink.top, 3 * c.width, 3);
    EXPECT_NEAR(Crests(*bitmap), c.crests, 1);
  }
}

TEST_F(DrawObjRenderTest, TextBoundsFitTheTextFromTheNextDrawingOn) {
  FakeCanvas canvas(400, 300);
  CDrawObj text(DRAWKIND_HTEXT, 0, RECT{30, 40, 30, 40}, &canvas);
  text.SetLogFont(TextFont());
  text.m_text = "Ab";
  auto first = Render(text, 400, 300);
  const RECT shortBounds = text.GetRect(TRUE);
  EXPECT_EQ(shortBounds.left, 30);
  EXPECT_EQ(shortBounds.top, 40);
  EXPECT_GT(shortBounds.bottom - shortBounds.top, 28);
  const RECT shortInk = InkBox(*first);
  EXPECT_GE(shortInk.left, shortBounds.left - 2);
  EXPECT_LE(shortInk.right, shortBounds.right + 2);

  text.m_text = "Abcdefgh";
  Render(text, 400, 300);
  const RECT longBounds = text.GetRect(TRUE);
  EXPECT_GT(longBounds.right - longBounds.left, 3 * (shortBounds.right - shortBounds.left));
  EXPECT_EQ(longBounds.bottom - longBounds.top, shortBounds.bottom - shortBounds.top);

  // Vertical text stands in columns: one per line, as tall as its longest line.
  CDrawObj upright(DRAWKIND_VTEXT, 0, RECT{200, 20, 200, 20}, &canvas);
  upright.SetLogFont(TextFont());
  upright.m_text = "竖排文字";
  Render(upright, 400, 300);
  const RECT one = upright.GetRect(TRUE);
  EXPECT_GT(one.bottom - one.top, 3 * (one.right - one.left));
  upright.m_text = "竖排文字\n二列";
  Render(upright, 400, 300);
  const RECT two = upright.GetRect(TRUE);
  EXPECT_NEAR(two.right - two.left, 2 * (one.right - one.left), 1);
  EXPECT_EQ(two.bottom - two.top, one.bottom - one.top);

  CDrawObj empty(DRAWKIND_HTEXT, 0, RECT{30, 40, 30, 40}, &canvas);
  EXPECT_EQ(InkCount(*Render(empty, 400, 300)), 0);
}

// A pen stroke keeps its filled outline as a picture from its second drawing on.
TEST_F(DrawObjRenderTest, AKeptStrokeDrawsAsItsFilledOutlineAndFollowsEveryChange) {
  constexpr Gdiplus::ARGB kBluePaper = 0xFF336699;
  const auto wiggle = [](CDrawObj& o) {
    AddPoints(o, {{40, 150}, {80, 60}, {120, 170}, {170, 50}, {230, 160}, {300, 70}});
    o.SetWidth(9);
    o.SetColor(RGB(250, 160, 0));
  };
  FakeCanvas canvas(400, 300);
  CDrawObj kept(DRAWKIND_PEN, 0, RECT{}, &canvas);
  wiggle(kept);
  kept.SetAlpha(170);  // blended, so that the picture's blending is seen too
  for (Gdiplus::ARGB paper : {kPaper, kBluePaper}) {
    const auto filled = Render(kept, 400, 300, paper);
    const auto pictured = Render(kept, 400, 300, paper);
    EXPECT_GT(InkCount(*filled), 1500);
    EXPECT_EQ(DifferingShare(*filled, *pictured), 0.0);
    EXPECT_EQ(DifferingShare(*pictured, *Render(kept, 400, 300, paper)), 0.0);
  }

  // Through a clip, as a repaint of part of the canvas draws it.
  {
    const auto whole = Render(kept, 400, 300);
    Bitmap part(400, 300, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(&part);
    g.Clear(Color(kPaper));
    g.SetClip(Gdiplus::Rect(100, 80, 90, 60));
    kept.Draw(&g);
    for (int y = 0; y < 300; y += 3) {
      for (int x = 0; x < 400; x += 3) {
        const bool inside = x >= 100 && x < 190 && y >= 80 && y < 140;
        Color got, want;
        part.GetPixel(x, y, &got);
        whole->GetPixel(x, y, &want);
        ASSERT_EQ(got.GetValue(), inside ? want.GetValue() : kPaper) << x << "," << y;
      }
    }
  }

  struct Change {
    const char* name;
    std::function<void(CDrawObj&)> apply;
  };
  const Change changes[] = {
      {"colour", [](CDrawObj& o) { o.SetColor(RGB(30, 60, 230)); }},
      {"alpha", [](CDrawObj& o) { o.SetAlpha(255); }},
      {"width", [](CDrawObj& o) { o.SetWidth(4); }},
      {"moved", [](CDrawObj& o) {
         const RECT r = o.GetRect(TRUE);
         o.MoveTo(RECT{r.left + 37, r.top + 21, r.right + 37, r.bottom + 21});
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    change.apply(kept);
    Render(kept, 400, 300);
    const auto again = Render(kept, 400, 300);
    CDrawObj fresh(DRAWKIND_PEN, 0, RECT{}, &canvas);
    for (const Gdiplus::PointF& p : kept.GetPoints()) fresh.AddPoint(POINT{static_cast<LONG>(std::lround(p.X)), static_cast<LONG>(std::lround(p.Y))});
    fresh.SetWidth(static_cast<int>(kept.m_width));
    fresh.SetColor(kept.m_color);
    fresh.SetAlpha(kept.m_alpha);
    EXPECT_EQ(DifferingShare(*again, *Render(fresh, 400, 300)), 0.0);
  }
}

TEST_F(DrawObjRenderTest, ATextDrawnAgainAfterAChangeLooksLikeANewTextWithIt) {
  // One object drawn after each change against a new object made with the same values: what
  // a text keeps between drawings must follow all of them.
  struct Change {
    const char* name;
    std::function<void(CDrawObj&)> apply;
    POINT at{-1, -1};  // where its bounds must then start, when that is the change
  };
  const Change changes[] = {
      {"text", [](CDrawObj& o) { o.m_text = "Xyz"; }},
      {"size", [](CDrawObj& o) {
         LOGFONTW font = TextFont();
         font.lfHeight = -40;
         o.SetLogFont(font);
       }},
      {"italic", [](CDrawObj& o) {
         LOGFONTW font = TextFont();
         font.lfHeight = -40;
         font.lfItalic = TRUE;
         o.SetLogFont(font);
       }},
      {"moved", [](CDrawObj& o) { o.SetRect(RECT{90, 120, 90, 120}); }, POINT{90, 120}},
      {"turned", [](CDrawObj& o) { o.m_angle = 30; }},
      {"colour", [](CDrawObj& o) { o.SetColor(RGB(0, 0, 255)); }},
      {"vertical", [](CDrawObj& o) { o.m_kind = DRAWKIND_VTEXT; }},
  };
  FakeCanvas canvas(400, 300);
  CDrawObj kept(DRAWKIND_HTEXT, 0, RECT{30, 40, 30, 40}, &canvas);
  kept.SetLogFont(TextFont());
  kept.m_text = "Ab";
  Render(kept, 400, 300);
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    change.apply(kept);
    // Bounds follow the text from the next drawing on; a turned text turns about them.
    Render(kept, 400, 300);
    auto again = Render(kept, 400, 300);
    const RECT at = kept.GetRect(FALSE);
    if (change.at.x >= 0) {
      EXPECT_EQ(at.left, change.at.x);
      EXPECT_EQ(at.top, change.at.y);
    }
    CDrawObj fresh(kept.m_kind, 0, RECT{at.left, at.top, at.left, at.top}, &canvas);
    fresh.SetLogFont(kept.m_logFont);
    fresh.m_text = kept.m_text;
    fresh.m_angle = kept.m_angle;
    fresh.SetColor(kept.m_color);
    Render(fresh, 400, 300);
    EXPECT_EQ(DifferingShare(*again, *Render(fresh, 400, 300)), 0.0);
    EXPECT_GT(InkCount(*again), 50);
  }
}

TEST_F(DrawObjRenderTest, TurnedSolidsTurnAboutTheCentreOfTheirBounds) {
  for (int kind : {int(DRAWKIND_CYLINDER), int(DRAWKIND_CONE), int(DRAWKIND_RECT), int(DRAWKIND_STAR)}) {
    SCOPED_TRACE(kind);
    FakeCanvas canvas(300, 300);
    CDrawObj solid(kind, 0, RECT{110, 80, 190, 220}, &canvas);  // centre (150, 150)
    solid.SetWidth(3);
    const RECT upright = InkBox(*Render(solid, 300, 300));
    solid.m_angle = 360;
    const RECT fullTurn = InkBox(*Render(solid, 300, 300));
    EXPECT_TRUE(drawobj_test::Same(fullTurn, upright))
        << drawobj_test::Show(fullTurn) << " against " << drawobj_test::Show(upright);
    solid.m_angle = 90;
    const RECT turned = InkBox(*Render(solid, 300, 300));
    EXPECT_NEAR(turned.right - turned.left, upright.bottom - upright.top, 3);
    EXPECT_NEAR(turned.bottom - turned.top, upright.right - upright.left, 3);
    // Turning by 90 degrees about (150, 150) maps the upright box's bottom onto the left.
    EXPECT_NEAR(turned.left, 300 - upright.bottom, 3);
    EXPECT_NEAR(turned.top, upright.left, 3);
  }
}

}  // namespace
