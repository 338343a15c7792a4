// Thumbnails decoded on any thread: scaled sizes, the camera's orientation tag, pictures that
// cannot be read, and the icons and MIME types of file types.
#include "platform/ui/shell/ThumbnailLoader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/ui/shell/FileTypeIcon.h"
#include "tests/support/TestHome.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

bool Ffmpeg(const std::string& arguments) {
  return std::system(("ffmpeg -nostdin -y " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

uint32_t Rgb(uint32_t argb) { return argb & 0xFFFFFFu; }

TEST(ThumbnailLoaderTest, ScaledSizesKeepTheAspect) {
  struct Case {
    const char* name;
    int w, h, max, wantW, wantH;
  };
  const Case kCases[] = {
      {"landscape", 320, 240, 128, 128, 96},
      {"portrait", 240, 320, 128, 96, 128},
      {"square", 50, 50, 128, 128, 128},
      {"thin line keeps a pixel", 1000, 1, 128, 128, 1},
      {"zero side", 0, 10, 128, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    int w = -1, h = -1;
    ScaleToMaxSide(c.w, c.h, c.max, w, h);
    EXPECT_EQ(w, c.wantW);
    EXPECT_EQ(h, c.wantH);
  }
}

// A JPEG of a red left half and a blue right half whose orientation tag says "turn a quarter
// clockwise to view".
std::string RotatedJpeg(const fs::path& folder) {
  const fs::path plain = folder / "plain.jpg";
  EXPECT_TRUE(Ffmpeg("-f lavfi -i color=red:s=20x20 -f lavfi -i color=blue:s=20x20 -filter_complex hstack "
                     "-frames:v 1 '" + plain.string() + "'"));
  std::string bytes = ReadFileBytes(plain);
  static const unsigned char kExif[] = {
      0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0,                          // APP1, 34 bytes
      'I', 'I', 0x2A, 0x00, 0x08, 0x00, 0x00, 0x00,                             // little-endian TIFF
      0x01, 0x00,                                                               // one entry
      0x12, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00,  // Orientation = 6
      0x00, 0x00, 0x00, 0x00};
  bytes.insert(2, reinterpret_cast<const char*>(kExif), sizeof kExif);
  return bytes;
}

TEST(ThumbnailLoaderTest, TheOrientationTagTurnsThePicture) {
  const fs::path folder = MakeTempDir("orientation");
  const fs::path turned = folder / "turned.jpg";
  WriteFileBytes(turned, RotatedJpeg(folder));
  ThumbnailLoad load;
  // Loaded on another thread, as the list's worker does.
  bool loaded = false;
  std::thread([&] { loaded = LoadThumbnailPixels(turned, 10, load); }).join();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(load.sourceWidth, 20);
  EXPECT_EQ(load.sourceHeight, 40);
  ASSERT_EQ(load.pixels.width, 5);
  ASSERT_EQ(load.pixels.height, 10);
  const auto pixel = [&](int x, int y) { return Rgb(load.pixels.argb[static_cast<size_t>(y) * 5 + x]); };
  EXPECT_GT((pixel(2, 1) >> 16) & 0xFF, 200u);  // red on top
  EXPECT_GT(pixel(2, 8) & 0xFF, 200u);          // blue below
}

TEST(ThumbnailLoaderTest, FilesThatAreNoPicturesFail) {
  const fs::path folder = MakeTempDir("no-picture");
  WriteFileBytes(folder / "noise.png", std::string(3000, '\x5a'));
  WriteFileBytes(folder / "empty.jpg", "");
  ThumbnailLoad load;
  EXPECT_FALSE(LoadThumbnailPixels(folder / "noise.png", 128, load));
  EXPECT_FALSE(LoadThumbnailPixels(folder / "empty.jpg", 128, load));
  EXPECT_FALSE(LoadThumbnailPixels(folder / "missing.png", 128, load));
  EXPECT_TRUE(load.pixels.IsEmpty());
}

TEST(FileTypeIconTest, TypesAndTheirIconsComeFromTheDesktopDatabases) {
  const fs::path folder = MakeTempDir("types");
  WriteFileBytes(folder / "run.sh", "#!/bin/sh\necho hi\n");
  WriteFileBytes(folder / "app.desktop", "[Desktop Entry]\nType=Application\nExec=xterm\n");
  WriteFileBytes(folder / "notes.txt", "notes");
  WriteFileBytes(folder / "movie.mp4", std::string(64, '\0'));
  WriteFileBytes(folder / "lesson", "#!/bin/sh\necho lesson\n");  // a script by its content
  fs::permissions(folder / "notes.txt", fs::perms::owner_exec, fs::perm_options::add);
  fs::permissions(folder / "movie.mp4", fs::perms::owner_exec, fs::perm_options::add);
  struct Case {
    const char* name;
    bool program;
  };
  const Case kCases[] = {
      {"run.sh", true}, {"app.desktop", true}, {"lesson", true}, {"notes.txt", false}, {"movie.mp4", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsProgramFile(folder / c.name), c.program);
  }
  EXPECT_EQ(GetFileMimeType(folder / "missing.png"), "image/png");

  ThumbnailPixels icon;
  ASSERT_TRUE(LoadFileTypeIcon(folder / "movie.mp4", 48, icon));
  EXPECT_EQ(icon.width, 48);
  EXPECT_EQ(icon.height, 48);
  // Icons keep their transparency: a corner is see-through.
  EXPECT_LT(icon.argb[0] >> 24, 255u);
}

}  // namespace
