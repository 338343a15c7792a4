/*
 * Checks ZBImage and the image records that ZBSkinLoader makes from it, by reading pixels back
 * rather than trusting return values alone. WritePicture turns rows of letters into a small PNG,
 * the image loads that file, draws onto the fixture's green canvas, and At reads the result. Green
 * that survives therefore means a pixel was skipped or lies outside the target. Other tests cover
 * the compiled-in sheets, regions, GDI bitmaps and alpha. The last one checks that pieces cut from
 * one picture share a single loaded image.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdiplus/Gdiplus.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/gdi/Rgn.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/ZBImage.h"
#include "skin/parse/ZBParseBase.h"
#include "skin/parse/ZBSkinLoader.h"
#include "tests/skin/MemoryCanvas.h"
#include "tests/skin/ShippedSkin.h"
#include "tests/support/TestHome.h"

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kGreen = RGB(0, 128, 0);

// A picture written to a PNG file, one row per string: 'm' magenta, 'n' nearly magenta,
// 'r' red, 'b' blue, '.' fully transparent, ':' alpha 1.
std::filesystem::path WritePicture(const std::vector<std::string>& rows) {
  // The first row sets the width for all rows, so the list must not be empty and no row may be
  // shorter than the first.
  const int width = static_cast<int>(rows[0].size());
  const int height = static_cast<int>(rows.size());
  Gdiplus::Bitmap bitmap(width, height, Gdiplus::PixelFormat32bppARGB);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Gdiplus::Color c;
      switch (rows[y][x]) {
        case 'm': c = Gdiplus::Color(255, 255, 0, 255); break;
        // Differs from magenta by 5, 6 and 5, so an exact key misses it, while the range 240,0,240
        // to 255,10,255 covers it.
        case 'n': c = Gdiplus::Color(255, 250, 6, 250); break;
        case 'r': c = Gdiplus::Color(255, 255, 0, 0); break;
        case 'b': c = Gdiplus::Color(255, 0, 0, 255); break;
        case ':': c = Gdiplus::Color(1, 255, 255, 255); break;
        default: c = Gdiplus::Color(0, 0, 0, 0); break;
      }
      bitmap.SetPixel(x, y, c);
    }
  }
  const auto path = testing_support::MakeTempDir("picture") / "picture.png";
  // A failed save is recorded without stopping, since the ASSERT macros can't be used in a
  // function that returns a value.
  EXPECT_EQ(bitmap.Save(path.string().c_str(), Gdiplus::ImageFormat::Png), Gdiplus::Ok);
  return path;
}

// A green memory canvas to draw images on.
class SkinImage : public testing::Test {
 protected:
  static void SetUpTestSuite() { platform::ui::testing::EnsureUiRuntime(); }
  COLORREF At(int x, int y) { return m_canvas.At(x, y); }

  // Must stay declared before m_dc, which is bound to this canvas's DC during construction.
  testing_support::MemoryCanvas m_canvas{16, 8, kGreen};
  CDC& m_dc = m_canvas.Dc();
};

TEST_F(SkinImage, LeavesOutTheColourKeyRange) {
  ZBImage image;
  ASSERT_TRUE(image.LoadFromFile(WritePicture({"mnrb"})));
  struct Case {
    const char* name;
    COLORREF keyMin, keyMax;
    COLORREF want[4];  // what the canvas shows under each pixel
  };
  // Each case lists the colours expected under "mnrb" from left to right. A key needs both ends:
  // with only keyMin set, the magenta pixel is still drawn.
  const Case kCases[] = {
      {"no key", kNoColor, kNoColor, {kMagenta, RGB(250, 6, 250), RGB(255, 0, 0), RGB(0, 0, 255)}},
      {"half a key is none", kMagenta, kNoColor, {kMagenta, RGB(250, 6, 250), RGB(255, 0, 0), RGB(0, 0, 255)}},
      {"exactly magenta", kMagenta, kMagenta, {kGreen, RGB(250, 6, 250), RGB(255, 0, 0), RGB(0, 0, 255)}},
      {"a range", RGB(240, 0, 240), RGB(255, 10, 255), {kGreen, kGreen, RGB(255, 0, 0), RGB(0, 0, 255)}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Wipes the previous case's pixels; a pixel left out by the key would otherwise show the old
    // colour instead of green.
    m_dc.FillSolidRect(0, 0, 16, 8, kGreen);
    ASSERT_TRUE(image.DrawPart(m_dc, 2, 1, 4, 1, 0, 0, c.keyMin, c.keyMax));
    for (int x = 0; x < 4; ++x) EXPECT_EQ(At(2 + x, 1), c.want[x]) << "pixel " << x;
    // The strip covers x = 2 to 5, so its neighbours at 1 and 6 must stay untouched.
    EXPECT_EQ(At(1, 1), kGreen);
    EXPECT_EQ(At(6, 1), kGreen);
  }
}

TEST_F(SkinImage, DrawsPiecesStretchedOrNot) {
  ZBImage image;
  ASSERT_TRUE(image.LoadFromFile(WritePicture({"rrbb", "rrbb"})));
  EXPECT_EQ(image.GetWidth(), 4u);
  EXPECT_EQ(image.GetHeight(), 2u);
  EXPECT_TRUE(image.HasAlpha());

  // The blue half stretched to 8 x 4.
  ASSERT_TRUE(image.Draw(m_dc, 0, 0, 8, 4, 2, 0, 2, 2, kNoColor, kNoColor));
  // Source columns 2 and 3 grow fourfold in width and twofold in height. Opposite corners must
  // both be pure blue, so no red may bleed in from the column next to the piece.
  EXPECT_EQ(At(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(At(7, 3), RGB(0, 0, 255));
  EXPECT_EQ(At(8, 0), kGreen);
  // The whole picture at the origin, unscaled.
  m_dc.FillSolidRect(0, 0, 16, 8, kGreen);
  ASSERT_TRUE(image.DrawWhole(m_dc));
  EXPECT_EQ(At(1, 1), RGB(255, 0, 0));
  EXPECT_EQ(At(3, 1), RGB(0, 0, 255));
  EXPECT_EQ(At(4, 1), kGreen);
  // Right and bottom are exclusive: the target is 4 x 2, the picture's own size, and its last
  // pixel lands on (13, 5).
  const RECT into{10, 4, 14, 6};
  ASSERT_TRUE(image.DrawInRect(m_dc, &into));
  EXPECT_EQ(At(13, 5), RGB(0, 0, 255));
}

TEST_F(SkinImage, LoadsOnlyIntoAnEmptyImage) {
  ZBImage image;
  EXPECT_TRUE(image.IsEmpty());
  EXPECT_FALSE(image.DrawWhole(m_dc));
  EXPECT_EQ(image.CreateRegion(nullptr), nullptr);
  EXPECT_EQ(image.CreateHBITMAP(), nullptr);
  // A failed load must leave the image empty, or the load on the next line would be refused.
  EXPECT_FALSE(image.LoadFromFile(testing_support::MakeTempDir("none") / "missing.png"));
  ASSERT_TRUE(image.LoadFromFile(WritePicture({"rr"})));
  EXPECT_FALSE(image.LoadFromFile(WritePicture({"bbbb"})));
  EXPECT_EQ(image.GetWidth(), 2u);  // the first picture stays
  // The same refusal applies to resources; sheet 301 itself can be loaded, as the next test shows.
  EXPECT_FALSE(image.LoadFromResource(AfxGetInstanceHandle(), 301));
}

TEST_F(SkinImage, LoadsTheCompiledInSheets) {
  for (int number : {300, 301}) {
    SCOPED_TRACE(number);
    ZBImage image;
    ASSERT_TRUE(image.LoadFromResource(AfxGetInstanceHandle(), number));
    const SIZE size = testing_support::ShippedSheetSize(number);
    EXPECT_EQ(image.GetWidth(), static_cast<UINT>(size.cx));
    EXPECT_EQ(image.GetHeight(), static_cast<UINT>(size.cy));
  }
  ZBImage missing;
  EXPECT_FALSE(missing.LoadFromResource(AfxGetInstanceHandle(), 4711));
  EXPECT_TRUE(missing.IsEmpty());
}

TEST_F(SkinImage, MakesRegionsOfTheOpaquePixels) {
  ZBImage image;
  // Only alpha 0 counts as outside. The ':' at (3, 0) has alpha 1 and belongs to the region, while
  // the '.' pixels at (0, 0) and (3, 2) do not.
  ASSERT_TRUE(image.LoadFromFile(WritePicture({".rr:", "rrrr", "rrr."})));
  struct Case {
    const char* name;
    const RECT* source;
    std::vector<POINT> inside, outside;
  };
  // Stops before column 3, so (3, 0) drops out here although the whole-picture cases include it.
  const RECT corner{0, 0, 3, 3};
  const RECT empty{};
  const Case kCases[] = {
      {"a corner", &corner, {{1, 0}, {0, 1}, {2, 2}}, {{0, 0}, {3, 0}, {3, 2}}},
      {"an empty rectangle means all", &empty, {{3, 0}, {3, 1}, {1, 1}}, {{0, 0}, {3, 2}}},
      {"no rectangle means all", nullptr, {{3, 0}}, {{0, 0}, {3, 2}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CRgn region;
    region.Attach(image.CreateRegion(c.source));
    ASSERT_NE(region.m_hObject, nullptr);
    for (const POINT& p : c.inside) EXPECT_TRUE(region.PtInRegion(p)) << p.x << "," << p.y;
    for (const POINT& p : c.outside) EXPECT_FALSE(region.PtInRegion(p)) << p.x << "," << p.y;
  }
}

TEST_F(SkinImage, ConvertsToAndFromGdiBitmaps) {
  ZBImage image;
  ASSERT_TRUE(image.LoadFromFile(WritePicture({"rb"})));
  HBITMAP bitmap = image.CreateHBITMAP();
  ASSERT_NE(bitmap, nullptr);
  // Pixel 1 of "rb" is the blue one, so swapped red and blue channels or a mirrored row would show
  // up here.
  EXPECT_EQ(platform::ui::testing::BitmapPixel(bitmap, 1, 0), RGB(0, 0, 255));

  ZBImage copy;
  ASSERT_TRUE(copy.LoadFromHBITMAP(bitmap));
  EXPECT_EQ(copy.GetWidth(), 2u);
  EXPECT_FALSE(copy.HasAlpha());  // a GDI bitmap has no alpha channel
  EXPECT_FALSE(copy.SetAlpha(128));
  // The test frees the handle itself, after the copy has been loaded from it.
  DeleteObject(bitmap);
}

TEST_F(SkinImage, SetsOneAlphaForAllPixels) {
  ZBImage image;
  ASSERT_TRUE(image.LoadFromFile(WritePicture({"rr"})));
  ASSERT_TRUE(image.SetAlpha(128));
  m_dc.FillSolidRect(0, 0, 16, 8, RGB(255, 255, 255));
  ASSERT_TRUE(image.DrawWhole(m_dc));
  const COLORREF blended = At(0, 0);
  EXPECT_EQ(GetRValue(blended), 255);
  // Red at alpha 128 over white keeps red at 255, while green and blue fall to 255 * 127 / 255 =
  // 127. The tolerance of 2 allows for rounding in the blend.
  EXPECT_NEAR(GetGValue(blended), 127, 2);
  EXPECT_NEAR(GetBValue(blended), 127, 2);
}

TEST_F(SkinImage, LoadsEachPictureOnceForAllItsPieces) {
  ZBSkinLoader loader;
  const std::string file = WritePicture({"mrbm"}).string();
  auto parse = [&](const std::string& element, std::unique_ptr<_ZB_IMAGEEX>& out) {
    return loader.ParseImage(ZBXMLElement::Parse(element).get(), out);
  };
  std::unique_ptr<_ZB_IMAGEEX> piece, whole, sheetA, sheetB, none;
  // The rect attribute holds x, y, width and height: "1,0,2,1" becomes the edges 1, 0, 3, 1. The
  // two equal masks form an exact magenta key.
  ASSERT_TRUE(parse("<image file=\"" + file + "\" rect=\"1,0,2,1\" minmask=\"255,0,255\" maxmask=\"255,0,255\"/>", piece));
  ASSERT_TRUE(parse("<image file=\"" + file + "\"/>", whole));
  // Compares the pointers, so two equal copies of the picture would not pass.
  EXPECT_EQ(piece->image, whole->image);  // one picture for both
  EXPECT_EQ(CRect(piece->source), CRect(1, 0, 3, 1));
  // Without a rect the source covers the whole 4 x 1 picture, and without masks the key stays
  // kNoColor.
  EXPECT_EQ(CRect(whole->source), CRect(0, 0, 4, 1));
  EXPECT_EQ(piece->minMask, kMagenta);
  EXPECT_EQ(whole->maxMask, kNoColor);
  EXPECT_FALSE(loader.OwnsImage(piece.get()));  // the caller's record

  ASSERT_TRUE(parse("<image resid=\"301\" rect=\"0,0,32,32\"/>", sheetA));
  ASSERT_TRUE(parse("<image resid=\"301\" rect=\"34,0,32,32\"/>", sheetB));
  EXPECT_EQ(sheetA->image, sheetB->image);
  EXPECT_NE(CRect(sheetA->source), CRect(sheetB->source));

  // An absent file, an unknown resource and an element naming neither source all fail, and the
  // output pointer stays null.
  EXPECT_FALSE(parse("<image file=\"" + file + ".missing\"/>", none));
  EXPECT_FALSE(parse("<image resid=\"4711\"/>", none));
  EXPECT_FALSE(parse("<image rect=\"0,0,1,1\"/>", none));
  EXPECT_EQ(none, nullptr);
}

}  // namespace
