#include "platform/ui/impl/LargePixels.h"

#include <sys/mman.h>

#include <cstdint>
#include <limits>

namespace platform::ui::detail {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Smaller pictures (a view's worth) come from the ordinary heap, which reuses freed memory.
constexpr std::size_t kLargeBytes = std::size_t{16} << 20;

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

}  // namespace

QImage LargeImage(int width, int height, QImage::Format format) {
  if (width <= 0 || height <= 0 || format == QImage::Format_Invalid) return {};
  const int depth = QImage::toPixelFormat(format).bitsPerPixel();
  const std::int64_t bytesPerLine = (static_cast<std::int64_t>(width) * depth + 31) / 32 * 4;
  const std::int64_t bytes = bytesPerLine * height;
  if (bytesPerLine > std::numeric_limits<int>::max() || static_cast<std::size_t>(bytes) < kLargeBytes) {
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

}  // namespace platform::ui::detail
