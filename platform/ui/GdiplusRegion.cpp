#include "platform/ui/GdiplusRegion.h"

#include "platform/ui/impl/GdiplusData.h"

namespace Gdiplus {

namespace {

QPainterPath RectPath(const RectF& rect) {
  QPainterPath path;
  path.addRect(QRectF(rect.X, rect.Y, rect.Width, rect.Height).normalized());
  return path;
}

}  // namespace

Region::Region(const RectF& rect) : m_data(std::make_unique<platform::ui::detail::RegionData>()) {
  m_data->path = RectPath(rect);
}

Region::Region(const Rect& rect) : Region(RectF(rect)) {}

Region::Region(const Region& other)
    : m_data(std::make_unique<platform::ui::detail::RegionData>(*other.m_data)) {}

Region::~Region() = default;

Status Region::Xor(const Region* region) {
  if (!region) return InvalidParameter;
  const QPainterPath& a = m_data->path;
  const QPainterPath& b = region->m_data->path;
  m_data->path = a.subtracted(b).united(b.subtracted(a)).simplified();
  return Ok;
}

Status Region::Xor(const RectF& rect) {
  const Region other(rect);
  return Xor(&other);
}

Status Region::Xor(const Rect& rect) { return Xor(RectF(rect)); }

BOOL Region::IsEmpty() const { return m_data->path.boundingRect().isEmpty() ? TRUE : FALSE; }

BOOL Region::IsVisible(REAL x, REAL y) const { return m_data->path.contains(QPointF(x, y)) ? TRUE : FALSE; }

}  // namespace Gdiplus
