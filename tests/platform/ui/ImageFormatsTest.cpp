// Pictures read from memory. A test program of its own: what it checks is which libraries the
// process has loaded, and other tests load the toolkit's image plugins.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "platform/ui/gdiplus/Gdiplus.h"
#include "platform/ui/impl/GdiplusData.h"
#include "tests/platform/ui/UiTest.h"

namespace uitest {
namespace {

using namespace Gdiplus;

class ImageFormatsTest : public UiTest {};

// The toolkit's image plugins mapped into this process, by file name.
std::set<std::string> MappedImagePlugins() {
  std::set<std::string> plugins;
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    const std::size_t at = line.find("/imageformats/");
    if (at != std::string::npos) plugins.insert(line.substr(at + 14));
  }
  return plugins;
}

// A 2 x 1 BMP of 24-bit pixels, written by hand: the toolkit's writers load every image plugin.
std::string TwoPixelBmp() {
  std::string bytes = "BM";
  const auto put = [&bytes](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  for (const auto& [value, size] : std::initializer_list<std::pair<std::uint32_t, int>>{
           {62, 4}, {0, 4}, {54, 4},                                      // file header
           {40, 4}, {2, 4}, {1, 4}, {1, 2}, {24, 2}, {0, 4}, {8, 4},      // info header
           {2835, 4}, {2835, 4}, {0, 4}, {0, 4},
           {0x1EC80A, 3}, {0xFFFFFF, 3}, {0, 2}}) {  // blue-green-red, white, a row's padding
    put(value, size);
  }
  return bytes;
}

// Reading a picture whose format its bytes show must not ask every image plugin of the toolkit
// whether it knows it: that loads a dozen libraries, at every start, for the skin's PNGs.
TEST_F(ImageFormatsTest, APictureOfAKnownFormatIsReadWithoutLoadingOtherImagePlugins) {
  ASSERT_TRUE(MappedImagePlugins().empty());
  const std::string png =
      testing_support::ReadFileBytes(std::filesystem::path(VELMAR_SOURCE_DIR) / "tests/platform/ui/data/sprite.png");
  std::unique_ptr<Bitmap> sprite(Bitmap::FromMemory(png.data(), png.size()));
  ASSERT_EQ(sprite->GetLastStatus(), Ok);
  EXPECT_EQ(sprite->GetWidth(), 8u);
  const std::string bmp = TwoPixelBmp();
  std::unique_ptr<Bitmap> two(Bitmap::FromMemory(bmp.data(), bmp.size()));
  ASSERT_EQ(two->GetLastStatus(), Ok);
  Color pixel;
  two->GetPixel(0, 0, &pixel);
  EXPECT_EQ(pixel.GetValue(), Color(30, 200, 10).GetValue());
  // The finer art of a skin picture: its header is read at load, its pixels at the first drawing.
  Bitmap half(4, 4, PixelFormat32bppARGB);
  ASSERT_TRUE(platform::ui::GiveFinerArt(half, png.data(), png.size(), 2));
  EXPECT_NE(platform::ui::detail::FineArt(half, 2), nullptr);
  EXPECT_EQ(MappedImagePlugins(), std::set<std::string>{});

  // A format the bytes do not show is still found, through the plugins.
  const auto tiffPath = testing_support::MakeTempDir("formats") / "picture.tif";
  ASSERT_EQ(sprite->Save(tiffPath.c_str(), ImageFormat::Tiff), Ok);
  const std::string tiff = testing_support::ReadFileBytes(tiffPath);
  std::unique_ptr<Bitmap> scan(Bitmap::FromMemory(tiff.data(), tiff.size()));
  ASSERT_EQ(scan->GetLastStatus(), Ok);
  EXPECT_EQ(scan->GetWidth(), 8u);
}

}  // namespace
}  // namespace uitest
