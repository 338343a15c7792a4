// GDI+ figures the annotation pens need: cardinal splines, arrow-head caps, arcs swept
// backwards, text outlines and vertical text; and the GDI line walk, device resolution
// and MulDiv.
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdiplus/Gdiplus.h"
#include "tests/platform/ui/UiTest.h"

namespace uitest {
namespace {

using namespace Gdiplus;

class GraphicsFiguresTest : public UiTest {
 protected:
  void SetUp() override {
    bitmap = std::make_unique<Bitmap>(200, 200, PixelFormat32bppARGB);
    g = std::make_unique<Graphics>(bitmap.get());
    g->Clear(Color(0xFFFFFFFF));
  }
  bool Ink(int x, int y) const {
    Color c;
    bitmap->GetPixel(x, y, &c);
    return c.GetR() + c.GetG() + c.GetB() < 3 * 200;
  }
  // Rows of ink in a column, and columns of ink in a row.
  int ColumnInk(int x) const {
    int n = 0;
    for (int y = 0; y < 200; ++y) n += Ink(x, y) ? 1 : 0;
    return n;
  }
  CRect InkBox() const {
    CRect box(1000, 1000, -1, -1);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 200; ++x) {
        if (!Ink(x, y)) continue;
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
    }
    return box;
  }
  void Save(const char* name) { bitmap->Save(Png(name).string().c_str(), ImageFormat::Png); }

