// GDI+ drawing: ARGB blending, anti-aliasing and the half-pixel rule, pens, gradients,
// transforms and paths, colour-keyed images, strings, and bitmaps loaded, locked and
// converted.
#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Font.h"
#include "platform/ui/gdiplus/Gdiplus.h"
#include "platform/ui/gdiplus/GdiplusRegion.h"
#include "platform/ui/impl/GdiplusData.h"
#include "tests/platform/ui/UiTest.h"

namespace uitest {
namespace {

using namespace Gdiplus;
using platform::ui::testing::BitmapAlpha;
using platform::ui::testing::BitmapPixel;
using platform::ui::testing::SaveBitmap;

constexpr COLORREF kWhite = RGB(255, 255, 255);

// A memory DC over a white bitmap, with a Graphics on it.
class Surface {
 public:
  Surface(int width, int height) : m_width(width), m_height(height) {
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, width, height);
    old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, width, height, kWhite);
  }
  ~Surface() { dc.SelectObject(old); }
  COLORREF At(int x, int y) const { return BitmapPixel(bitmap, x, y); }
  int Colours(int row) const {
    std::set<COLORREF> seen;
    for (int x = 0; x < m_width; ++x) seen.insert(At(x, row));
    return static_cast<int>(seen.size());
  }
  CRect Ink() const { return InkBox(bitmap, m_width, m_height); }

  CDC dc;
  CBitmap bitmap;

 private:
  int m_width;
  int m_height;
  CBitmap* old = nullptr;
};

class GraphicsTest : public UiTest {};

TEST_F(GraphicsTest, ArgbColoursBlendAndSourceCopyWritesAlpha) {
  Surface s(10, 10);
  Graphics g(s.dc);
  SolidBrush half(Color(128, 255, 0, 0));
  ASSERT_EQ(g.FillRectangle(&half, 0, 0, 5, 10), Ok);
  EXPECT_NEAR(GetGValue(s.At(2, 2)), 127, 2);
  EXPECT_EQ(GetRValue(s.At(2, 2)), 255);
  EXPECT_EQ(s.At(5, 2), kWhite) << "the right edge is excluded";

  Bitmap image(4, 4);
  Graphics onImage(&image);
  onImage.SetCompositingMode(CompositingModeSourceCopy);
  onImage.FillRectangle(&half, 0, 0, 4, 4);
  Color pixel;
  image.GetPixel(1, 1, &pixel);
  EXPECT_EQ(pixel.GetA(), 128);
  EXPECT_EQ(pixel.GetR(), 255);
}

TEST_F(GraphicsTest, AntiAliasingAndTheHalfPixelRule) {
  Surface s(40, 20);
  Graphics g(s.dc);
  SolidBrush black(Color(255, 0, 0, 0));
  g.FillEllipse(&black, 2.0f, 2.0f, 15.0f, 15.0f);
  EXPECT_EQ(s.Colours(9), 2) << "aliased by default";
  g.SetSmoothingMode(SmoothingModeAntiAlias);
  g.FillEllipse(&black, 22.0f, 2.0f, 15.0f, 15.0f);
  EXPECT_GT(s.Colours(5), 2);

  // Anti-aliased one-pixel lines at whole coordinates are crisp (pixel centres lie there),
  // unless the half-pixel offset is asked for.
  Surface lines(20, 20);
  Graphics gl(lines.dc);
  gl.SetSmoothingMode(SmoothingModeAntiAlias);
  Pen pen(Color(255, 0, 0, 0), 1.0f);
  gl.DrawLine(&pen, 0.0f, 5.0f, 20.0f, 5.0f);
  EXPECT_EQ(lines.At(10, 5), RGB(0, 0, 0));
  EXPECT_EQ(lines.At(10, 4), kWhite);
  gl.SetPixelOffsetMode(PixelOffsetModeHalf);
  gl.DrawLine(&pen, 0.0f, 12.0f, 20.0f, 12.0f);
  EXPECT_NE(lines.At(10, 11), kWhite);
  EXPECT_NE(lines.At(10, 12), kWhite);
  EXPECT_NE(lines.At(10, 12), RGB(0, 0, 0)) << "spread over two rows";
}

TEST_F(GraphicsTest, PensHaveDashesCapsAndWidths) {
  Surface s(60, 30);
  Graphics g(s.dc);
  Pen dashed(Color(255, 0, 0, 0), 2.0f);
  dashed.SetDashStyle(DashStyleDash);
  g.DrawLine(&dashed, 0.0f, 5.0f, 60.0f, 5.0f);
  int gaps = 0;
  for (int x = 1; x < 59; ++x) gaps += s.At(x, 5) == kWhite && s.At(x - 1, 5) != kWhite;
  EXPECT_GE(gaps, 5) << "dash 6 px, gap 2 px at width 2";

  Pen flat(Color(255, 0, 0, 0), 6.0f);
  g.DrawLine(&flat, 10.0f, 20.0f, 20.0f, 20.0f);
  EXPECT_EQ(s.At(8, 20), kWhite);
  Pen square(Color(255, 0, 0, 0), 6.0f);
  square.SetLineCap(LineCapSquare, LineCapSquare, DashCapFlat);
  g.DrawLine(&square, 40.0f, 20.0f, 50.0f, 20.0f);
  EXPECT_NE(s.At(38, 20), kWhite) << "square caps reach half the width beyond the ends";
}

