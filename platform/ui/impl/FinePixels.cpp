#include "platform/ui/impl/FinePixels.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/ui/impl/LargePixels.h"

namespace platform::ui::detail {

int FineScaleFor(double ratio) {
  // Just above 1 a copy at 2 would hold over three times the screen's pixels for little.
  if (ratio < kLeastFinerRatio) return 0;
  return static_cast<int>(std::ceil(ratio));
}

namespace {

void Enlarge(QImage& fine, int k, const QImage& logical, const QRect& area) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(logical.constScanLine(y));
    auto* first = reinterpret_cast<QRgb*>(fine.scanLine(y * k));
    QRgb* out = first + area.left() * k;
    if (k == 2) {
      // Two device pixels at a time: the compiler makes this a few wide stores per pixel.
      for (int x = area.left(); x <= area.right(); ++x) {
        const std::uint64_t pair = (std::uint64_t{in[x]} << 32) | in[x];
        std::memcpy(out, &pair, sizeof pair);
        out += 2;
      }
    } else {
      for (int x = area.left(); x <= area.right(); ++x) {
        for (int i = 0; i < k; ++i) *out++ = in[x];
      }
    }
    const std::size_t bytes = static_cast<std::size_t>(area.width()) * k * sizeof(QRgb);
    for (int i = 1; i < k; ++i) {
      std::memcpy(fine.scanLine(y * k + i) + area.left() * k * sizeof(QRgb), first + area.left() * k, bytes);
    }
  }
}

// Smaller pictures come from the heap, which reuses freed memory by itself.
constexpr qsizetype kSpareBytes = qsizetype{4} << 20;

std::mutex g_spareLock;
QImage g_spare;  // guarded by g_spareLock

QImage FreshFine(QSize size, QImage::Format format) {
  QImage spare;
  {
    std::lock_guard lock(g_spareLock);
    spare = std::exchange(g_spare, QImage());
  }
  if (spare.size() == size && spare.format() == format) return spare;
  // A spare of another size (the last back buffer was another window's) lets its memory go
  // first, so that the picture made next can have it (LargeImage keeps a few for that).
  spare = QImage();
  return LargeImage(size.width(), size.height(), format);
}

}  // namespace

void GiveBackFine(FinePixels& fine) {
  // Only a picture nobody else holds: a copy shares its pixels until written.
  if (fine.image.sizeInBytes() < kSpareBytes || !fine.image.isDetached()) return;
  std::lock_guard lock(g_spareLock);
  g_spare = std::move(fine.image);
  fine.Drop();
}

QImage* AgreedFine(FinePixels& fine, const QImage& logical, int k, FineRefill refill) {
  if (k < 2 || logical.isNull()) {
    fine.Drop();
    return nullptr;
  }
  const bool agrees = fine.Holds(k) && fine.image.size() == logical.size() * k && fine.agreedKey == logical.cacheKey() &&
                      fine.image.format() == logical.format();
  if (!agrees) {
    // A window's finer copy at 4K is 33 MB: fresh memory in huge pages, or its first filling
    // costs a page fault for every 4 KiB, which took longer than a whole repaint.
    if (fine.image.size() != logical.size() * k || fine.image.format() != logical.format()) {
      fine.image = FreshFine(logical.size() * k, logical.format());
      if (fine.image.isNull()) {
        fine.Drop();
        return nullptr;
      }
    }
    fine.scale = k;
    if (refill == FineRefill::Enlarged) Enlarge(fine.image, k, logical, logical.rect());
    fine.agreedKey = logical.cacheKey();
  }
  return &fine.image;
}

void FollowLogical(FinePixels& fine, const QImage& logical, const QRegion& area) {
  if (fine.image.isNull()) return;
  for (const QRect& r : area & QRegion(logical.rect())) Enlarge(fine.image, fine.scale, logical, r);
  Agree(fine, logical);
}

void Agree(FinePixels& fine, const QImage& logical) {
  if (!fine.image.isNull()) fine.agreedKey = logical.cacheKey();
}

QRegion FineRegion(const QRegion& logical, int k) {
  QRegion fine;
  for (const QRect& r : logical) fine += QRect(r.topLeft() * k, r.size() * k);
  return fine;
}

}  // namespace platform::ui::detail
