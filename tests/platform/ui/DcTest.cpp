// Device contexts with GDI semantics: shape edges, raster operations, blits, clipping,
// origins, brushes and the lifetime of selected objects. Memory DCs over bitmaps.
#include <cstring>

#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Pen.h"
#include "platform/ui/gdi/Rgn.h"
#include "tests/platform/ui/UiTest.h"

namespace uitest {
namespace {

using platform::ui::testing::BitmapAlpha;
using platform::ui::testing::BitmapPixel;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A memory DC drawing into a white bitmap.
class Canvas {
 public:
  Canvas(int width, int height) {
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, width, height);
    old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, width, height, kWhite);
  }
  ~Canvas() { dc.SelectObject(old); }
  COLORREF At(int x, int y) const { return BitmapPixel(bitmap, x, y); }
  // Fills with a pattern of many colours, so that raster operations have something to work on.
  void Paint() {
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 20; ++x) dc.SetPixelV(x, y, RGB(x * 12, y * 12, (x * y) & 0xFF));
    }
  }
  std::vector<COLORREF> Pixels() const {
    std::vector<COLORREF> all;
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 20; ++x) all.push_back(At(x, y));
    }
    return all;
  }

  CDC dc;
  CBitmap bitmap;

 private:
  CBitmap* old = nullptr;
};

class DcTest : public UiTest {};

TEST_F(DcTest, RectangleDrawsItsOutlineInsideTheRightAndBottomEdges) {
  Canvas c(20, 20);
  CPen pen(PS_SOLID, 1, kBlack);
  CBrush brush(kRed);
  c.dc.SelectObject(&pen);
  c.dc.SelectObject(&brush);
  c.dc.Rectangle(2, 3, 10, 8);
  struct Expect {
    int x, y;
    COLORREF color;
  };
  const Expect cases[] = {{2, 3, kBlack}, {9, 3, kBlack}, {2, 7, kBlack}, {9, 7, kBlack}, {5, 5, kRed},
                          {10, 5, kWhite}, {5, 8, kWhite}, {1, 5, kWhite}, {5, 2, kWhite}};
  for (const Expect& e : cases) EXPECT_EQ(c.At(e.x, e.y), e.color) << e.x << "," << e.y;

  // With the null pen the filled area is a pixel smaller on the right and bottom.
  Canvas n(20, 20);
  n.dc.SelectStockObject(NULL_PEN);
  n.dc.SelectObject(&brush);
  n.dc.Rectangle(2, 3, 10, 8);
  EXPECT_EQ(n.At(2, 3), kRed);
  EXPECT_EQ(n.At(8, 6), kRed);
  EXPECT_EQ(n.At(9, 6), kWhite);
  EXPECT_EQ(n.At(8, 7), kWhite);
}

TEST_F(DcTest, RoundShapesFillTheirInsideWithTheBrushAndOutlineWithThePen) {
  for (const int width : {1, 3}) {
    SCOPED_TRACE(width);
    Canvas c(20, 20);
    CPen pen(PS_SOLID, width, kBlack);
    CBrush brush(kRed);
    c.dc.SelectObject(&pen);
    c.dc.SelectObject(&brush);
    c.dc.Ellipse(0, 0, 20, 20);
    EXPECT_EQ(c.At(10, 10), kRed);
    EXPECT_EQ(c.At(10, 0), kBlack);
    EXPECT_EQ(c.At(0, 0), kWhite);
    c.dc.RoundRect(0, 0, 20, 20, 6, 6);
    EXPECT_EQ(c.At(10, 10), kRed);
    EXPECT_EQ(c.At(10, 0), kBlack);
    c.dc.SelectStockObject(BLACK_PEN);
    c.dc.SelectStockObject(WHITE_BRUSH);
  }
}

TEST_F(DcTest, LinesAndFillsLeaveTheEndOut) {
  Canvas c(20, 20);
  c.dc.MoveTo(0, 0);
  c.dc.LineTo(10, 0);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(c.At(x, 0), kBlack) << x;
  EXPECT_EQ(c.At(10, 0), kWhite);
  EXPECT_EQ(c.dc.GetCurrentPosition(), CPoint(10, 0));
  CBrush brush(kBlue);
  const CRect box(2, 2, 5, 5);
  c.dc.FillRect(&box, &brush);
  EXPECT_EQ(c.At(4, 4), kBlue);
  EXPECT_EQ(c.At(5, 4), kWhite);
  EXPECT_EQ(c.At(4, 5), kWhite);
  EXPECT_EQ(c.dc.GetBkColor(), kWhite) << "FillSolidRect set it, FillRect does not";
}

