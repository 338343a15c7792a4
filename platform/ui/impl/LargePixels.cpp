#include "platform/ui/impl/LargePixels.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/Thread.h"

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
  bool zero = false;  // made ahead and never written since: needs no clearing
  std::chrono::steady_clock::time_point until;  // made ahead: given back from then on if not taken
};

// Memory the process has touched costs a memset to clear; fresh memory a fault and the
// kernel's clearing for each page, at start-up most of the first paint's time on a 4K
// screen (measured on a virtual machine at 0.3 to 0.7 GB/s, against 20 GB/s for memset).
// A start frees large pictures (a back buffer's finer copy, a surface replaced at a
// resize) shortly before it makes others of about their size: the last few freed are kept
// for those.
constexpr std::size_t kKeptMappings = 3;
constexpr std::size_t kKeptBytes = std::size_t{96} << 20;

// Made ahead: memory that a start is about to ask for, touched on threads of their own so
// that the kernel clears it beside the start instead of on the UI thread at the first paint.
constexpr int kAheadMakers = 4;
constexpr std::size_t kMostAheadBytes = std::size_t{256} << 20;
// Memory to fault in goes to the makers in pieces of this size, so that they share it.
constexpr std::size_t kFaultPiece = std::size_t{4} << 20;

struct Range {
  std::uintptr_t start = 0;
  std::size_t length = 0;
};

