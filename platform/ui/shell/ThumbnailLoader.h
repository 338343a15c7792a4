// Pictures made small enough for a list cell, decoded on whatever thread asks. The result is
// plain 32-bit pixels, never a window-system object, so a worker can make it and hand it to
// the UI thread, which wraps it in whatever it draws with.
// Thread: any.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

// Rows top-down, one 0xAARRGGBB value per pixel (the byte order of a 32-bit DIB).
struct ThumbnailPixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;

  bool IsEmpty() const { return width <= 0 || height <= 0 || argb.empty(); }
};

struct ThumbnailLoad {
  ThumbnailPixels pixels;
  // The picture's own size, after its stored orientation was applied.
  int sourceWidth = 0;
  int sourceHeight = 0;
};

enum class Transparency { OverWhite, Keep };

// Decodes the picture file scaled so that its longer side is `maxSide` (the aspect kept, the
// shorter side by integer arithmetic), or unscaled when maxSide is 0 or less. The camera's
// orientation tag is honoured. Transparent parts are laid over white, as a list shows
// pictures, unless they are kept (icons).
// False when the file is missing, is no picture this system can read, or has a zero side.
bool LoadThumbnailPixels(const std::filesystem::path& file, int maxSide, ThumbnailLoad& out,
                         Transparency transparency = Transparency::OverWhite);
// The same for a picture already in memory (an encoded file's bytes), laid over white.
bool LoadThumbnailPixelsFromData(const void* data, size_t size, int maxSide, ThumbnailLoad& out);

// The thumbnail size of a w x h picture for a longest side of maxSide: maxSide x maxSide,
// then the shorter side maxSide * short / long. Zero sides give 0 x 0.
void ScaleToMaxSide(int width, int height, int maxSide, int& outWidth, int& outHeight);

// The whole picture stretched to width x height (the aspect not kept), laid over white.
bool LoadStretchedPixels(const std::filesystem::path& file, int width, int height, ThumbnailPixels& out);