TEST_F(DcTest, DrawingWithXorTwiceRestoresThePicture) {
  Canvas c(20, 20);
  c.Paint();
  const auto before = c.Pixels();
  CPen pen(PS_SOLID, 1, RGB(0x5A, 0xC3, 0x0F));
  CPen wide(PS_SOLID, 3, RGB(0x5A, 0xC3, 0x0F));
  CPen dotted(PS_DOT, 1, kWhite);
  c.dc.SelectStockObject(NULL_BRUSH);
  c.dc.SetROP2(R2_XORPEN);
  for (int round = 0; round < 2; ++round) {
    c.dc.SelectObject(&pen);
    c.dc.Rectangle(1, 1, 15, 12);
    c.dc.Ellipse(3, 2, 18, 17);
    c.dc.MoveTo(0, 19);
    c.dc.LineTo(19, 0);
    c.dc.SelectObject(&wide);
    c.dc.MoveTo(2, 10);
    c.dc.LineTo(17, 14);
    c.dc.SelectObject(&dotted);
    c.dc.SetBkMode(TRANSPARENT);
    c.dc.Rectangle(4, 4, 16, 16);
    if (round == 0) {
      EXPECT_NE(c.Pixels(), before) << "the band shows after the first drawing";
    }
  }
  c.dc.SelectStockObject(BLACK_PEN);
  EXPECT_EQ(c.Pixels(), before);
  const CRect focus(2, 2, 17, 9);
  c.dc.DrawFocusRect(&focus);
  c.dc.DrawFocusRect(&focus);
  EXPECT_EQ(c.Pixels(), before);
}

struct Rop2Case {
  int rop;
  COLORREF expected;  // pen 0x0000FF (red) over destination RGB(0x33, 0x66, 0x99)
};

TEST_F(DcTest, EveryBinaryRasterOperationMixesPenAndPixel) {
  const COLORREF pen = RGB(0xFF, 0x00, 0x00);
  const COLORREF dst = RGB(0x33, 0x66, 0x99);
  const Rop2Case cases[] = {
      {R2_BLACK, RGB(0, 0, 0)},
      {R2_NOTMERGEPEN, RGB(0x00, 0x99, 0x66)},
      {R2_MASKNOTPEN, RGB(0x00, 0x66, 0x99)},
      {R2_NOTCOPYPEN, RGB(0x00, 0xFF, 0xFF)},
      {R2_MASKPENNOT, RGB(0xCC, 0x00, 0x00)},
      {R2_NOT, RGB(0xCC, 0x99, 0x66)},
      {R2_XORPEN, RGB(0xCC, 0x66, 0x99)},
      {R2_NOTMASKPEN, RGB(0xCC, 0xFF, 0xFF)},
      {R2_MASKPEN, RGB(0x33, 0x00, 0x00)},
      {R2_NOTXORPEN, RGB(0x33, 0x99, 0x66)},
      {R2_NOP, dst},
      {R2_MERGENOTPEN, RGB(0x33, 0xFF, 0xFF)},
      {R2_COPYPEN, pen},
      {R2_MERGEPENNOT, RGB(0xFF, 0x99, 0x66)},
      {R2_MERGEPEN, RGB(0xFF, 0x66, 0x99)},
      {R2_WHITE, RGB(0xFF, 0xFF, 0xFF)},
  };
  for (const Rop2Case& r : cases) {
    SCOPED_TRACE(r.rop);
    Canvas c(4, 4);
    c.dc.SetPixelV(1, 1, dst);
    CPen p(PS_SOLID, 1, pen);
    c.dc.SelectObject(&p);
    c.dc.SetROP2(r.rop);
    c.dc.MoveTo(1, 1);
    c.dc.LineTo(2, 1);
    EXPECT_EQ(c.At(1, 1), r.expected);
    c.dc.SelectStockObject(BLACK_PEN);
  }
}

struct RopCase {
  const char* name;
  DWORD rop;
  COLORREF expected;
};

