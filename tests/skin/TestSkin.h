// Test skins for the skinned objects: a sprite sheet of plain coloured blocks registered as a
// "png" resource, and skin documents written around it, so that tests can tell every drawn
// pixel by its colour. Thread: the UI thread.
#pragma once

#include <memory>
#include <string>

#include "platform/base/Geometry.h"
#include "skin/parse/ZBSkinLoader.h"

namespace testing_support {

// The resource number of the test sheet.
inline constexpr int kTestSheetNumber = 9001;

// Colours of the blocks on the test sheet.
inline constexpr COLORREF kRed = RGB(255, 0, 0);
inline constexpr COLORREF kGreen = RGB(0, 255, 0);
inline constexpr COLORREF kBlue = RGB(0, 0, 255);
inline constexpr COLORREF kYellow = RGB(255, 255, 0);
inline constexpr COLORREF kCyan = RGB(0, 255, 255);
inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kOrange = RGB(255, 128, 0);
inline constexpr COLORREF kPurple = RGB(128, 0, 128);
inline constexpr COLORREF kGrey = RGB(128, 128, 128);
inline constexpr COLORREF kOlive = RGB(128, 128, 0);
inline constexpr COLORREF kMagenta = RGB(255, 0, 255);
// What tests paint their canvases with before drawing.
inline constexpr COLORREF kCanvas = RGB(1, 2, 3);

// Where the blocks lie on the test sheet (x, y, w, h), as a skin document writes rectangles:
//   TopLeft 3x3 red, TopRight 3x3 green, BottomLeft 3x3 blue, BottomRight 3x3 yellow,
//   Top 8x3 (cyan | white halves), Bottom 8x3 (the same), Left and Right 3x8 (orange over
//   purple), Middle 4x4 (grey | olive halves), TopHot, TopDown and TopDisable 8x3 in red,
//   blue and grey, four 16x16 sprites (green, yellow, blue, grey) framed by one magenta pixel,
//   and a 40x30 picture of two halves (white | olive) with transparent top-left corner pixels.
inline constexpr const char* kTopLeft = "0,0,3,3";
inline constexpr const char* kTopRight = "3,0,3,3";
inline constexpr const char* kBottomLeft = "6,0,3,3";
inline constexpr const char* kBottomRight = "9,0,3,3";
inline constexpr const char* kTop = "12,0,8,3";
inline constexpr const char* kLeft = "20,0,3,8";
inline constexpr const char* kRight = "23,0,3,8";
inline constexpr const char* kBottom = "26,0,8,3";
inline constexpr const char* kMiddle = "34,0,4,4";
inline constexpr const char* kTopHot = "38,0,8,3";
inline constexpr const char* kTopDown = "38,3,8,3";
inline constexpr const char* kTopDisable = "38,6,8,3";
inline constexpr const char* kSpriteNormal = "0,16,16,16";
inline constexpr const char* kSpriteHover = "16,16,16,16";
inline constexpr const char* kSpriteDown = "32,16,16,16";
inline constexpr const char* kSpriteDisable = "48,16,16,16";
inline constexpr const char* kPicture = "64,0,40,30";

// Draws and registers the test sheet (once per process).
void RegisterTestSheet();

// The Public section every test document starts with: the sheet as image "sheet" (magenta
// keyed out) and "plain" (no key), the picture as "picture", the colour "back" (10,20,30),
// "line" (200,100,50) and the fonts "f12" and "f14b".
std::string TestPublicSection();

// A loader over a document of the test Public section and the given WindowSkin sections.
std::unique_ptr<ZBSkinLoader> LoadTestSkin(const std::string& windowSkins);

}  // namespace testing_support
