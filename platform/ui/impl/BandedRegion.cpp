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
  QRegion inside;
  if (area.isEmpty()) return inside;
  const int last = std::min(BandOf(area.bottom()), static_cast<int>(m_bands.size()) - 1);
  for (int band = std::max(0, BandOf(area.top())); band <= last; ++band) {
    inside |= m_bands[static_cast<std::size_t>(band)] & area;
  }
  return inside;
}

void BandedRegion::Replace(const QRect& area, const QRegion& shown) {
  if (area.isEmpty()) return;
  const int first = std::max(0, BandOf(area.top()));
  const int last = BandOf(area.bottom());
  if (last < 0) return;
  if (last >= static_cast<int>(m_bands.size())) m_bands.resize(static_cast<std::size_t>(last) + 1);
  for (int band = first; band <= last; ++band) {
    const QRect rows(area.left(), band * kRows, area.width(), kRows);
    const QRect part = rows.intersected(area);
    QRegion& region = m_bands[static_cast<std::size_t>(band)];
    region = (region - part) | (shown & part);
  }
}

void BandedRegion::Crop(const QRect& keep) {
  for (QRegion& band : m_bands) band &= keep;
}

QRegion BandedRegion::Whole() const {
  // The bands lie one under the other, and each hands out its rectangles in y-x bands: one
  // after the other they are still in that order, and the region needs no merging.
  std::vector<QRect> rects;
  for (const QRegion& band : m_bands) rects.insert(rects.end(), band.begin(), band.end());
  QRegion whole;
  if (!rects.empty()) whole.setRects(rects.data(), static_cast<int>(rects.size()));
  return whole;
}

}  // namespace platform::ui::detail
