// Monochrome bitmaps (their rows, blits to and from colour DCs, pattern brushes in ternary
// raster operations) and DrawEdge, to the pixel.
#include <array>

#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/window/SystemMetrics.h"
#include "tests/platform/ui/UiTest.h"

namespace uitest {
namespace {

using platform::ui::testing::BitmapPixel;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A memory DC over a bitmap of either kind.
struct Surface {
  Surface(HBITMAP handle) {
    dc.CreateCompatibleDC(nullptr);
    bitmap.Attach(handle);
    old = dc.SelectObject(&bitmap);
  }
  ~Surface() { dc.SelectObject(old); }
  COLORREF At(int x, int y) const { return BitmapPixel(bitmap, x, y); }
  CDC dc;
  CBitmap bitmap;
  CBitmap* old = nullptr;
};

HBITMAP Colour(int w, int h, COLORREF fill) {
  HBITMAP b = CreateCompatibleBitmap(nullptr, w, h);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  dc.FillSolidRect(0, 0, w, h, fill);
  SelectObject(dc, old);
  return b;
}

class MonoBitmapTest : public UiTest {};

TEST_F(MonoBitmapTest, RowsArePaddedTo16BitsWithTheFirstPixelInTheTopBit) {
  // 10 x 2: row 0 = 1000000001, row 1 = 0100000000; each row takes two bytes.
  const std::array<unsigned char, 4> bits = {0x80, 0x40, 0x40, 0x00};
  Surface s(CreateBitmap(10, 2, 1, 1, bits.data()));
  BITMAP info;
  ASSERT_TRUE(s.bitmap.GetBitmap(&info));
  EXPECT_EQ(info.bmBitsPixel, 1);
  EXPECT_EQ(info.bmWidthBytes, 2);
  struct Case {
    const char* name;
    int x, y;
    COLORREF want;
  };
  const Case kCases[] = {
      {"first bit", 0, 0, kWhite}, {"second", 1, 0, kBlack},     {"last of row 0", 9, 0, kWhite},
      {"row 1 second", 1, 1, kWhite}, {"row 1 first", 0, 1, kBlack}, {"row 1 last", 9, 1, kBlack},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(s.At(c.x, c.y), c.want);
  }
  EXPECT_EQ(CreateBitmap(4, 4, 1, 8, nullptr), nullptr);
}

TEST_F(MonoBitmapTest, BlitsFollowTheBackgroundAndTextColourRules) {
  struct Case {
    const char* name;
    COLORREF sourcePixel;   // colour source: its pixel; mono source: white or black
    bool monoSource;
    COLORREF sourceBk;      // the source DC's background colour
    COLORREF destBk, destText;
    COLORREF want;
  };
  const Case kCases[] = {
      {"colour equal to the source background gives 1", kRed, false, kRed, kWhite, kBlack, kWhite},
      {"any other colour gives 0", kGreen, false, kRed, kWhite, kBlack, kBlack},
      {"white is 0 unless it is the background", kWhite, false, kBlue, kWhite, kBlack, kBlack},
      {"mono 1 takes the destination background", kWhite, true, kWhite, kGreen, kBlue, kGreen},
      {"mono 0 takes the destination text colour", kBlack, true, kWhite, kGreen, kBlue, kBlue},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Surface src(c.monoSource ? CreateBitmap(4, 4, 1, 1, nullptr) : Colour(4, 4, c.sourcePixel));
    if (c.monoSource) src.dc.PatBlt(0, 0, 4, 4, c.sourcePixel == kWhite ? WHITENESS : BLACKNESS);
    src.dc.SetBkColor(c.sourceBk);
    Surface dst(c.monoSource ? Colour(4, 4, kRed) : CreateBitmap(4, 4, 1, 1, nullptr));
    dst.dc.SetBkColor(c.destBk);
    dst.dc.SetTextColor(c.destText);
    ASSERT_TRUE(dst.dc.BitBlt(0, 0, 4, 4, &src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.At(2, 2), c.want);
  }
}

TEST_F(MonoBitmapTest, DrawingIntoAMonoBitmapKeepsOnlyWhiteAsOne) {
  Surface s(CreateBitmap(8, 8, 1, 1, nullptr));
  s.dc.FillSolidRect(0, 0, 8, 8, kWhite);
  s.dc.FillSolidRect(2, 2, 2, 2, RGB(250, 250, 250));
  s.dc.FillSolidRect(5, 5, 2, 2, RGB(255, 255, 0));
  EXPECT_EQ(s.At(0, 0), kWhite);
  EXPECT_EQ(s.At(2, 2), kBlack);
  EXPECT_EQ(s.At(5, 5), kBlack);
}

// The emboss of a disabled menu icon: a mono mask, then PSDPxax with a brush puts the
// brush where the mask is 0 and leaves the destination where it is 1.
TEST_F(MonoBitmapTest, PsdpxaxPutsTheBrushWhereTheMaskIsZero) {
  Surface mask(CreateBitmap(6, 6, 1, 1, nullptr));
  mask.dc.PatBlt(0, 0, 6, 6, WHITENESS);
  mask.dc.FillSolidRect(1, 1, 3, 3, kBlack);
  mask.dc.SetBkColor(kWhite);
  struct Case {
    const char* name;
    COLORREF brush, destination;
  };
  const Case kCases[] = {{"light on blue", kWhite, kBlue}, {"red on green", kRed, kGreen}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Surface dst(Colour(6, 6, c.destination));
    CBrush brush(c.brush);
    dst.dc.SetTextColor(kBlack);
    dst.dc.SetBkColor(kWhite);
    CBrush* old = dst.dc.SelectObject(&brush);
    ASSERT_TRUE(dst.dc.BitBlt(0, 0, 6, 6, &mask.dc, 0, 0, 0xB8074A));
    dst.dc.SelectObject(old);
    EXPECT_EQ(dst.At(0, 0), c.destination);
    EXPECT_EQ(dst.At(1, 1), c.brush);
    EXPECT_EQ(dst.At(3, 3), c.brush);
    EXPECT_EQ(dst.At(4, 4), c.destination);
  }
}

TEST_F(MonoBitmapTest, MonoPatternBrushTakesTheDcColours) {
  // A checker tile 8 x 8: 0xAA, 0x55 rows.
  std::array<unsigned char, 16> bits{};
  for (int y = 0; y < 8; ++y) bits[y * 2] = (y % 2) ? 0x55 : 0xAA;
  CBitmap tile;
  tile.CreateBitmap(8, 8, 1, 1, bits.data());
  CBrush brush;
  brush.CreatePatternBrush(&tile);
  Surface dst(Colour(4, 4, kBlack));
  dst.dc.SetTextColor(kBlue);
  dst.dc.SetBkColor(kGreen);
  CBrush* old = dst.dc.SelectObject(&brush);
  dst.dc.PatBlt(0, 0, 4, 4, PATCOPY);
  dst.dc.SelectObject(old);
  EXPECT_EQ(dst.At(0, 0), kGreen);  // bit 1
  EXPECT_EQ(dst.At(1, 0), kBlue);   // bit 0
  EXPECT_EQ(dst.At(0, 1), kBlue);
  EXPECT_EQ(dst.At(1, 1), kGreen);
}

TEST_F(MonoBitmapTest, DrawEdgeDrawsTheSystem3dColours) {
  const COLORREF shadow = GetSysColor(COLOR_3DSHADOW);
  const COLORREF light = GetSysColor(COLOR_3DHILIGHT);
  const COLORREF face = RGB(10, 20, 30);
  struct Case {
    const char* name;
    UINT edge, flags;
    int x, y;
    COLORREF want;
  };
  // The rectangle is (2, 2)-(8, 8).
  const Case kCases[] = {
      {"etched top: shadow on the top row", EDGE_ETCHED, BF_TOP, 4, 2, shadow},
      {"etched top: light below it", EDGE_ETCHED, BF_TOP, 4, 3, light},
      {"etched top: full width", EDGE_ETCHED, BF_TOP, 7, 2, shadow},
      {"etched top: nothing on the left", EDGE_ETCHED, BF_TOP, 2, 5, face},
      {"etched top: nothing outside", EDGE_ETCHED, BF_TOP, 8, 2, face},
      {"sunken outer: left is shadow", BDR_SUNKENOUTER, BF_RECT, 2, 5, shadow},
      {"sunken outer: bottom is light", BDR_SUNKENOUTER, BF_RECT, 5, 7, light},
      {"sunken outer: right wins the top-right corner", BDR_SUNKENOUTER, BF_RECT, 7, 2, light},
      {"sunken outer: inside untouched", BDR_SUNKENOUTER, BF_RECT, 4, 4, face},
      {"raised inner: top is light", BDR_RAISEDINNER, BF_RECT, 4, 2, light},
      {"raised inner: right is shadow", BDR_RAISEDINNER, BF_RECT, 7, 4, shadow},
      {"raised inner: bottom-left corner is shadow", BDR_RAISEDINNER, BF_RECT, 2, 7, shadow},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Surface s(Colour(10, 10, face));
    s.dc.SetBkColor(kRed);
    RECT r{2, 2, 8, 8};
    ASSERT_TRUE(s.dc.DrawEdge(&r, c.edge, c.flags));
    EXPECT_EQ(s.At(c.x, c.y), c.want);
    EXPECT_EQ(s.dc.GetBkColor(), kRed);
  }
  Surface s(Colour(10, 10, face));
  RECT r{2, 2, 8, 8};
  s.dc.DrawEdge(&r, EDGE_ETCHED, BF_RECT | BF_ADJUST);
  EXPECT_EQ(r.left, 4);
  EXPECT_EQ(r.bottom, 6);
}

}  // namespace
}  // namespace uitest