TEST_F(DcTest, BlitsApplyTheirRasterOperationToSourcePatternAndDestination) {
  const COLORREF source = RGB(0xF0, 0x0F, 0x55);
  const COLORREF destination = RGB(0x3C, 0x3C, 0xFF);
  const COLORREF pattern = RGB(0x81, 0x42, 0x24);
  const RopCase cases[] = {
      {"SRCCOPY", SRCCOPY, source},
      {"SRCPAINT", SRCPAINT, RGB(0xFC, 0x3F, 0xFF)},
      {"SRCAND", SRCAND, RGB(0x30, 0x0C, 0x55)},
      {"SRCINVERT", SRCINVERT, RGB(0xCC, 0x33, 0xAA)},
      {"SRCERASE", SRCERASE, RGB(0xC0, 0x03, 0x00)},
      {"NOTSRCCOPY", NOTSRCCOPY, RGB(0x0F, 0xF0, 0xAA)},
      {"NOTSRCERASE", NOTSRCERASE, RGB(0x03, 0xC0, 0x00)},
      {"MERGECOPY", MERGECOPY, RGB(0x80, 0x02, 0x04)},
      {"MERGEPAINT", MERGEPAINT, RGB(0x3F, 0xFC, 0xFF)},
      {"PATCOPY", PATCOPY, pattern},
      {"PATINVERT", PATINVERT, RGB(0xBD, 0x7E, 0xDB)},
      {"DSTINVERT", DSTINVERT, RGB(0xC3, 0xC3, 0x00)},
      {"BLACKNESS", BLACKNESS, RGB(0, 0, 0)},
      {"WHITENESS", WHITENESS, RGB(0xFF, 0xFF, 0xFF)},
  };
  Canvas src(4, 4);
  src.dc.FillSolidRect(0, 0, 4, 4, source);
  for (const RopCase& r : cases) {
    SCOPED_TRACE(r.name);
    Canvas dst(4, 4);
    dst.dc.FillSolidRect(0, 0, 4, 4, destination);
    CBrush brush(pattern);
    dst.dc.SelectObject(&brush);
    dst.dc.BitBlt(1, 1, 2, 2, &src.dc, 0, 0, r.rop);
    EXPECT_EQ(dst.At(1, 1), r.expected);
    EXPECT_EQ(dst.At(2, 2), r.expected);
    EXPECT_EQ(dst.At(0, 0), destination) << "outside the blit";
    EXPECT_EQ(dst.At(3, 3), destination);
    dst.dc.SelectStockObject(WHITE_BRUSH);
  }
}

