// Regions: combining, shapes, offsets, boxes and filling.
#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Rgn.h"
#include "tests/platform/ui/UiTest.h"

namespace uitest {
namespace {

struct CombineCase {
  const char* name;
  int mode;
  int kind;
  std::vector<POINT> inside;
  std::vector<POINT> outside;
};

class RegionTest : public UiTest {};

TEST_F(RegionTest, CombiningTwoOverlappingSquares) {
  // A = (0,0)-(10,10), B = (5,5)-(15,15).
  const CombineCase cases[] = {
      {"and", RGN_AND, SIMPLEREGION, {{5, 5}, {9, 9}}, {{4, 4}, {10, 10}}},
      {"or", RGN_OR, COMPLEXREGION, {{0, 0}, {14, 14}, {7, 7}}, {{12, 2}, {2, 12}, {15, 15}}},
      {"xor", RGN_XOR, COMPLEXREGION, {{0, 0}, {14, 14}}, {{7, 7}, {12, 2}}},
      {"diff", RGN_DIFF, COMPLEXREGION, {{2, 2}, {9, 4}}, {{7, 7}, {12, 12}}},
      {"copy", RGN_COPY, SIMPLEREGION, {{0, 0}, {9, 9}}, {{10, 10}}},
  };
  for (const CombineCase& c : cases) {
    SCOPED_TRACE(c.name);
    CRgn a, b, result;
    a.CreateRectRgn(0, 0, 10, 10);
    b.CreateRectRgn(5, 5, 15, 15);
    result.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(result.CombineRgn(&a, &b, c.mode), c.kind);
    for (POINT p : c.inside) EXPECT_TRUE(result.PtInRegion(p)) << p.x << "," << p.y;
    for (POINT p : c.outside) EXPECT_FALSE(result.PtInRegion(p)) << p.x << "," << p.y;
  }
}

TEST_F(RegionTest, ExcludingARectangleLeavesTheRestOrNothing) {
  CRgn region, rect, result;
  region.CreateRectRgn(0, 0, 20, 20);
  result.CreateRectRgn(0, 0, 0, 0);
  rect.CreateRectRgn(30, 30, 40, 40);
  EXPECT_EQ(result.CombineRgn(&region, &rect, RGN_DIFF), SIMPLEREGION);
  EXPECT_TRUE(result.EqualRgn(&region));
  rect.SetRectRgn(-5, -5, 25, 25);
  EXPECT_EQ(result.CombineRgn(&region, &rect, RGN_DIFF), NULLREGION);
  // Removing single pixels one by one, as a region made from transparent pixels is.
  CRgn pixel;
  pixel.CreateRectRgn(0, 0, 1, 1);
  result.CopyRgn(&region);
  EXPECT_EQ(result.CombineRgn(&result, &pixel, RGN_XOR), COMPLEXREGION);
  EXPECT_FALSE(result.PtInRegion(0, 0));
  EXPECT_TRUE(result.PtInRegion(1, 0));
  CRect box;
  EXPECT_EQ(result.GetRgnBox(&box), COMPLEXREGION);
  EXPECT_EQ(box, CRect(0, 0, 20, 20));
}

TEST_F(RegionTest, ShapedRegionsHoldTheirInsideOnly) {
  CRgn ellipse, rounded, star, winding;
  ellipse.CreateEllipticRgn(0, 0, 40, 20);
  EXPECT_TRUE(ellipse.PtInRegion(20, 10));
  EXPECT_FALSE(ellipse.PtInRegion(1, 1));
  rounded.CreateRoundRectRgn(0, 0, 40, 40, 20, 20);
  EXPECT_TRUE(rounded.PtInRegion(20, 1));
  EXPECT_FALSE(rounded.PtInRegion(1, 1));
  // A pentagram: its centre is inside with winding filling, outside with alternate filling.
  const POINT points[] = {{50, 0}, {79, 90}, {2, 35}, {97, 35}, {20, 90}};
  star.CreatePolygonRgn(points, 5, ALTERNATE);
  winding.CreatePolygonRgn(points, 5, WINDING);
  EXPECT_FALSE(star.PtInRegion(50, 50));
  EXPECT_TRUE(winding.PtInRegion(50, 50));
  EXPECT_TRUE(star.PtInRegion(50, 10));
}

TEST_F(RegionTest, OffsetsAndStaleHandles) {
  CRgn region;
  region.CreateRectRgn(0, 0, 10, 10);
  EXPECT_EQ(region.OffsetRgn(5, 7), SIMPLEREGION);
  CRect box;
  region.GetRgnBox(&box);
  EXPECT_EQ(box, CRect(5, 7, 15, 17));
  CRect probe(0, 0, 6, 8);
  EXPECT_TRUE(region.RectInRegion(&probe));
  HRGN gone = CreateRectRgn(0, 0, 1, 1);
  DeleteObject(gone);
  EXPECT_EQ(CombineRgn(region, gone, nullptr, RGN_COPY), RGN_ERROR);
  EXPECT_EQ(OffsetRgn(gone, 1, 1), RGN_ERROR);
}

TEST_F(RegionTest, FillFrameAndInvertARegion) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, 20, 20);
  CBitmap* old = dc.SelectObject(&bitmap);
  dc.FillSolidRect(0, 0, 20, 20, RGB(255, 255, 255));
  CRgn region;
  region.CreateRectRgn(2, 2, 12, 12);
  CBrush red(RGB(255, 0, 0));
  CBrush blue(RGB(0, 0, 255));
  dc.FillRgn(&region, &red);
  dc.FrameRgn(&region, &blue, 2, 2);
  using platform::ui::testing::BitmapPixel;
  EXPECT_EQ(BitmapPixel(bitmap, 2, 2), RGB(0, 0, 255));
  EXPECT_EQ(BitmapPixel(bitmap, 3, 6), RGB(0, 0, 255));
  EXPECT_EQ(BitmapPixel(bitmap, 4, 6), RGB(255, 0, 0));
  EXPECT_EQ(BitmapPixel(bitmap, 12, 6), RGB(255, 255, 255));
  dc.InvertRgn(&region);
  EXPECT_EQ(BitmapPixel(bitmap, 6, 6), RGB(0, 255, 255));
  dc.SelectObject(old);
}

}  // namespace
}  // namespace uitest