TEST_F(GraphicsTest, LinearGradientsRunBetweenTheirPointsAndRepeat) {
  Surface s(200, 10);
  Graphics g(s.dc);
  LinearGradientBrush gradient(PointF(0, 0), PointF(100, 0), Color(255, 255, 0, 0), Color(255, 0, 0, 255));
  g.FillRectangle(&gradient, 0, 0, 200, 10);
  EXPECT_GT(GetRValue(s.At(2, 5)), 240);
  EXPECT_GT(GetBValue(s.At(97, 5)), 240);
  EXPECT_NEAR(GetRValue(s.At(50, 5)), 127, 8);
  EXPECT_GT(GetRValue(s.At(102, 5)), 240) << "tiled again after its end";
  gradient.SetWrapMode(WrapModeClamp);
  g.FillRectangle(&gradient, 0, 0, 200, 10);
  EXPECT_GT(GetBValue(s.At(150, 5)), 240) << "clamped to the last colour";
}

struct OrderCase {
  const char* name;
  MatrixOrder order;
  PointF expected;  // (1, 1) translated by (10, 0) and scaled by 2
};

TEST_F(GraphicsTest, MatricesComposeInTheirOrder) {
  const OrderCase cases[] = {
      {"translate, then prepended scale: scale first", MatrixOrderPrepend, PointF(12, 2)},
      {"translate, then appended scale: translate first", MatrixOrderAppend, PointF(22, 2)},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    Matrix m;
    m.Translate(10, 0);
    m.Scale(2, 2, c.order);
    PointF p(1, 1);
    m.TransformPoints(&p);
    EXPECT_FLOAT_EQ(p.X, c.expected.X);
    EXPECT_FLOAT_EQ(p.Y, c.expected.Y);
    ASSERT_EQ(m.Invert(), Ok);
    m.TransformPoints(&p);
    EXPECT_NEAR(p.X, 1.0f, 1e-4);
    EXPECT_NEAR(p.Y, 1.0f, 1e-4);
  }
  Matrix rotate;
  rotate.Rotate(90);
  PointF right(1, 0);
  rotate.TransformPoints(&right);
  EXPECT_NEAR(right.X, 0.0f, 1e-5);
  EXPECT_NEAR(right.Y, 1.0f, 1e-5) << "clockwise on the screen";
  Matrix singular(0, 0, 0, 0, 0, 0);
  EXPECT_EQ(singular.Invert(), InvalidParameter);
}

TEST_F(GraphicsTest, PathsDrawThroughTheWorldTransformAndClip) {
  Surface s(60, 60);
  Graphics g(s.dc);
  GraphicsPath path;
  path.AddRectangle(RectF(0, 0, 10, 10));
  g.TranslateTransform(20, 30);
  SolidBrush red(Color(255, 255, 0, 0));
  g.FillPath(&red, &path);
  EXPECT_EQ(s.At(25, 35), RGB(255, 0, 0));
  EXPECT_EQ(s.At(15, 35), kWhite);
  g.ResetTransform();
  g.SetClip(RectF(0, 0, 30, 60));
  g.FillRectangle(&red, 0, 0, 60, 10);
  EXPECT_EQ(s.At(29, 5), RGB(255, 0, 0));
  EXPECT_EQ(s.At(30, 5), kWhite);
  RectF clip;
  g.GetClipBounds(&clip);
  EXPECT_FLOAT_EQ(clip.Width, 30.0f);

  GraphicsPath triangle;
  const PointF corners[] = {PointF(0, 0), PointF(10, 0), PointF(0, 10)};
  triangle.AddLines(corners, 3);
  triangle.CloseFigure();
  EXPECT_TRUE(triangle.IsVisible(2, 2));
  EXPECT_FALSE(triangle.IsVisible(8, 8));
}