TEST_F(DcTest, SourceInvertTwiceRestoresAndOverlappingCopiesReadTheOldPicture) {
  Canvas c(20, 20);
  c.Paint();
  const auto before = c.Pixels();
  Canvas band(20, 20);
  band.dc.FillSolidRect(0, 0, 20, 20, RGB(0x12, 0x34, 0x56));
  c.dc.BitBlt(3, 3, 10, 10, &band.dc, 0, 0, SRCINVERT);
  c.dc.BitBlt(3, 3, 10, 10, &band.dc, 0, 0, SRCINVERT);
  EXPECT_EQ(c.Pixels(), before);
  // Scrolling the picture right by two pixels within itself.
  const COLORREF atZero = c.At(0, 5);
  c.dc.BitBlt(2, 0, 18, 20, &c.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(c.At(2, 5), atZero);
  EXPECT_EQ(c.At(4, 5), before[5 * 20 + 2]);
}

TEST_F(DcTest, TransparentBltKeepsTheDestinationUnderTheKeyColour) {
  Canvas sprite(4, 4);
  sprite.dc.FillSolidRect(0, 0, 4, 4, RGB(255, 0, 255));
  sprite.dc.FillSolidRect(1, 1, 2, 2, kBlue);
  Canvas c(8, 8);
  c.dc.FillSolidRect(0, 0, 8, 8, kRed);
  c.dc.TransparentBlt(0, 0, 8, 8, &sprite.dc, 0, 0, 4, 4, RGB(255, 0, 255));
  EXPECT_EQ(c.At(0, 0), kRed);
  EXPECT_EQ(c.At(7, 7), kRed);
  EXPECT_EQ(c.At(2, 2), kBlue) << "stretched twice";
  EXPECT_EQ(c.At(5, 5), kBlue);
  EXPECT_EQ(c.At(6, 5), kRed);
}

TEST_F(DcTest, StretchBltScalesAndMirrors) {
  Canvas src(2, 2);
  src.dc.SetPixelV(0, 0, kRed);
  src.dc.SetPixelV(1, 0, kBlue);
  src.dc.SetPixelV(0, 1, kBlack);
  Canvas c(8, 8);
  c.dc.SetStretchBltMode(COLORONCOLOR);
  c.dc.StretchBlt(0, 0, 4, 4, &src.dc, 0, 0, 2, 2, SRCCOPY);
  EXPECT_EQ(c.At(1, 1), kRed);
  EXPECT_EQ(c.At(3, 0), kBlue);
  EXPECT_EQ(c.At(0, 3), kBlack);
  EXPECT_EQ(c.At(3, 3), kWhite);
  // A negative destination width mirrors left and right.
  c.dc.StretchBlt(7, 4, -4, 4, &src.dc, 0, 0, 2, 2, SRCCOPY);
  EXPECT_EQ(c.At(3, 4), kBlue);
  EXPECT_EQ(c.At(6, 4), kRed);
  EXPECT_EQ(c.At(7, 4), kWhite);
}

TEST_F(DcTest, AlphaBlendUsesConstantAndPerPixelAlpha) {
  Canvas src(2, 2);
  src.dc.FillSolidRect(0, 0, 2, 2, kWhite);
  Canvas c(4, 4);
  c.dc.FillSolidRect(0, 0, 4, 4, kBlack);
  BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
  ASSERT_TRUE(c.dc.AlphaBlend(0, 0, 2, 2, &src.dc, 0, 0, 2, 2, half));
  EXPECT_NEAR(GetRValue(c.At(0, 0)), 128, 2);
  EXPECT_EQ(c.At(3, 3), kBlack);
  EXPECT_FALSE(c.dc.AlphaBlend(0, 0, 2, 2, &src.dc, 1, 1, 2, 2, half)) << "source outside its bitmap";

  // A premultiplied half-transparent white DIB pixel over black gives grey.
  BITMAPINFO info{};
  info.bmiHeader.biWidth = 1;
  info.bmiHeader.biHeight = -1;
  void* bits = nullptr;
  CBitmap dib;
  ASSERT_TRUE(dib.Attach(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0)));
  ASSERT_NE(bits, nullptr);
  const std::uint32_t pixel = 0x80808080u;  // alpha 128, white premultiplied
  std::memcpy(bits, &pixel, 4);
  CDC dibDc;
  dibDc.CreateCompatibleDC(nullptr);
  CBitmap* old = dibDc.SelectObject(&dib);
  BLENDFUNCTION perPixel{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ASSERT_TRUE(c.dc.AlphaBlend(3, 0, 1, 1, &dibDc, 0, 0, 1, 1, perPixel));
  EXPECT_NEAR(GetRValue(c.At(3, 0)), 128, 2);
  dibDc.SelectObject(old);
}

TEST_F(DcTest, ClipRegionsLimitEveryDrawing) {
  Canvas c(20, 20);
  CRgn clip;
  clip.CreateRectRgn(5, 5, 15, 15);
  c.dc.SelectClipRgn(&clip);
  c.dc.ExcludeClipRect(8, 8, 10, 10);
  c.dc.FillSolidRect(0, 0, 20, 20, kRed);
  EXPECT_EQ(c.At(4, 4), kWhite);
  EXPECT_EQ(c.At(5, 5), kRed);
  EXPECT_EQ(c.At(14, 14), kRed);
  EXPECT_EQ(c.At(15, 15), kWhite);
  EXPECT_EQ(c.At(9, 9), kWhite) << "excluded";
  CRect box;
  EXPECT_EQ(c.dc.GetClipBox(&box), COMPLEXREGION);
  EXPECT_EQ(box, CRect(5, 5, 15, 15));
  c.dc.IntersectClipRect(0, 0, 7, 20);
  c.dc.FillSolidRect(0, 0, 20, 20, kBlue);
  EXPECT_EQ(c.At(6, 6), kBlue);
  EXPECT_EQ(c.At(7, 6), kRed);
  c.dc.SelectClipRgn(nullptr);
  c.dc.SetPixelV(0, 0, kBlack);
  EXPECT_EQ(c.At(0, 0), kBlack);
}

TEST_F(DcTest, WindowAndViewportOriginsMoveLogicalCoordinates) {
  Canvas c(20, 20);
  c.dc.SetWindowOrg(10, 10);
  c.dc.SetPixelV(10, 10, kRed);
  EXPECT_EQ(c.At(0, 0), kRed);
  c.dc.SetViewportOrg(5, 0);
  c.dc.SetPixelV(10, 10, kBlue);
  EXPECT_EQ(c.At(5, 0), kBlue);
  POINT p{10, 10};
  c.dc.LPtoDP(&p);
  EXPECT_EQ(CPoint(p), CPoint(5, 0));
  const int saved = c.dc.SaveDC();
  c.dc.SetWindowOrg(0, 0);
  c.dc.SetTextColor(kRed);
  EXPECT_TRUE(c.dc.RestoreDC(saved));
  EXPECT_EQ(c.dc.GetWindowOrg(), CPoint(10, 10));
  EXPECT_EQ(c.dc.GetTextColor(), kBlack);
}

TEST_F(DcTest, HatchAndPatternBrushesTileFromTheBrushOrigin) {
  Canvas c(16, 16);
  CBrush hatch;
  hatch.CreateHatchBrush(HS_VERTICAL, kBlack);
  c.dc.SetBkMode(TRANSPARENT);
  const CRect all(0, 0, 16, 8);
  c.dc.FillRect(&all, &hatch);
  EXPECT_EQ(c.At(7, 0), kBlack);
  EXPECT_EQ(c.At(15, 3), kBlack);
  EXPECT_EQ(c.At(6, 0), kWhite) << "a transparent background leaves the gaps";
  c.dc.SetBkMode(OPAQUE);
  c.dc.SetBkColor(kRed);
  c.dc.FillRect(&all, &hatch);
  EXPECT_EQ(c.At(6, 0), kRed);

  Canvas tile(2, 2);
  tile.dc.SetPixelV(0, 0, kBlue);
  CBrush pattern;
  pattern.CreatePatternBrush(&tile.bitmap);
  c.dc.SetBrushOrg(1, 0);
  const CRect bottom(0, 8, 16, 16);
  c.dc.FillRect(&bottom, &pattern);
  EXPECT_EQ(c.At(1, 8), kBlue);
  EXPECT_EQ(c.At(0, 8), kWhite);
  EXPECT_EQ(c.At(3, 10), kBlue);
}

TEST_F(DcTest, ASelectedObjectOutlivesDeleteObjectUntilDeselected) {
  Canvas c(10, 10);
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  HGDIOBJ old = SelectObject(c.dc, pen);
  ASSERT_NE(old, nullptr);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_EQ(GetObjectType(pen), 0u) << "the handle is gone";
  c.dc.MoveTo(0, 0);
  c.dc.LineTo(5, 0);
  EXPECT_EQ(c.At(2, 0), kRed) << "the selected pen still draws";
  EXPECT_EQ(SelectObject(c.dc, old), pen);
  EXPECT_FALSE(DeleteObject(pen));
}

TEST_F(DcTest, DibSectionBitsAreThePixelsTheDcDraws) {
  BITMAPINFO info{};
  info.bmiHeader.biWidth = 4;
  info.bmiHeader.biHeight = -3;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  auto* pixels = static_cast<std::uint32_t*>(bits);
  EXPECT_EQ(pixels[0], 0u) << "zeroed";
  pixels[1 * 4 + 2] = 0xFF0000FFu;  // blue, opaque, row 1 (top-down)
  EXPECT_EQ(BitmapPixel(dib, 2, 1), kBlue);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  HGDIOBJ old = dc.SelectObject(dib);
  dc.SetPixelV(3, 2, kRed);
  EXPECT_EQ(pixels[2 * 4 + 3], 0xFFFF0000u);
  dc.SelectObject(old);
  EXPECT_TRUE(DeleteObject(dib));
  info.bmiHeader.biHeight = 3;
  EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr) << "bottom-up rows";
  EXPECT_EQ(bits, nullptr);
}

TEST_F(DcTest, GdiDrawingMakesPixelsOpaque) {
  BITMAPINFO info{};
  info.bmiHeader.biWidth = 2;
  info.bmiHeader.biHeight = -2;
  void* bits = nullptr;
  CBitmap dib;
  dib.Attach(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap* old = dc.SelectObject(&dib);
  dc.FillSolidRect(0, 0, 1, 1, kRed);
  EXPECT_EQ(BitmapAlpha(dib, 0, 0), 255);
  EXPECT_EQ(BitmapAlpha(dib, 1, 1), 0);
  dc.SelectObject(old);
}

}  // namespace
}  // namespace uitest
