#include "platform/ui/impl/BandedRegion.h"

#include <algorithm>

namespace platform::ui::detail {

bool BandedRegion::IsEmpty() const {
  return std::all_of(m_bands.begin(), m_bands.end(), [](const QRegion& band) { return band.isEmpty(); });
}

bool BandedRegion::Contains(QPoint p) const {
  const int band = BandOf(p.y());
  return band >= 0 && band < static_cast<int>(m_bands.size()) && m_bands[static_cast<std::size_t>(band)].contains(p);
}

QRegion BandedRegion::Within(const QRect& area) const {
  if (area.isEmpty()) return QRegion();
  const int last = std::min(BandOf(area.bottom()), static_cast<int>(m_bands.size()) - 1);
  // The bands lie one under the other: their parts follow each other in y-x order and need
  // no merging, where a union per band would copy all that came before it each time.
  std::vector<QRect> rects;
  for (int band = std::max(0, BandOf(area.top())); band <= last; ++band) {
    const QRegion part = m_bands[static_cast<std::size_t>(band)] & area;
    rects.insert(rects.end(), part.begin(), part.end());
  }
  return FromRects(rects);
}

void BandedRegion::Replace(const QRect& area, const QRegion& shown) {
  if (area.isEmpty()) return;
  const int first = std::max(0, BandOf(area.top()));
  const int last = BandOf(area.bottom());
  if (last < 0) return;
  if (last >= static_cast<int>(m_bands.size())) m_bands.resize(static_cast<std::size_t>(last) + 1);
  // shown is dealt out to the bands in one pass: cutting it with each band in turn would walk
  // all of a full-screen region once per band.
  std::vector<std::vector<QRect>> parts(static_cast<std::size_t>(last - first + 1));
  for (const QRect& r : shown) {
    const int top = std::max(first, BandOf(r.top()));
    const int bottom = std::min(last, BandOf(r.bottom()));
    for (int band = top; band <= bottom; ++band) {
      const QRect part = r.intersected(QRect(r.left(), band * kRows, r.width(), kRows));
      if (!part.isEmpty()) parts[static_cast<std::size_t>(band - first)].push_back(part);
    }
  }
  for (int band = first; band <= last; ++band) {
    const QRect rows(area.left(), band * kRows, area.width(), kRows);
    QRegion& region = m_bands[static_cast<std::size_t>(band)];
    region = (region - rows.intersected(area)) | FromRects(parts[static_cast<std::size_t>(band - first)]);
  }
}

void BandedRegion::Crop(const QRect& keep) {
  for (QRegion& band : m_bands) band &= keep;
}

QRegion BandedRegion::Whole() const {
  // Each band hands out its rectangles in y-x bands: one after the other they are still in
  // that order.
  std::vector<QRect> rects;
  for (const QRegion& band : m_bands) rects.insert(rects.end(), band.begin(), band.end());
  return FromRects(rects);
}

QRegion BandedRegion::FromRects(const std::vector<QRect>& rects) {
  QRegion region;
  if (!rects.empty()) region.setRects(rects.data(), static_cast<int>(rects.size()));
  return region;
}

}  // namespace platform::ui::detail