  std::unique_ptr<Bitmap> bitmap;
  std::unique_ptr<Graphics> g;
};

TEST_F(GraphicsFiguresTest, ACardinalSplinePassesThroughEveryPoint) {
  const PointF points[] = {PointF(20, 100), PointF(100, 40), PointF(180, 100)};
  Pen pen(Color(255, 0, 0, 0), 3);
  ASSERT_EQ(g->DrawCurve(&pen, points, 3), Ok);
  Save("curve");
  EXPECT_TRUE(Ink(21, 100));
  EXPECT_TRUE(Ink(100, 40));
  EXPECT_TRUE(Ink(179, 100));
  // The apex is round: level there, and above the straight chords on the way up (at
  // x = 55 the spline passes y = 66.25, the chord y = 73.75).
  EXPECT_TRUE(Ink(92, 40));
  EXPECT_TRUE(Ink(55, 66));
  EXPECT_FALSE(Ink(55, 74));
  EXPECT_EQ(InkBox().top, 39);

  GraphicsPath straight;
  EXPECT_EQ(straight.AddCurve(points, 2, 0.0f), Ok);
  RectF bounds;
  straight.GetBounds(&bounds);
  EXPECT_NEAR(bounds.Width, 80, 0.01) << "two points make a straight span";
  EXPECT_NEAR(bounds.Height, 60, 0.01);
  GraphicsPath lonely;
  EXPECT_EQ(lonely.AddCurve(points, 1), InvalidParameter);
  EXPECT_EQ(g->DrawCurve(&pen, points, 1), InvalidParameter);
}

TEST_F(GraphicsFiguresTest, AnArrowCapIsAFilledHeadScaledByThePenWidth) {
  struct Case {
    const char* name;
    REAL width;
    bool capped;
    int wantHeadInk;  // rows of ink just behind the tip
  };
  const Case cases[] = {{"flat cap", 4, false, 4}, {"arrow, width 4", 4, true, 16}, {"arrow, width 2", 2, true, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g->Clear(Color(0xFFFFFFFF));
    Pen pen(Color(255, 0, 0, 0), c.width);
    pen.SetStartCap(LineCapRound);
    const AdjustableArrowCap head(4, 4, TRUE);
    if (c.capped) pen.SetCustomEndCap(&head);
    ASSERT_EQ(g->DrawLine(&pen, 20.0f, 100.0f, 170.0f, 100.0f), Ok);
    // Where the head is widest: its base, 4 widths back from the tip.
    const int base = 170 - static_cast<int>(4 * c.width) + 1;
    EXPECT_NEAR(ColumnInk(base), c.wantHeadInk, 2);
    EXPECT_LE(InkBox().right, 171) << "nothing passes the tip";
    EXPECT_NEAR(ColumnInk(60), c.width, 1) << "the shaft keeps the pen width";
    if (c.capped) Save("arrow-cap");
  }
  Pen copy(Color(255, 0, 0, 0), 3);
  const AdjustableArrowCap head(4, 4);
  copy.SetCustomEndCap(&head);
  std::unique_ptr<Pen> clone(copy.Clone());
  ASSERT_NE(clone->GetCustomEndCap(), nullptr);
  EXPECT_EQ(clone->GetEndCap(), LineCapCustom);
  clone->SetEndCap(LineCapFlat);
  EXPECT_EQ(clone->GetCustomEndCap(), nullptr);
}

TEST_F(GraphicsFiguresTest, ArcsSweepClockwiseForwardAndBackwardsWhenNegative) {
  struct Case {
    const char* name;
    REAL sweep;
    CPoint inked;
    CPoint blank;
  };
  // The circle of radius 50 about (100, 100); 45 degrees below and above the 3 o'clock point.
  const Case cases[] = {{"forward", 90, {135, 135}, {135, 64}}, {"backward", -90, {135, 64}, {135, 135}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g->Clear(Color(0xFFFFFFFF));
    Pen pen(Color(255, 0, 0, 0), 4);
    ASSERT_EQ(g->DrawArc(&pen, RectF(50, 50, 100, 100), 0, c.sweep), Ok);
    EXPECT_TRUE(Ink(c.inked.x, c.inked.y));
    EXPECT_FALSE(Ink(c.blank.x, c.blank.y));
    EXPECT_FALSE(Ink(64, 100)) << "nothing on the far side";
  }
}

TEST_F(GraphicsFiguresTest, VerticalTextRunsDownInColumnsFromRightToLeft) {
  LOGFONT logFont;
  logFont.lfHeight = -24;
  std::strcpy(logFont.lfFaceName, "Noto Sans CJK SC");
  const Font font(nullptr, &logFont);
  const StringFormat vertical(StringFormatFlagsDirectionVertical);
  RectF across, down, two;
  ASSERT_EQ(g->MeasureString("竖排文字", &font, PointF(10, 10), nullptr, &across), Ok);
  ASSERT_EQ(g->MeasureString("竖排文字", &font, PointF(10, 10), &vertical, &down), Ok);
  ASSERT_EQ(g->MeasureString("竖排文字\n二列", &font, PointF(10, 10), &vertical, &two), Ok);
  EXPECT_GT(down.Height, 3 * down.Width);
  EXPECT_NEAR(down.Height, 4 * two.Height / 4, 1);
  EXPECT_NEAR(two.Width, 2 * down.Width, 1);
  EXPECT_GT(across.Width, 2 * across.Height);

  // The first line is the right-hand column: four characters against the second's two.
  const SolidBrush brush(Color(255, 0, 0, 0));
  ASSERT_EQ(g->DrawString("竖排文字\n二列", &font, PointF(10, 10), &vertical, &brush), Ok);
  Save("vertical-text");
  auto inkRows = [&](int left, int right) {
    int bottom = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = left; x < right; ++x) bottom = Ink(x, y) ? y : bottom;
    }
    return bottom;
  };
  const int column = static_cast<int>(down.Width);
  const int right = inkRows(10 + column, 10 + 2 * column);
  const int left = inkRows(10, 10 + column);
  EXPECT_GT(right, 10 + 3 * column);
  EXPECT_LT(left, 10 + 2 * column + 4);
}

// As CJK typesetting sets them: a run of Latin letters lies sideways, turned clockwise, and
// takes its own width down the column; CJK characters stand upright, one line height each.
TEST_F(GraphicsFiguresTest, VerticalTextTurnsLatinRunsSidewaysAndKeepsCjkUpright) {
  LOGFONT logFont;
  logFont.lfHeight = -24;
  std::strcpy(logFont.lfFaceName, "Noto Sans CJK SC");
  const Font font(nullptr, &logFont);
  const StringFormat vertical(StringFormatFlagsDirectionVertical);
  RectF across, cjk, mixed;
  ASSERT_EQ(g->MeasureString("Video", &font, PointF(10, 10), nullptr, &across), Ok);
  ASSERT_EQ(g->MeasureString("微课", &font, PointF(10, 10), &vertical, &cjk), Ok);
  ASSERT_EQ(g->MeasureString("微课Video", &font, PointF(10, 10), &vertical, &mixed), Ok);
  EXPECT_NEAR(mixed.Height, cjk.Height + across.Width, 2) << "the word takes its width, not a cell a letter";
  EXPECT_NEAR(mixed.Width, cjk.Width, 1);

  // "L" turned clockwise: its stem becomes the top bar, its foot the left bar; the lower
  // right is empty. Turned the other way the bar would lie at the bottom.
  const SolidBrush brush(Color(255, 0, 0, 0));
  g->Clear(Color(0xFFFFFFFF));
  ASSERT_EQ(g->DrawString("L", &font, PointF(40, 40), &vertical, &brush), Ok);
  Save("vertical-latin");
  const CRect l = InkBox();
  ASSERT_GT(l.Width(), 4);
  ASSERT_GT(l.Height(), 4);
  EXPECT_GT(l.Width(), l.Height()) << "the letter's height lies across the column";
  EXPECT_TRUE(Ink(l.right - 2, l.top + 1)) << "the stem along the top";
  EXPECT_TRUE(Ink(l.left + 1, l.bottom - 2)) << "the foot down the left";
  EXPECT_FALSE(Ink(l.right - 2, l.bottom - 2));

  // The CJK character still stands upright in the mixed column, above the sideways word.
  g->Clear(Color(0xFFFFFFFF));
  ASSERT_EQ(g->DrawString("一Video", &font, PointF(40, 10), &vertical, &brush), Ok);
  Save("vertical-mixed");
  int widestRow = 0;  // in the first cell, where 一 stands
  for (int y = 10; y < 10 + static_cast<int>(cjk.Height / 2); ++y) {
    int ink = 0;
    for (int x = 0; x < 200; ++x) ink += Ink(x, y) ? 1 : 0;
    widestRow = std::max(widestRow, ink);
  }
  EXPECT_GT(widestRow, static_cast<int>(cjk.Width / 2)) << "一 lies across the column, upright";
}

TEST_F(GraphicsFiguresTest, TextOutlinesFillWhereDrawnTextWouldBe) {
  LOGFONT logFont;
  logFont.lfHeight = -30;
  logFont.lfWeight = FW_BOLD;
  const Font font(nullptr, &logFont);
  FontFamily family;
  font.GetFamily(&family);
  const SolidBrush brush(Color(255, 0, 0, 0));
  for (const bool isVertical : {false, true}) {
    SCOPED_TRACE(isVertical ? "vertical" : "across");
    const StringFormat format(isVertical ? StringFormatFlagsDirectionVertical : 0);
    g->Clear(Color(0xFFFFFFFF));
    g->DrawString("Hi", &font, PointF(20, 20), &format, &brush);
    const CRect drawn = InkBox();
    g->Clear(Color(0xFFFFFFFF));
    GraphicsPath path;
    ASSERT_EQ(path.AddString("Hi", &family, font.GetStyle(), font.GetSize(), PointF(20, 20), &format), Ok);
    ASSERT_EQ(g->FillPath(&brush, &path), Ok);
    const CRect outlined = InkBox();
    EXPECT_NEAR(outlined.left, drawn.left, 2);
    EXPECT_NEAR(outlined.top, drawn.top, 2);
    EXPECT_NEAR(outlined.right, drawn.right, 2);
    EXPECT_NEAR(outlined.bottom, drawn.bottom, 2);
  }
  GraphicsPath path;
  EXPECT_EQ(path.AddString("x", &family, 0, 0, PointF(0, 0), nullptr), InvalidParameter);
}

void Visit(int x, int y, LPARAM data) { reinterpret_cast<std::vector<CPoint>*>(data)->push_back(CPoint(x, y)); }

TEST(LineDdaTest, VisitsEveryPixelUpToButNotIncludingTheEnd) {
  struct Case {
    const char* name;
    CRect line;
    std::vector<CPoint> want;
  };
  const Case cases[] = {
      {"rightwards", {2, 5, 6, 5}, {{2, 5}, {3, 5}, {4, 5}, {5, 5}}},
      {"leftwards", {6, 5, 2, 5}, {{6, 5}, {5, 5}, {4, 5}, {3, 5}}},
      {"down", {1, 1, 1, 4}, {{1, 1}, {1, 2}, {1, 3}}},
      {"diagonal", {0, 0, 3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
      {"shallow", {0, 0, 4, 2}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
      {"no length", {7, 7, 7, 7}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CPoint> seen;
    EXPECT_TRUE(LineDDA(c.line.left, c.line.top, c.line.right, c.line.bottom, Visit, reinterpret_cast<LPARAM>(&seen)));
    EXPECT_EQ(seen, c.want);
  }
  EXPECT_FALSE(LineDDA(0, 0, 5, 5, nullptr, 0));
}

TEST(DeviceCapsTest, ScreensHaveNinetySixDotsPerInchAndMulDivRounds) {
  EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSX), 96);
  struct Case {
    int number, numerator, denominator, want;
  };
  const Case cases[] = {{26, 96, 72, 35},  {12, 96, 72, 16},          {-5, 1, 2, -3},
                        {5, 1, 2, 3},      {5, -1, 2, -3},            {7, 1, 0, -1},
                        {0x40000000, 4, 1, -1}, {0x40000000, 4, 8, 0x20000000}};
  for (const Case& c : cases) {
    EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.want)
        << c.number << " * " << c.numerator << " / " << c.denominator;
  }
}

}  // namespace
}  // namespace uitest
