// The drawn pixels of a layered window, kept as horizontal bands of a few rows each. A busy
// full-screen canvas has tens of thousands of rectangles, and every region operation on one
// QRegion walks all of them: a stroke segment that changes a few rows must cost only the bands
// it touches.
// Only platform/ui (and its tests) include this header. Thread: the UI thread only.
#pragma once

#include <QRegion>
#include <vector>

namespace platform::ui::detail {

class BandedRegion {
 public:
  bool IsEmpty() const;
  void Clear() { m_bands.clear(); }
  bool Contains(QPoint p) const;
  // The part inside area. Its rectangles are in y-x order but not merged across bands, so
  // compare it with others by difference, not with ==.
  QRegion Within(const QRect& area) const;
  // Everything inside area becomes shown (which must lie inside area).
  void Replace(const QRect& area, const QRegion& shown);
  // Drops what lies outside the rectangle.
  void Crop(const QRect& keep);
  // The whole region, as one; its rectangles keep y-x band order.
  QRegion Whole() const;

 private:
  static constexpr int kRows = 16;
  // rects in y-x band order, as one region without merging them.
  static QRegion FromRects(const std::vector<QRect>& rects);
  static int BandOf(int y) { return y >= 0 ? y / kRows : -((-y + kRows - 1) / kRows); }
  // Band i covers rows [i * kRows, (i + 1) * kRows); rows above 0 never hold anything.
  std::vector<QRegion> m_bands;
};

}  // namespace platform::ui::detail