// A canvas keeps a pen stroke's outline and fills it at every paint instead of stroking the
// curve anew: the two must look alike.
TEST_F(GraphicsTest, AWidenedPathFilledShowsWhatDrawingThePathShows) {
  struct Case {
    const char* name;
    REAL width;
    BYTE alpha;
    bool smooth;
  };
  const Case kCases[] = {{"thin", 2, 255, false}, {"wide smooth", 12, 255, true}, {"translucent over itself", 30, 128, true}};
  // A curve that crosses itself and turns sharply, where caps, joins and overlaps show.
  std::vector<PointF> points;
  for (int i = 0; i <= 40; ++i) {
    const double t = i / 40.0 * 6.5;
    points.emplace_back(static_cast<REAL>(100 + 70 * std::sin(t)), static_cast<REAL>(100 + 60 * std::sin(2 * t) + 3 * t));
  }
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Surface drawn(220, 240);
    Surface filled(220, 240);
    Pen pen(Color(c.alpha, 200, 30, 60), c.width);
    pen.SetLineCap(LineCapRound, LineCapRound, DashCapFlat);
    pen.SetLineJoin(LineJoinRound);
    GraphicsPath path;
    path.AddCurve(points.data(), static_cast<INT>(points.size()));
    {
      Graphics g(drawn.dc);
      if (c.smooth) g.SetSmoothingMode(SmoothingModeHighQuality);
      g.DrawPath(&pen, &path);
    }
    ASSERT_EQ(path.Widen(&pen), Ok);
    {
      Graphics g(filled.dc);
      if (c.smooth) g.SetSmoothingMode(SmoothingModeHighQuality);
      SolidBrush brush(Color(c.alpha, 200, 30, 60));
      g.FillPath(&brush, &path);
    }
    int differing = 0;
    int inked = 0;
    int worst = 0;
    for (int y = 0; y < 240; ++y) {
      for (int x = 0; x < 220; ++x) {
        const COLORREF a = drawn.At(x, y);
        const COLORREF b = filled.At(x, y);
        if (a != kWhite) ++inked;
        const int d = std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                                std::abs(GetBValue(a) - GetBValue(b))});
        if (d > 0) ++differing;
        worst = std::max(worst, d);
      }
    }
    EXPECT_GT(inked, 1000);
    EXPECT_LE(differing, inked / 100) << "worst difference " << worst;
    EXPECT_LE(worst, 8);
  }
  Pen arrow(Color(255, 0, 0, 0), 3);
  AdjustableArrowCap head(4, 4, TRUE);
  arrow.SetCustomEndCap(&head);
  GraphicsPath line;
  line.AddLine(0.0f, 0.0f, 50.0f, 0.0f);
  EXPECT_EQ(line.Widen(&arrow), NotImplemented);
}

TEST_F(GraphicsTest, RegionsOfRectanglesByXorFillWhatAnOddNumberCovers) {
  // A frame with a hole, an island in the hole, and a rectangle over the frame's right edge.
  Region region(Rect(0, 0, 40, 40));
  region.Xor(Rect(10, 10, 20, 20));
  Region island(Rect(15, 15, 10, 10));
  island.Xor(Rect(35, 0, 10, 5));
  region.Xor(&island);
  region.Xor(RectF(0, 0, 0, 30));  // empty: changes nothing
  Surface s(50, 50);
  Graphics g(s.dc);
  SolidBrush red(Color(255, 255, 0, 0));
  ASSERT_EQ(FillRegion(g, &red, &region), Ok);
  struct Case {
    const char* name;
    int x, y;
    bool inside;
  };
  const Case kCases[] = {
      {"frame", 5, 5, true},          {"hole", 12, 12, false},       {"island", 20, 20, true},
      {"overlap is left out", 37, 2, false}, {"beyond the frame", 42, 2, true}, {"outside", 45, 45, false},
      {"right edge excluded", 40, 20, false}, {"left edge included", 0, 20, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(region.IsVisible(static_cast<REAL>(c.x), static_cast<REAL>(c.y)) != FALSE, c.inside);
    EXPECT_EQ(s.At(c.x, c.y), c.inside ? RGB(255, 0, 0) : kWhite);
  }
  // A region combined with itself is empty.
  Region twice(Rect(0, 0, 10, 10));
  twice.Xor(&twice);
  EXPECT_FALSE(twice.IsVisible(5, 5));
  EXPECT_EQ(FillRegion(g, nullptr, &twice), InvalidParameter);
}

TEST_F(GraphicsTest, DrawImageLeavesOutTheColourKeyRange) {
  Bitmap sprite(4, 4, PixelFormat32bppARGB);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) sprite.SetPixel(x, y, Color(255, 255, 0, 255));
  }
  sprite.SetPixel(0, 0, Color(255, 250, 0, 250));  // inside the range too
  sprite.SetPixel(1, 1, Color(255, 0, 128, 0));
  sprite.SetPixel(2, 2, Color(255, 0, 128, 0));
  Surface s(16, 16);
  Graphics g(s.dc);
  ImageAttributes keyed;
  keyed.SetColorKey(Color(255, 250, 0, 250), Color(255, 255, 0, 255), ColorAdjustTypeBitmap);
  g.DrawImage(&sprite, Rect(0, 0, 4, 4), 0, 0, 4, 4, UnitPixel, &keyed);
  EXPECT_EQ(s.At(0, 0), kWhite);
  EXPECT_EQ(s.At(3, 0), kWhite);
  EXPECT_EQ(s.At(1, 1), RGB(0, 128, 0));
  g.DrawImage(&sprite, Rect(8, 8, 4, 4), 0, 0, 4, 4, UnitPixel);
  EXPECT_EQ(s.At(8, 8), RGB(250, 0, 250)) << "without attributes every pixel is drawn";
  // An unscaled part at a point.
  g.DrawImage(&sprite, 12, 0, 1, 1, 2, 2, UnitPixel);
  EXPECT_EQ(s.At(12, 0), RGB(0, 128, 0));
  EXPECT_EQ(s.At(13, 1), RGB(0, 128, 0));
}

