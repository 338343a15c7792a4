// Resources compiled into the program: documents, pictures, icons and cursors by type and
// number.
#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdiplus/Gdiplus.h"
#include "platform/ui/gdi/Icon.h"
#include "platform/ui/gdi/Resource.h"
#include "tests/platform/ui/UiTest.h"

namespace uitest {
namespace {

using platform::ui::testing::BitmapAlpha;
using platform::ui::testing::BitmapPixel;

std::string ResourceBytes(const char* type, int id) {
  HRSRC found = FindResource(AfxGetResourceHandle(), MAKEINTRESOURCE(id), type);
  if (!found) return std::string();
  const auto* bytes = static_cast<const char*>(LockResource(LoadResource(AfxGetResourceHandle(), found)));
  return std::string(bytes, SizeofResource(AfxGetResourceHandle(), found));
}

std::string DataFile(const char* name) {
  return testing_support::ReadFileBytes(std::filesystem::path(VELMAR_SOURCE_DIR) / "tests/platform/ui/data" / name);
}

class ResourceTest : public UiTest {};

TEST_F(ResourceTest, CompiledInFilesAreFoundByTypeAndNumber) {
  EXPECT_EQ(ResourceBytes("xml", 129), DataFile("skin.xml"));
  EXPECT_EQ(ResourceBytes("XML", 129), DataFile("skin.xml")) << "types compare without case";
  EXPECT_EQ(ResourceBytes("png", 300), DataFile("sprite.png"));
  EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(129), "png"), nullptr);
  EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(130), "xml"), nullptr);
  platform::ui::RegisterResourceCopy("txt", "Greeting", "你好");
  HRSRC named = FindResource(nullptr, "GREETING", "TXT");
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(SizeofResource(nullptr, named), 6u);
}

TEST_F(ResourceTest, APictureResourceDecodes) {
  const std::string bytes = ResourceBytes("png", 300);
  std::unique_ptr<Gdiplus::Bitmap> sprite(Gdiplus::Bitmap::FromMemory(bytes.data(), bytes.size()));
  ASSERT_EQ(sprite->GetLastStatus(), Gdiplus::Ok);
  Gdiplus::Color pixel;
  sprite->GetPixel(3, 3, &pixel);
  EXPECT_EQ(pixel.ToCOLORREF(), RGB(0, 160, 0));
  sprite->GetPixel(0, 0, &pixel);
  EXPECT_EQ(pixel.GetA(), 0);
  EXPECT_EQ(sprite->GetPixelFormat(), Gdiplus::PixelFormat32bppARGB);
}

TEST_F(ResourceTest, IconsComeInTheSizeAskedForAndDraw) {
  HICON large = LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(128));
  ASSERT_NE(large, nullptr);
  HICON small = static_cast<HICON>(LoadImage(AfxGetInstanceHandle(), MAKEINTRESOURCE(128), IMAGE_ICON, 16, 16, 0));
  ASSERT_NE(small, nullptr);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, 64, 32);
  CBitmap* old = dc.SelectObject(&bitmap);
  dc.FillSolidRect(0, 0, 64, 32, RGB(255, 255, 255));
  EXPECT_TRUE(DrawIconEx(dc, 0, 0, large, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_TRUE(DrawIconEx(dc, 40, 0, small, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(BitmapPixel(bitmap, 31, 31), RGB(255, 0, 0)) << "the 32-pixel entry";
  EXPECT_EQ(BitmapPixel(bitmap, 55, 15), RGB(0, 0, 255)) << "the 16-pixel entry";
  EXPECT_EQ(BitmapPixel(bitmap, 56, 16), RGB(255, 255, 255));
  dc.SelectObject(old);
  EXPECT_TRUE(DestroyIcon(small));
  EXPECT_EQ(LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(999)), nullptr);
}

TEST_F(ResourceTest, CursorResourcesKeepTheirHotSpotAndAreShared) {
  HCURSOR pointer = LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(200));
  ASSERT_NE(pointer, nullptr);
  EXPECT_EQ(LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(200)), pointer);
  ICONINFO info;
  ASSERT_TRUE(GetIconInfo(pointer, &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 5u);
  EXPECT_EQ(info.yHotspot, 7u);
  EXPECT_EQ(BitmapAlpha(info.hbmColor, 10, 20), 255) << "the arrow lies below the diagonal";
  EXPECT_EQ(BitmapAlpha(info.hbmColor, 20, 10), 0);
  DeleteObject(info.hbmColor);
  EXPECT_TRUE(DestroyCursor(pointer)) << "shared cursors stay";
  EXPECT_NE(LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(200)), nullptr);
  EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), LoadCursor(nullptr, IDC_ARROW));
}

}  // namespace
}  // namespace uitest
