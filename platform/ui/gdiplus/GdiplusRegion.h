// Gdiplus::Region made of rectangles combined by Xor: the area that an odd number of its
// rectangles cover. Filled with FillRegion. Any thread; one region on one thread at a time.
#pragma once

#include <vector>

#include "platform/ui/gdiplus/GdiplusGraphics.h"

namespace Gdiplus {

class Region {
 public:
  explicit Region(const RectF& rect);
  explicit Region(const Rect& rect) : Region(RectF(rect)) {}

  Status Xor(const RectF& rect);
  Status Xor(const Rect& rect) { return Xor(RectF(rect)); }
  Status Xor(const Region* region);
  // TRUE when the point lies inside (left and top edges inside, right and bottom outside).
  BOOL IsVisible(REAL x, REAL y) const;
  BOOL IsVisible(const PointF& point) const { return IsVisible(point.X, point.Y); }

 private:
  friend Status FillRegion(Graphics& graphics, const Brush* brush, const Region* region);
  std::vector<RectF> m_rects;  // empty rectangles are never kept
};

// Graphics::FillRegion as a free function, so that the widely included Graphics header stays as
// it is.
Status FillRegion(Graphics& graphics, const Brush* brush, const Region* region);

}  // namespace Gdiplus