TEST_F(GraphicsTest, DrawImageSendsEveryPixelThroughTheColourMatrix) {
  Bitmap sprite(2, 1, PixelFormat32bppARGB);
  sprite.SetPixel(0, 0, Color(255, 200, 100, 0));
  sprite.SetPixel(1, 0, Color(255, 200, 100, 0));
  struct Case {
    const char* name;
    void (*fill)(ColorMatrix&);
    COLORREF shown;  // over white
  };
  const Case kCases[] = {
      {"alpha halved", [](ColorMatrix& m) { m.m[3][3] = 0.5f; }, RGB(228, 178, 128)},
      {"red and blue swapped", [](ColorMatrix& m) { m.m[0][0] = m.m[2][2] = 0; m.m[0][2] = m.m[2][0] = 1; },
       RGB(0, 100, 200)},
      {"held to 0..1", [](ColorMatrix& m) { m.m[4][0] = 0.5f; m.m[4][1] = -1.0f; }, RGB(255, 0, 0)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Surface s(4, 4);
    Graphics g(s.dc);
    ColorMatrix m{};
    for (int i = 0; i < 5; ++i) m.m[i][i] = 1.0f;
    c.fill(m);
    ImageAttributes attributes;
    ASSERT_EQ(attributes.SetColorMatrix(&m), Ok);
    g.DrawImage(&sprite, Rect(0, 0, 2, 1), 0, 0, 2, 1, UnitPixel, &attributes);
    const COLORREF got = s.At(0, 0);
    EXPECT_NEAR(GetRValue(got), GetRValue(c.shown), 2);
    EXPECT_NEAR(GetGValue(got), GetGValue(c.shown), 2);
    EXPECT_NEAR(GetBValue(got), GetBValue(c.shown), 2);
  }
  ImageAttributes none;
  EXPECT_EQ(none.SetColorMatrix(nullptr), InvalidParameter);
}

// A photo of smoothly changing colours, bright enough in places for a brightening matrix to
// clip them.
std::unique_ptr<Bitmap> SmoothPhoto(int width, int height) {
  auto photo = std::make_unique<Bitmap>(width, height, PixelFormat32bppARGB);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto level = [](double v) { return static_cast<BYTE>(std::clamp(v, 0.0, 255.0)); };
      photo->SetPixel(x, y, Color(255, level(128 + 120 * std::sin(x / 60.0)), level(128 + 120 * std::cos(y / 45.0)),
                                  level((x + 2 * y) * 0.2)));
    }
  }
  return photo;
}

