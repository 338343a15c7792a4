// The system's icons: the message-box icons and the application icon, shared, at the size
// asked for, transparent around a picture of the right colour.
#include <algorithm>
#include <set>

#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObject.h"
#include "platform/ui/gdi/Icon.h"
#include "tests/platform/ui/UiTest.h"

namespace uitest {
namespace {

using platform::ui::testing::BitmapAlpha;
using platform::ui::testing::BitmapPixel;

class SystemIconTest : public UiTest {};

// The colour bitmap of an icon; the caller deletes it.
HBITMAP ColourOf(HICON icon, SIZE* size) {
  ICONINFO info;
  if (!GetIconInfo(icon, &info)) return nullptr;
  BITMAP bitmap;
  GetObject(info.hbmColor, sizeof bitmap, &bitmap);
  *size = SIZE{bitmap.bmWidth, bitmap.bmHeight};
  return info.hbmColor;
}

TEST_F(SystemIconTest, EachIconIsSharedSizedAndColouredForItsMeaning) {
  struct Case {
    const char* name;
    const char* id;
    int dominant;  // 0 red, 1 green, 2 blue: the strongest channel at the sample point
    POINT sample;  // a point of the picture's body, off its mark
  };
  const Case kCases[] = {
      {"error", IDI_ERROR, 0, {6, 16}},
      {"question", IDI_QUESTION, 2, {6, 16}},
      {"warning", IDI_WARNING, 0, {10, 24}},  // amber: red above blue
      {"information", IDI_INFORMATION, 2, {6, 16}},
      {"application", IDI_APPLICATION, 2, {16, 8}},  // its title bar
  };
  std::set<HICON> distinct;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    HICON icon = LoadIcon(nullptr, c.id);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIcon(nullptr, c.id), icon) << "shared";
    distinct.insert(icon);
    DestroyIcon(icon);
    SIZE size;
    HBITMAP colour = ColourOf(icon, &size);
    ASSERT_NE(colour, nullptr) << "a shared icon outlives DestroyIcon";
    EXPECT_EQ(size.cx, 32);
    EXPECT_EQ(size.cy, 32);
    EXPECT_EQ(BitmapAlpha(colour, 0, 0), 0) << "the corner is transparent";
    EXPECT_EQ(BitmapAlpha(colour, c.sample.x, c.sample.y), 255);
    const COLORREF p = BitmapPixel(colour, c.sample.x, c.sample.y);
    const int channels[] = {GetRValue(p), GetGValue(p), GetBValue(p)};
    EXPECT_EQ(std::max_element(std::begin(channels), std::end(channels)) - std::begin(channels), c.dominant);
    DeleteObject(colour);
  }
  EXPECT_EQ(distinct.size(), std::size(kCases));
  EXPECT_EQ(LoadIcon(nullptr, IDI_HAND), LoadIcon(nullptr, IDI_ERROR));
}

TEST_F(SystemIconTest, LoadImageDrawsTheSizeAskedFor) {
  HICON small = static_cast<HICON>(LoadImage(nullptr, IDI_WARNING, IMAGE_ICON, 16, 16, 0));
  SIZE size;
  HBITMAP colour = ColourOf(small, &size);
  EXPECT_EQ(size.cx, 16);
  EXPECT_EQ(size.cy, 16);
  DeleteObject(colour);
  EXPECT_NE(small, LoadIcon(nullptr, IDI_WARNING));
}

TEST_F(SystemIconTest, PictureOfTheIcons) {
  const char* ids[] = {IDI_ERROR, IDI_QUESTION, IDI_WARNING, IDI_INFORMATION, IDI_APPLICATION};
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  bitmap.CreateBitmap(5 * 48 + 8, 56 + 40, 1, 32, nullptr);
  CBitmap* old = dc.SelectObject(&bitmap);
  dc.FillSolidRect(0, 0, 5 * 48 + 8, 56, RGB(255, 255, 255));
  dc.FillSolidRect(0, 56, 5 * 48 + 8, 40, RGB(49, 49, 49));  // the dark skin's message box
  for (int i = 0; i < 5; ++i) {
    HICON icon = LoadIcon(nullptr, ids[i]);
    DrawIcon(dc.GetSafeHdc(), 8 + 48 * i, 12, icon);
    DrawIconEx(dc.GetSafeHdc(), 8 + 48 * i + 8, 68, icon, 16, 16, 0, nullptr, DI_NORMAL);
  }
  dc.SelectObject(old);
  const HBITMAP drawn = static_cast<HBITMAP>(bitmap.m_hObject);
  EXPECT_TRUE(platform::ui::testing::SaveBitmap(drawn, Png("system-icons")));
  // Each icon, large on white and small on the dark message box, covers part of its cell, and
  // no two large ones are alike.
  const auto cell = [&](int left, int top, int size) {
    std::vector<COLORREF> pixels;
    for (int y = top; y < top + size; ++y) {
      for (int x = left; x < left + size; ++x) pixels.push_back(BitmapPixel(drawn, x, y));
    }
    return pixels;
  };
  std::vector<std::vector<COLORREF>> large;
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    large.push_back(cell(8 + 48 * i, 12, 32));
    const auto small = cell(8 + 48 * i + 8, 68, 16);
    EXPECT_GT(std::count_if(large.back().begin(), large.back().end(), [](COLORREF p) { return p != RGB(255, 255, 255); }), 100);
    EXPECT_GT(std::count_if(small.begin(), small.end(), [](COLORREF p) { return p != RGB(49, 49, 49); }), 30);
    for (int j = 0; j < i; ++j) EXPECT_NE(large[j], large.back()) << j;
  }
}

}  // namespace
}  // namespace uitest
