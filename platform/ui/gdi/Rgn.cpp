#include "platform/ui/gdi/Rgn.h"

#include <QPainterPath>
#include <QPolygon>

#include "platform/ui/impl/GdiObjects.h"

using namespace platform::ui::detail;

namespace {

HRGN AddRegion(QRegion region) {
  auto object = std::make_shared<RegionObject>();
  object->region = std::move(region);
  return static_cast<HRGN>(GdiTable::Instance().Add(std::move(object)));
}

QRect FromLtrb(int left, int top, int right, int bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  return QRect(left, top, right - left, bottom - top);
}

int Kind(const QRegion& region) {
  if (region.isEmpty()) return NULLREGION;
  return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

BOOL CRgn::CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
BOOL CRgn::CreateRectRgnIndirect(LPCRECT rect) { return Attach(::CreateRectRgnIndirect(rect)); }
BOOL CRgn::CreateEllipticRgn(int l, int t, int r, int b) { return Attach(::CreateEllipticRgn(l, t, r, b)); }
BOOL CRgn::CreateEllipticRgnIndirect(LPCRECT rect) {
  return rect ? CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}
BOOL CRgn::CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
  return Attach(::CreateRoundRectRgn(l, t, r, b, w, h));
}
BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  return Attach(::CreatePolygonRgn(points, count, fillMode));
}
int CRgn::CombineRgn(CRgn* a, CRgn* b, int mode) {
  return ::CombineRgn(*this, a ? static_cast<HRGN>(*a) : nullptr, b ? static_cast<HRGN>(*b) : nullptr, mode);
}
int CRgn::CopyRgn(CRgn* source) { return CombineRgn(source, nullptr, RGN_COPY); }
int CRgn::OffsetRgn(int dx, int dy) { return ::OffsetRgn(*this, dx, dy); }
void CRgn::SetRectRgn(int l, int t, int r, int b) { ::SetRectRgn(*this, l, t, r, b); }
void CRgn::SetRectRgn(LPCRECT rect) {
  if (rect) SetRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}
BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
BOOL CRgn::RectInRegion(LPCRECT rect) const { return ::RectInRegion(*this, rect); }
int CRgn::GetRgnBox(LPRECT rect) const { return ::GetRgnBox(*this, rect); }
BOOL CRgn::EqualRgn(CRgn* other) const { return other ? ::EqualRgn(*this, *other) : FALSE; }

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return AddRegion(QRegion(FromLtrb(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(LPCRECT rect) {
  return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  const QRect box = FromLtrb(left, top, right, bottom);
  return AddRegion(box.isEmpty() ? QRegion() : QRegion(box, QRegion::Ellipse));
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
  const QRect box = FromLtrb(left, top, right, bottom);
  if (box.isEmpty()) return AddRegion(QRegion());
  QPainterPath path;
  path.addRoundedRect(QRectF(box), std::abs(ellipseWidth) / 2.0, std::abs(ellipseHeight) / 2.0);
  return AddRegion(QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  if (!points || count < 0) return nullptr;
  QPolygon polygon;
  polygon.reserve(count);
  for (int i = 0; i < count; ++i) polygon.append(QPoint(points[i].x, points[i].y));
  return AddRegion(count < 3 ? QRegion()
                             : QRegion(polygon, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

int CombineRgn(HRGN destination, HRGN a, HRGN b, int mode) {
  auto dest = LookupRegion(destination);
  auto first = LookupRegion(a);
  if (!dest || !first) return RGN_ERROR;
  if (mode == RGN_COPY) {
    dest->region = first->region;
    return Kind(dest->region);
  }
  auto second = LookupRegion(b);
  if (!second) return RGN_ERROR;
  switch (mode) {
    case RGN_AND: dest->region = first->region.intersected(second->region); break;
    case RGN_OR: dest->region = first->region.united(second->region); break;
    case RGN_XOR: dest->region = first->region.xored(second->region); break;
    case RGN_DIFF: dest->region = first->region.subtracted(second->region); break;
    default: return RGN_ERROR;
  }
  return Kind(dest->region);
}

int OffsetRgn(HRGN region, int dx, int dy) {
  auto object = LookupRegion(region);
  if (!object) return RGN_ERROR;
  object->region.translate(dx, dy);
  return Kind(object->region);
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  auto object = LookupRegion(region);
  if (!object) return FALSE;
  object->region = QRegion(FromLtrb(left, top, right, bottom));
  return TRUE;
}

BOOL PtInRegion(HRGN region, int x, int y) {
  auto object = LookupRegion(region);
  return object && object->region.contains(QPoint(x, y)) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, LPCRECT rect) {
  auto object = LookupRegion(region);
  if (!object || !rect) return FALSE;
  return object->region.intersects(FromLtrb(rect->left, rect->top, rect->right, rect->bottom)) ? TRUE : FALSE;
}

int GetRgnBox(HRGN region, LPRECT rect) {
  auto object = LookupRegion(region);
  if (!object || !rect) return RGN_ERROR;
  const QRect box = object->region.boundingRect();
  *rect = object->region.isEmpty() ? RECT{}
                                   : RECT{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
  return Kind(object->region);
}

BOOL EqualRgn(HRGN a, HRGN b) {
  auto first = LookupRegion(a);
  auto second = LookupRegion(b);
  return first && second && first->region == second->region ? TRUE : FALSE;
}