TEST_F(GraphicsTest, AColourMatrixDrawShowsWhatAdjustingTheWholeSourceFirstShows) {
  const auto photo = SmoothPhoto(600, 400);
  ColorMatrix m{};
  for (int i = 0; i < 5; ++i) m.m[i][i] = 1.0f;
  m.m[0][0] = m.m[1][1] = m.m[2][2] = 1.3f;  // contrast, brightness and a little less blue
  m.m[4][0] = m.m[4][1] = 0.2f;
  m.m[2][2] = 0.9f;
  ImageAttributes attributes;
  ASSERT_EQ(attributes.SetColorMatrix(&m), Ok);
  // The part of the photo drawn, adjusted whole at its own size as a reference.
  const Rect part(40, 30, 500, 340);
  Bitmap adjusted(part.Width, part.Height, PixelFormat32bppARGB);
  {
    Graphics g(&adjusted);
    g.SetCompositingMode(CompositingModeSourceCopy);
    ASSERT_EQ(g.DrawImage(photo.get(), Rect(0, 0, part.Width, part.Height), part.X, part.Y, part.Width, part.Height,
                          UnitPixel, &attributes),
              Ok);
  }
  struct Case {
    const char* name;
    RectF dest;
    float angle;
    bool clipped;  // by the DC and by the graphics, beside the window origin
  } const kCases[] = {
      {"shrunk", RectF(10, 8, 150, 102), 0, false},
      {"shrunk into a clipped, moved DC", RectF(-20, -10, 200, 136), 0, true},
      {"enlarged past the surface", RectF(-300, -200, 1200, 816), 0, true},
      {"turned and shrunk", RectF(30, 20, 180, 122), 90, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Surface shown(220, 160);
    Surface expected(220, 160);
    for (Surface* s : {&shown, &expected}) {
      if (c.clipped) {
        s->dc.SetViewportOrg(15, 12);
        s->dc.IntersectClipRect(0, 0, 170, 120);
      }
      Graphics g(s->dc);
      if (c.clipped) g.SetClip(RectF(20, 10, 160, 200));
      g.TranslateTransform(110, 80);
      g.RotateTransform(c.angle);
      g.TranslateTransform(-110, -80);
      if (s == &shown) {
        ASSERT_EQ(g.DrawImage(photo.get(), c.dest, static_cast<REAL>(part.X), static_cast<REAL>(part.Y),
                              static_cast<REAL>(part.Width), static_cast<REAL>(part.Height), UnitPixel, &attributes),
                  Ok);
      } else {
        ASSERT_EQ(g.DrawImage(&adjusted, c.dest, 0, 0, static_cast<REAL>(part.Width),
                              static_cast<REAL>(part.Height), UnitPixel),
                  Ok);
      }
    }
    int differing = 0;
    for (int y = 0; y < 160; ++y) {
      for (int x = 0; x < 220; ++x) {
        const COLORREF a = shown.At(x, y);
        const COLORREF b = expected.At(x, y);
        if (std::abs(GetRValue(a) - GetRValue(b)) > 1 || std::abs(GetGValue(a) - GetGValue(b)) > 1 ||
            std::abs(GetBValue(a) - GetBValue(b)) > 1) {
          ++differing;
        }
      }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_NE(shown.At(100, 70), kWhite) << "the photo shows";
  }
}

TEST_F(GraphicsTest, DrawStringAlignsTrimsAndMeasures) {
  Surface s(200, 60);
  Graphics g(s.dc);
  Font font("Arial", 14, FontStyleRegular, UnitPixel);
  SolidBrush black(Color(255, 0, 0, 0));
  StringFormat centred;
  centred.SetAlignment(StringAlignmentCenter);
  centred.SetLineAlignment(StringAlignmentCenter);
  const RectF box(0, 0, 200, 60);
  RectF measured;
  ASSERT_EQ(g.MeasureString("Centred", &font, box, &centred, &measured), Ok);
  EXPECT_NEAR(measured.X + measured.Width / 2, 100, 1);
  EXPECT_NEAR(measured.Y + measured.Height / 2, 30, 1);
  g.DrawString("Centred", &font, box, &centred, &black);
  const CRect ink = s.Ink();
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 100, 3);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 30, 4);

  StringFormat trimmed(StringFormatFlagsNoWrap);
  trimmed.SetTrimming(StringTrimmingEllipsisCharacter);
  RectF narrow;
  INT lines = 0;
  g.MeasureString("A title much too long for its box", &font, RectF(0, 0, 60, 20), &trimmed, &narrow, nullptr, &lines);
  EXPECT_LE(narrow.Width, 60.0f);
  EXPECT_EQ(lines, 1);
  StringFormat wrapping;
  g.MeasureString("one two three four", &font, RectF(0, 0, 60, 200), &wrapping, &narrow, nullptr, &lines);
  EXPECT_GE(lines, 2);
  EXPECT_LE(narrow.Width, 60.0f);

  StringFormat shown;
  shown.SetHotkeyPrefix(HotkeyPrefixShow);
  RectF withPrefix, plain;
  g.MeasureString("&Open", &font, PointF(0, 0), &shown, &withPrefix);
  g.MeasureString("Open", &font, PointF(0, 0), &plain);
  EXPECT_FLOAT_EQ(withPrefix.Width, plain.Width) << "the prefix is not drawn";
}

TEST_F(GraphicsTest, AFontFromAGdiFontMeasuresLikeIt) {
  CFont gdiFont;
  gdiFont.CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "宋体");
  Surface s(10, 10);
  Font font(s.dc, static_cast<HFONT>(gdiFont));
  ASSERT_EQ(font.GetLastStatus(), Ok);
  EXPECT_EQ(font.GetStyle() & FontStyleBold, FontStyleBold);
  EXPECT_FLOAT_EQ(font.GetSize(), 12.0f);
  EXPECT_FLOAT_EQ(font.GetHeight(96.0f), 12.0f);
  Font points("Arial", 9, FontStyleRegular, UnitPoint);
  EXPECT_EQ(points.LogicalFont().lfHeight, -12) << "9 points at 96 dpi";
}

struct FileCase {
  const char* name;
  ImageFormat format;
  PixelFormat loaded;
  int tolerance;
};

