#include "platform/ui/impl/LargePixels.h"

#include <sys/mman.h>

#include <cstdint>
#include <limits>

namespace platform::ui::detail {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Smaller pictures (a view's worth) come from the ordinary heap, which reuses freed memory.
constexpr std::size_t kLargeBytes = std::size_t{16} << 20;
// Surfaces are few and seldom freed: rounding one up to whole huge pages costs at most half
// as much again from here on, and a 1080p view's surface (6 MB) less than a tenth.
constexpr std::size_t kLargeSurfaceBytes = std::size_t{4} << 20;

struct Mapping {
  void* start = nullptr;
  std::size_t length = 0;
};

void Unmap(void* info) {
  // The mapping handed to the image at its making comes back here with the last copy.
  auto* mapping = static_cast<Mapping*>(info);
  ::munmap(mapping->start, mapping->length);
  delete mapping;
}

// Pixel memory for pictures of millions of pixels. Fresh memory costs the kernel one fault
// for each 4 KiB page on its first touch: for a 6000 x 4000 photo (96 MB) that took longer,
// on a loaded machine, than decoding the photo. Memory that asks for huge pages faults once
// for each 2 MiB where the kernel gives them (it does for those that ask unless switched off).
QImage PixelsFrom(int width, int height, QImage::Format format, std::size_t hugeFrom) {
  if (width <= 0 || height <= 0 || format == QImage::Format_Invalid) return {};
  const int depth = QImage::toPixelFormat(format).bitsPerPixel();
  const std::int64_t bytesPerLine = (static_cast<std::int64_t>(width) * depth + 31) / 32 * 4;
  const std::int64_t bytes = bytesPerLine * height;
  if (bytesPerLine > std::numeric_limits<int>::max() || static_cast<std::size_t>(bytes) < hugeFrom) {
    QImage image(width, height, format);
    if (!image.isNull()) image.fill(0);
    return image;
  }
  const std::size_t length = (static_cast<std::size_t>(bytes) + kHugePage - 1) / kHugePage * kHugePage;
  // One huge page more than needed, so that the start can be put on a huge page's boundary.
  void* mapped = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return {};
  const auto base = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (base + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > base) ::munmap(mapped, aligned - base);
  const std::uintptr_t end = base + length + kHugePage;
  if (end > aligned + length) ::munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
  auto* start = reinterpret_cast<void*>(aligned);
  // Without huge pages the memory is still good, only slower to touch the first time.
  ::madvise(start, length, MADV_HUGEPAGE);
  auto* mapping = new Mapping{start, length};  // owned by the image from here; Unmap frees it
  QImage image(static_cast<uchar*>(start), width, height, static_cast<qsizetype>(bytesPerLine), format, Unmap, mapping);
  if (image.isNull()) Unmap(mapping);
  return image;
}

}  // namespace

QImage LargeImage(int width, int height, QImage::Format format) {
  return PixelsFrom(width, height, format, kLargeBytes);
}

QImage SurfaceImage(int width, int height, QImage::Format format) {
  return PixelsFrom(width, height, format, kLargeSurfaceBytes);
}

}  // namespace platform::ui::detail
