#include "platform/ui/gdiplus/GdiplusRegion.h"

namespace Gdiplus {

Region::Region(const RectF& rect) { Xor(rect); }

Status Region::Xor(const RectF& rect) {
  if (!rect.IsEmptyArea()) m_rects.push_back(rect);
  return Ok;
}

Status Region::Xor(const Region* region) {
  if (!region) return InvalidParameter;
  // Copied first: a region may be combined with itself.
  const std::vector<RectF> rects = region->m_rects;
  m_rects.insert(m_rects.end(), rects.begin(), rects.end());
  return Ok;
}

BOOL Region::IsVisible(REAL x, REAL y) const {
  bool inside = false;
  for (const RectF& r : m_rects) {
    if (x >= r.GetLeft() && x < r.GetRight() && y >= r.GetTop() && y < r.GetBottom()) inside = !inside;
  }
  return inside ? TRUE : FALSE;
}

Status FillRegion(Graphics& graphics, const Brush* brush, const Region* region) {
  if (!brush || !region) return InvalidParameter;
  // The even-odd rule fills exactly what an odd number of rectangles cover, which is their Xor.
  GraphicsPath path(FillModeAlternate);
  for (const RectF& r : region->m_rects) {
    path.StartFigure();
    path.AddRectangle(r);
  }
  return graphics.FillPath(brush, &path);
}

}  // namespace Gdiplus
