/*
 * Paints a 128x32 sprite sheet, saves it as a PNG, registers its bytes as a "png" resource and
 * builds skin documents whose images refer to it by number. LoadTestSkin ties the steps together:
 * it registers the sheet first, then wraps the Public section and the caller's WindowSkin text in
 * one ZBSkin root and loads that. Most blocks are painted from the same rectangle strings that
 * skin documents can quote, so the drawn block and the quoted rectangle stay in step.
 */
#include "tests/skin/TestSkin.h"

#include <gtest/gtest.h>

#include "platform/ui/gdiplus/Gdiplus.h"
#include "platform/ui/gdi/Resource.h"
#include "skin/parse/ZBParseBase.h"
#include "tests/support/TestHome.h"

namespace testing_support {
namespace {

Gdiplus::Color Opaque(COLORREF c) { return Gdiplus::Color(255, GetRValue(c), GetGValue(c), GetBValue(c)); }

// The parser turns "3,0,3,3" into edges, so x runs from 3 to 5 and y from 0 to 2; right and bottom
// are exclusive.
void Fill(Gdiplus::Bitmap& sheet, const char* where, COLORREF color) {
  RECT r;
  ZBParseBase::ParseRectValue(where, r);
  for (LONG y = r.top; y < r.bottom; ++y) {
    for (LONG x = r.left; x < r.right; ++x) sheet.SetPixel(x, y, Opaque(color));
  }
}

// The left half in one colour, the right half in another.
void Halves(Gdiplus::Bitmap& sheet, const char* where, COLORREF left, COLORREF right) {
  RECT r;
  ZBParseBase::ParseRectValue(where, r);
  // For "12,0,8,3" the middle is 16: columns 12 to 15 take the first colour, 16 to 19 the second.
  const LONG middle = (r.left + r.right) / 2;
  for (LONG y = r.top; y < r.bottom; ++y) {
    for (LONG x = r.left; x < r.right; ++x) sheet.SetPixel(x, y, Opaque(x < middle ? left : right));
  }
}

// The one-pixel frame has the colour that the image "sheet" masks out, so a 16x16 sprite shows
// only its inner 14x14 pixels there.
void Sprite(Gdiplus::Bitmap& sheet, const char* where, COLORREF inside) {
  RECT r;
  ZBParseBase::ParseRectValue(where, r);
  for (LONG y = r.top; y < r.bottom; ++y) {
    for (LONG x = r.left; x < r.right; ++x) {
      const bool frame = x == r.left || y == r.top || x == r.right - 1 || y == r.bottom - 1;
      sheet.SetPixel(x, y, Opaque(frame ? kMagenta : inside));
    }
  }
}

}  // namespace

void RegisterTestSheet() {
  // The initializer of a static local runs once, so later calls neither repaint nor register
  // again.
  static const bool registered = [] {
    Gdiplus::Bitmap sheet(128, 32, Gdiplus::PixelFormat32bppARGB);
    Fill(sheet, kTopLeft, kRed);
    Fill(sheet, kTopRight, kGreen);
    Fill(sheet, kBottomLeft, kBlue);
    Fill(sheet, kBottomRight, kYellow);
    Halves(sheet, kTop, kCyan, kWhite);
    Halves(sheet, kBottom, kCyan, kWhite);
    // Halves splits only left from right, so kLeft and kRight are painted as two stacked 3x4
    // pieces each.
    Fill(sheet, "20,0,3,4", kOrange);
    Fill(sheet, "20,4,3,4", kPurple);
    Fill(sheet, "23,0,3,4", kOrange);
    Fill(sheet, "23,4,3,4", kPurple);
    Halves(sheet, kMiddle, kGrey, kOlive);
    Fill(sheet, kTopHot, kRed);
    Fill(sheet, kTopDown, kBlue);
    Fill(sheet, kTopDisable, kGrey);
    Sprite(sheet, kSpriteNormal, kGreen);
    Sprite(sheet, kSpriteHover, kYellow);
    Sprite(sheet, kSpriteDown, kBlue);
    Sprite(sheet, kSpriteDisable, kGrey);
    Halves(sheet, kPicture, kWhite, kOlive);
    // The picture's top-left corner is cut round: three fully transparent pixels.
    for (const POINT p : {POINT{64, 0}, POINT{65, 0}, POINT{64, 1}}) sheet.SetPixel(p.x, p.y, Gdiplus::Color(0, 0, 0, 0));
    const auto path = MakeTempDir("sheet") / "sheet.png";
    EXPECT_EQ(sheet.Save(path.string().c_str(), Gdiplus::ImageFormat::Png), Gdiplus::Ok);
    platform::ui::RegisterResourceCopy("png", MAKEINTRESOURCE(kTestSheetNumber), ReadFileBytes(path));
    return true;
  }();
  (void)registered;
}

std::string TestPublicSection() {
  // All three images share one resource and differ only in mask and Rect.
  const std::string sheet = std::to_string(kTestSheetNumber);
  return "<Public>"
         "<Colors><Color Name=\"back\" Value=\"10,20,30\"/><Color Name=\"line\" Value=\"200,100,50\"/></Colors>"
         "<Fonts><Font Name=\"f12\" Face=\"Arial\" Size=\"12\"/>"
         "<Font Name=\"f14b\" Face=\"Arial\" Size=\"14\" Weight=\"Bold\"/></Fonts>"
         "<Images><Image Name=\"sheet\" ResId=\"" + sheet + "\" MinMask=\"255,0,255\" MaxMask=\"255,0,255\"/>"
         "<Image Name=\"plain\" ResId=\"" + sheet + "\"/>"
         "<Image Name=\"picture\" ResId=\"" + sheet + "\" Rect=\"" + kPicture + "\"/></Images>"
         "</Public>";
}

std::unique_ptr<ZBSkinLoader> LoadTestSkin(const std::string& windowSkins) {
  RegisterTestSheet();
  auto loader = std::make_unique<ZBSkinLoader>();
  const std::string document = "<ZBSkin>" + TestPublicSection() + windowSkins + "</ZBSkin>";
  // A document that fails to load marks the test as failed but still returns the loader, since
  // ASSERT cannot leave a function that returns a value.
  EXPECT_TRUE(loader->LoadFromBuffer(document));
  return loader;
}

}  // namespace testing_support