TEST_F(GraphicsTest, BitmapsRoundTripThroughPngJpegAndBmp) {
  Bitmap picture(8, 8, PixelFormat32bppARGB);
  Graphics g(&picture);
  SolidBrush red(Color(255, 220, 20, 20));
  SolidBrush clear(Color(0, 0, 0, 0));
  g.FillRectangle(&red, 0, 0, 8, 8);
  picture.SetPixel(7, 7, Color(0, 0, 0, 0));
  const FileCase cases[] = {
      {"png", ImageFormat::Png, PixelFormat32bppARGB, 0},
      {"jpg", ImageFormat::Jpeg, PixelFormat24bppRGB, 24},
      {"bmp", ImageFormat::Bmp, PixelFormat24bppRGB, 0},
  };
  const auto folder = testing_support::MakeTempDir("images");
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = folder / (std::string("picture.") + c.name);
    ASSERT_EQ(picture.Save(path.c_str(), c.format), Ok);
    std::unique_ptr<Bitmap> fromFile(Bitmap::FromFile(path.c_str()));
    ASSERT_EQ(fromFile->GetLastStatus(), Ok);
    EXPECT_EQ(fromFile->GetWidth(), 8u);
    EXPECT_EQ(fromFile->GetPixelFormat(), c.loaded);
    Color pixel;
    fromFile->GetPixel(3, 3, &pixel);
    EXPECT_NEAR(pixel.GetR(), 220, c.tolerance);
    EXPECT_NEAR(pixel.GetG(), 20, c.tolerance);
    const std::string bytes = testing_support::ReadFileBytes(path);
    std::unique_ptr<Bitmap> fromMemory(Bitmap::FromMemory(bytes.data(), bytes.size()));
    ASSERT_EQ(fromMemory->GetLastStatus(), Ok);
    EXPECT_EQ(fromMemory->GetHeight(), 8u);
  }
  std::unique_ptr<Bitmap> missing(Bitmap::FromFile((folder / "none.png").c_str()));
  EXPECT_EQ(missing->GetLastStatus(), FileNotFound);
  EXPECT_EQ(missing->GetWidth(), 0u);
  const std::string garbage = "not a picture at all";
  std::unique_ptr<Bitmap> broken(Bitmap::FromMemory(garbage.data(), garbage.size()));
  EXPECT_EQ(broken->GetLastStatus(), UnknownImageFormat);
}

TEST_F(GraphicsTest, LockBitsReadsAndWritesPixelsInTheAskedFormat) {
  Bitmap bitmap(4, 2, PixelFormat32bppARGB);
  bitmap.SetPixel(1, 0, Color(200, 10, 20, 30));
  BitmapData data;
  Rect all(0, 0, 4, 2);
  ASSERT_EQ(bitmap.LockBits(&all, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppARGB, &data), Ok);
  EXPECT_EQ(bitmap.LockBits(&all, ImageLockModeRead, PixelFormat32bppARGB, &data), WrongState);
  auto* row = static_cast<std::uint32_t*>(data.Scan0);
  EXPECT_EQ(row[1], 0xC80A141Eu);
  row[2] = 0xFF00FF00u;
  ASSERT_EQ(bitmap.UnlockBits(&data), Ok);
  Color pixel;
  bitmap.GetPixel(2, 0, &pixel);
  EXPECT_EQ(pixel.GetValue(), 0xFF00FF00u);

  // A 24-bit view of a 32-bit image is a converted copy, written back on unlock.
  Rect second(0, 1, 2, 1);
  ASSERT_EQ(bitmap.LockBits(&second, ImageLockModeWrite, PixelFormat24bppRGB, &data), Ok);
  auto* bytes = static_cast<BYTE*>(data.Scan0);
  bytes[0] = 0x33;  // blue
  bytes[1] = 0x22;  // green
  bytes[2] = 0x11;  // red
  ASSERT_EQ(bitmap.UnlockBits(&data), Ok);
  bitmap.GetPixel(0, 1, &pixel);
  EXPECT_EQ(pixel.GetValue(), 0xFF112233u);
}

// A photo-sized bitmap lives in memory of its own (huge pages) rather than the heap: it starts
// as a small one does, a clone still shares it and outlives the original, and a photo decoded
// into such memory reads back as written.
TEST_F(GraphicsTest, APhotoSizedBitmapBehavesAsASmallOne) {
  constexpr int kSide = 2100;  // 17.6 MB at 32 bits a pixel
  struct Case {
    const char* name;
    PixelFormat format;
    std::uint32_t start;
  } const kCases[] = {
      {"ARGB", PixelFormat32bppARGB, 0x00000000u},
      {"RGB", PixelFormat32bppRGB, 0xFF000000u},
      {"24-bit", PixelFormat24bppRGB, 0xFF000000u},
      {"64-bit premultiplied", PixelFormat64bppPARGB, 0x00000000u},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto original = std::make_unique<Bitmap>(kSide, kSide, c.format);
    ASSERT_EQ(original->GetLastStatus(), Ok);
    Color pixel;
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{kSide - 1, kSide - 1}, std::pair{1234, 567}}) {
      original->GetPixel(x, y, &pixel);
      EXPECT_EQ(pixel.GetValue(), c.start) << x << "," << y;
    }
    original->SetPixel(kSide - 1, kSide - 1, Color(255, 10, 20, 30));
    std::unique_ptr<Bitmap> clone(original->Clone(0, 0, kSide, kSide, c.format));
    clone->SetPixel(0, 0, Color(255, 40, 50, 60));
    original->GetPixel(0, 0, &pixel);
    EXPECT_EQ(pixel.GetValue(), c.start) << "the original after its clone was written";
    original.reset();
    clone->GetPixel(kSide - 1, kSide - 1, &pixel);
    EXPECT_EQ(pixel.GetValue(), 0xFF0A141Eu) << "the clone after the original went";
  }

  Bitmap photo(kSide, kSide, PixelFormat32bppARGB);
  {
    Graphics g(&photo);
    SolidBrush blue(Color(255, 20, 40, 200));
    SolidBrush green(Color(255, 30, 180, 40));
    g.FillRectangle(&blue, 0, 0, kSide, kSide);
    g.FillRectangle(&green, 0, kSide / 2, kSide, kSide / 2);
  }
  const auto path = testing_support::MakeTempDir("large-images") / "photo.jpg";
  ASSERT_EQ(photo.Save(path.c_str(), ImageFormat::Jpeg), Ok);
  std::unique_ptr<Bitmap> fromFile(Bitmap::FromFile(path.c_str()));
  ASSERT_EQ(fromFile->GetLastStatus(), Ok);
  ASSERT_EQ(fromFile->GetWidth(), static_cast<UINT>(kSide));
  ASSERT_EQ(fromFile->GetHeight(), static_cast<UINT>(kSide));
  for (const auto& [x, y] : {std::pair{10, 10}, std::pair{kSide - 10, kSide - 10}, std::pair{kSide / 2, 100}}) {
    Color want, got;
    photo.GetPixel(x, y, &want);
    fromFile->GetPixel(x, y, &got);
    EXPECT_NEAR(got.GetR(), want.GetR(), 6) << x << "," << y;
    EXPECT_NEAR(got.GetG(), want.GetG(), 6) << x << "," << y;
    EXPECT_NEAR(got.GetB(), want.GetB(), 6) << x << "," << y;
    EXPECT_EQ(got.GetA(), 255);
  }
}