struct Kept {
  std::mutex lock;
  // Guarded by lock:
  std::deque<Mapping*> mappings;  // freed ones, oldest first; owned here until taken
  std::vector<Mapping*> ahead;    // made ahead, all zero; owned here until taken or given back
  std::deque<std::size_t> toMake;  // lengths still to be made ahead
  std::deque<Range> toFault;       // page-aligned pieces of memory to fault in
  std::vector<std::jthread> makers;
  std::chrono::steady_clock::time_point makersUntil;  // the makers stop then
  std::condition_variable_any wake;                   // work to do, or the makers stop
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
    static_cast<Mapping*>(info)->zero = false;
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

// The smallest mapping of `from` of at least `length` bytes that wastes less than half of
// itself; from.end() when there is none.
template <typename List>
typename List::iterator BestFit(List& from, std::size_t length) {
  auto best = from.end();
  for (auto it = from.begin(); it != from.end(); ++it) {
    if ((*it)->length < length || (*it)->length / 2 > length) continue;
    if (best == from.end() || (*it)->length < (*best)->length) best = it;
  }
  return best;
}

// A mapping made ahead if one fits, else a freed one; null when there is none.
Mapping* TakeKept(std::size_t length) {
  Kept& kept = TheKept();
  std::lock_guard lock(kept.lock);
  if (const auto ahead = BestFit(kept.ahead, length); ahead != kept.ahead.end()) {
    Mapping* mapping = *ahead;
    kept.ahead.erase(ahead);
    return mapping;
  }
  const auto freed = BestFit(kept.mappings, length);
  if (freed == kept.mappings.end()) return nullptr;
  Mapping* mapping = *freed;
  kept.mappings.erase(freed);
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
  return new Mapping{start, length, false, {}};  // owned by the caller's image from here; Unmap frees it
}

std::size_t MappedLength(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

// Gives back what was made ahead and not taken by `now` (all of it when stopping).
void GiveBackAhead(std::chrono::steady_clock::time_point now) {
  std::vector<Mapping*> gone;
  {
    Kept& kept = TheKept();
    std::lock_guard lock(kept.lock);
    const auto due = std::partition(kept.ahead.begin(), kept.ahead.end(), [&](const Mapping* m) { return m->until > now; });
    gone.assign(due, kept.ahead.end());
    kept.ahead.erase(due, kept.ahead.end());
  }
  for (Mapping* mapping : gone) Release(mapping);
}

void MakeAhead(std::stop_token stop, std::chrono::steady_clock::time_point until) {
  Kept& kept = TheKept();
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  for (;;) {
    std::size_t length = 0;
    Range range;
    {
      std::unique_lock lock(kept.lock);
      kept.wake.wait_until(lock, stop, until, [&] { return !kept.toFault.empty() || !kept.toMake.empty(); });
      if (stop.stop_requested()) break;
      // Memory to fault in first: a window is about to be painted into it.
      if (!kept.toFault.empty()) {
        range = kept.toFault.front();
        kept.toFault.pop_front();
      } else if (!kept.toMake.empty()) {
        length = kept.toMake.front();
        kept.toMake.pop_front();
      } else {
        kept.toFault.clear();
        break;  // the time is up
      }
    }
    if (range.length) {
      // The kernel's faults without a byte changed; a range unmapped meanwhile only fails.
      ::madvise(reinterpret_cast<void*>(range.start), range.length, MADV_POPULATE_WRITE);
      continue;
    }
    Mapping* mapping = MapFresh(length);
    if (!mapping) continue;
    // One write per page: where the kernel gave no huge page, each small one faults alone.
    auto* bytes = static_cast<volatile unsigned char*>(mapping->start);
    for (std::size_t at = 0; at < mapping->length; at += page) bytes[at] = 0;
    mapping->zero = true;
    mapping->until = until;
    std::lock_guard lock(kept.lock);
    kept.ahead.push_back(mapping);
  }
  GiveBackAhead(stop.stop_requested() ? std::chrono::steady_clock::time_point::max() : until);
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
  const std::size_t length = MappedLength(static_cast<std::size_t>(bytes));
  Mapping* mapping = TakeKept(length);
  if (!mapping) mapping = MapFresh(length);
  else if (!mapping->zero) std::memset(mapping->start, 0, static_cast<std::size_t>(bytes));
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

void MakePixelsAhead(const std::vector<std::size_t>& pictureBytes, std::chrono::milliseconds keep) {
  Kept& kept = TheKept();
  std::lock_guard lock(kept.lock);
  std::size_t total = 0;
  for (const std::size_t bytes : pictureBytes) {
    // Smaller ones come from the heap: nothing made ahead would be asked for.
    if (bytes < kLargeSurfaceBytes) continue;
    total += MappedLength(bytes);
    if (total > kMostAheadBytes) break;
    kept.toMake.push_back(MappedLength(bytes));
  }
  const auto until = std::chrono::steady_clock::now() + keep;
  kept.makersUntil = std::max(kept.makersUntil, until);
  for (int i = 0; i < kAheadMakers; ++i) {
    kept.makers.push_back(platform::StartThread(
        "pixels-ahead", [until](std::stop_token stop) { MakeAhead(std::move(stop), until); }));
  }
}

void StopMakingPixelsAhead() {
  Kept& kept = TheKept();
  std::vector<std::jthread> makers;
  {
    std::lock_guard lock(kept.lock);
    kept.toMake.clear();
    kept.toFault.clear();
    kept.makersUntil = {};
    makers = std::move(kept.makers);
    kept.makers.clear();
  }
  // Each maker gives back what is left when it stops.
  for (std::jthread& maker : makers) maker.request_stop();
  makers.clear();
}

bool MakingPixelsAhead() {
  Kept& kept = TheKept();
  std::lock_guard lock(kept.lock);
  return !kept.makers.empty() && std::chrono::steady_clock::now() < kept.makersUntil;
}

bool FaultInAhead(const void* start, std::size_t bytes) {
  if (!start || bytes == 0) return false;
  Kept& kept = TheKept();
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<std::uintptr_t>(start) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(start) + bytes + page - 1) / page * page;
  {
    std::lock_guard lock(kept.lock);
    if (kept.makers.empty() || std::chrono::steady_clock::now() >= kept.makersUntil) return false;
    for (std::uintptr_t at = first; at < end; at += kFaultPiece) {
      kept.toFault.push_back({at, std::min<std::size_t>(kFaultPiece, end - at)});
    }
  }
  kept.wake.notify_all();
  return true;
}

std::size_t PixelsMadeAhead() {
  Kept& kept = TheKept();
  std::lock_guard lock(kept.lock);
  return kept.ahead.size();
}

}  // namespace platform::ui::detail
