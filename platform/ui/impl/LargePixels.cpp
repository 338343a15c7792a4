#include "platform/ui/impl/LargePixels.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <vector>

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

// Memory the process has touched costs a memset to clear; fresh memory a fault and the
// kernel's clearing for each page, at start-up most of the first paint's time on a 4K
// screen (measured on a virtual machine at 0.3 to 0.7 GB/s, against 20 GB/s for memset).
// A start frees large pictures (a back buffer's finer copy, a surface replaced at a
// resize) shortly before it makes others of about their size: the last few freed are kept
// for those.
constexpr std::size_t kKeptMappings = 3;
constexpr std::size_t kKeptBytes = std::size_t{96} << 20;

struct Kept {
  std::mutex lock;
  std::deque<Mapping*> mappings;  // guarded by lock; oldest first; owned here until taken
};

// Never destroyed: pictures held by other statics (shared blank surfaces, a spare finer
// copy) come back here while the process ends.
Kept& TheKept() {
  static auto* kept = new Kept;
  return *kept;
}

void Release(Mapping* mapping) {
  ::munmap(mapping->start, mapping->length);
  delete mapping;
}

void Unmap(void* info) {
  // The mapping handed to the image at its making comes back here with the last copy.
  std::vector<Mapping*> gone;
  {
    Kept& kept = TheKept();
    std::lock_guard lock(kept.lock);
    kept.mappings.push_back(static_cast<Mapping*>(info));
    std::size_t bytes = 0;
    for (const Mapping* m : kept.mappings) bytes += m->length;
    while (!kept.mappings.empty() && (kept.mappings.size() > kKeptMappings || bytes > kKeptBytes)) {
      bytes -= kept.mappings.front()->length;
      gone.push_back(kept.mappings.front());
      kept.mappings.pop_front();
    }
  }
  for (Mapping* mapping : gone) Release(mapping);
}

// The smallest kept mapping of at least `length` bytes that wastes less than half of
// itself; null when there is none.
Mapping* TakeKept(std::size_t length) {
  Kept& kept = TheKept();
  std::lock_guard lock(kept.lock);
  auto best = kept.mappings.end();
  for (auto it = kept.mappings.begin(); it != kept.mappings.end(); ++it) {
    if ((*it)->length < length || (*it)->length / 2 > length) continue;
    if (best == kept.mappings.end() || (*it)->length < (*best)->length) best = it;
  }
  if (best == kept.mappings.end()) return nullptr;
  Mapping* mapping = *best;
  kept.mappings.erase(best);
  return mapping;
}

Mapping* MapFresh(std::size_t length) {
  // One huge page more than needed, so that the start can be put on a huge page's boundary.
  void* mapped = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto base = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (base + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > base) ::munmap(mapped, aligned - base);
  const std::uintptr_t end = base + length + kHugePage;
  if (end > aligned + length) ::munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
  auto* start = reinterpret_cast<void*>(aligned);
  // Without huge pages the memory is still good, only slower to touch the first time.
  ::madvise(start, length, MADV_HUGEPAGE);
  return new Mapping{start, length};  // owned by the caller's image from here; Unmap frees it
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
  Mapping* mapping = TakeKept(length);
  if (mapping) std::memset(mapping->start, 0, static_cast<std::size_t>(bytes));
  else mapping = MapFresh(length);
  if (!mapping) return {};
  void* start = mapping->start;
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