// A clone of the whole picture shares its pixels until one side writes them, which neither
// may notice; pixels borrowed from a caller are never shared, so the caller's writes stay its own.
TEST_F(GraphicsTest, AClonedBitmapKeepsItsPixelsWhateverTheOriginalGoesThrough) {
  struct Case {
    const char* name;
    std::function<void(Bitmap&)> write;
  } const kWrites[] = {
      {"a pixel set", [](Bitmap& b) { b.SetPixel(1, 0, Color(255, 1, 2, 3)); }},
      {"drawn over", [](Bitmap& b) { Graphics(&b).Clear(Color(255, 9, 9, 9)); }},
      {"locked and written", [](Bitmap& b) {
         BitmapData data;
         Rect all(0, 0, 4, 2);
         ASSERT_EQ(b.LockBits(&all, ImageLockModeWrite, PixelFormat32bppARGB, &data), Ok);
         static_cast<std::uint32_t*>(data.Scan0)[1] = 0xFF0000FFu;
         ASSERT_EQ(b.UnlockBits(&data), Ok);
       }},
  };
  for (const Case& c : kWrites) {
    SCOPED_TRACE(c.name);
    Bitmap original(4, 2, PixelFormat32bppARGB);
    original.SetPixel(1, 0, Color(200, 10, 20, 30));
    std::unique_ptr<Bitmap> clone(original.Clone(0, 0, 4, 2, PixelFormat32bppARGB));
    ASSERT_EQ(clone->GetLastStatus(), Ok);
    c.write(original);
    Color pixel;
    clone->GetPixel(1, 0, &pixel);
    EXPECT_EQ(pixel.GetValue(), 0xC80A141Eu) << "the clone after the original was written";
    std::unique_ptr<Bitmap> second(original.Clone(0, 0, 4, 2, PixelFormat32bppARGB));
    Color before;
    original.GetPixel(1, 0, &before);
    c.write(*second);
    second->SetPixel(1, 0, Color(255, 77, 77, 77));
    original.GetPixel(1, 0, &pixel);
    EXPECT_EQ(pixel.GetValue(), before.GetValue()) << "the original after its clone was written";
  }

  std::uint32_t pixels[8] = {0xFF112233u, 0xFF112233u, 0xFF112233u, 0xFF112233u,
                             0xFF112233u, 0xFF112233u, 0xFF112233u, 0xFF112233u};
  Bitmap borrowed(4, 2, 16, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(pixels));
  std::unique_ptr<Bitmap> clone(borrowed.Clone(0, 0, 4, 2, PixelFormat32bppARGB));
  pixels[0] = 0xFF445566u;
  Color pixel;
  clone->GetPixel(0, 0, &pixel);
  EXPECT_EQ(pixel.GetValue(), 0xFF112233u) << "the caller's later write is not the clone's";
  Graphics(&borrowed).Clear(Color(255, 7, 8, 9));
  EXPECT_EQ(pixels[5], 0xFF070809u) << "drawing into the bitmap still writes the caller's pixels";

  // A clone taken while a Graphics draws on the original, or while its pixels are locked.
  Bitmap painted(4, 2, PixelFormat32bppARGB);
  {
    Graphics g(&painted);
    g.Clear(Color(255, 1, 1, 1));
    std::unique_ptr<Bitmap> during(painted.Clone(0, 0, 4, 2, PixelFormat32bppARGB));
    g.Clear(Color(255, 2, 2, 2));
    during->GetPixel(0, 0, &pixel);
    EXPECT_EQ(pixel.GetValue(), 0xFF010101u) << "drawing that went on after the clone";
  }
  BitmapData data;
  Rect all(0, 0, 4, 2);
  ASSERT_EQ(painted.LockBits(&all, ImageLockModeWrite, PixelFormat32bppARGB, &data), Ok);
  std::unique_ptr<Bitmap> whileLocked(painted.Clone(0, 0, 4, 2, PixelFormat32bppARGB));
  static_cast<std::uint32_t*>(data.Scan0)[0] = 0xFF0000FFu;
  ASSERT_EQ(painted.UnlockBits(&data), Ok);
  whileLocked->GetPixel(0, 0, &pixel);
  EXPECT_EQ(pixel.GetValue(), 0xFF020202u) << "a write through the lock taken before the clone";
}

TEST_F(GraphicsTest, ConversionsToAndFromGdiBitmaps) {
  Bitmap translucent(2, 2, PixelFormat32bppARGB);
  translucent.SetPixel(0, 0, Color(0, 255, 255, 255));
  translucent.SetPixel(1, 1, Color(255, 0, 0, 255));
  HBITMAP gdi = nullptr;
  ASSERT_EQ(translucent.GetHBITMAP(Color(255, 0, 255, 0), &gdi), Ok);
  EXPECT_EQ(BitmapPixel(gdi, 0, 0), RGB(0, 255, 0)) << "the background shows through";
  EXPECT_EQ(BitmapPixel(gdi, 1, 1), RGB(0, 0, 255));
  EXPECT_EQ(BitmapAlpha(gdi, 0, 0), 255);
  std::unique_ptr<Bitmap> back(Bitmap::FromHBITMAP(gdi, nullptr));
  EXPECT_EQ(back->GetPixelFormat(), PixelFormat32bppRGB);
  Color pixel;
  back->GetPixel(1, 1, &pixel);
  EXPECT_EQ(pixel.ToCOLORREF(), RGB(0, 0, 255));
  DeleteObject(gdi);
}

TEST_F(GraphicsTest, ASkinLikePictureDrawsAsExpected) {
  Surface s(240, 120);
  Graphics g(s.dc);
  g.SetSmoothingMode(SmoothingModeAntiAlias);
  LinearGradientBrush caption(RectF(0, 0, 240, 30), Color(255, 0, 120, 215), Color(255, 0, 60, 140),
                              LinearGradientModeVertical);
  g.FillRectangle(&caption, 0, 0, 240, 30);
  SolidBrush panel(Color(254, 246, 249, 250));
  g.FillRectangle(&panel, 0, 30, 240, 90);
  Pen border(Color(255, 0, 161, 233), 2.0f);
  GraphicsPath rounded;
  rounded.AddArc(10, 40, 20, 20, 180, 90);
  rounded.AddArc(210, 40, 20, 20, 270, 90);
  rounded.AddArc(210, 90, 20, 20, 0, 90);
  rounded.AddArc(10, 90, 20, 20, 90, 90);
  rounded.CloseFigure();
  g.DrawPath(&border, &rounded);
  Font title("微软雅黑", 14, FontStyleBold, UnitPixel);
  SolidBrush white(Color(254, 254, 254, 254));
  StringFormat format;
  format.SetLineAlignment(StringAlignmentCenter);
  g.DrawString("录制设置 Recording", &title, RectF(8, 0, 232, 30), &format, &white);
  SaveBitmap(s.bitmap, Png("graphics-skin-like"));
  EXPECT_NE(s.At(5, 5), kWhite);
}

// Twice-size art (skin art for 200 % screens) is checked when given and decoded only where it
// is first asked for, from a copy of the bytes: the caller's may be gone by then. Pixels
// written in between drop it, as they drop art already decoded.
TEST(FinerArt, IsCheckedWhenGivenAndDecodedWhereFirstAskedFor) {
  const auto png = [](int side, QRgb colour) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  };
  const QRgb twice = qRgb(10, 120, 230);
  struct Case {
    const char* what;
    std::string bytes;
    bool given;
  };
  const Case cases[] = {
      {"twice the size", png(8, twice), true},
      {"three times the size", png(12, twice), false},
      {"the same size", png(4, twice), false},
      {"no picture", "not a picture at all", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bitmap picture(4, 4);
    std::string bytes = c.bytes;
    EXPECT_EQ(platform::ui::GiveFinerArt(picture, bytes.data(), bytes.size(), 2), c.given);
    bytes.assign(bytes.size(), '\0');
    const QImage* art = platform::ui::detail::FineArt(picture, 2);
    ASSERT_EQ(art != nullptr, c.given);
    if (!art) continue;
    EXPECT_EQ(art->size(), QSize(8, 8));
    EXPECT_EQ(art->pixel(5, 5), twice);
    EXPECT_EQ(platform::ui::detail::FineArt(picture, 3), nullptr);
  }

  Bitmap written(4, 4);
  const std::string bytes = png(8, twice);
  ASSERT_TRUE(platform::ui::GiveFinerArt(written, bytes.data(), bytes.size(), 2));
  ASSERT_EQ(written.SetPixel(1, 1, Color(255, 1, 2, 3)), Ok);
  EXPECT_EQ(platform::ui::detail::FineArt(written, 2), nullptr);
}

}  // namespace
}  // namespace uitest
