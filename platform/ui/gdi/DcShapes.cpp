// CDC: lines, shapes and fills.
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <optional>

#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Rgn.h"
#include "platform/ui/impl/DcDrawing.h"
#include "platform/ui/impl/Raster.h"

using namespace platform::ui::detail;
namespace raster = platform::ui::detail::raster;

namespace platform::ui::detail {

Drawing BeginDrawing(HDC hdc, const QRect* replaced) {
  Drawing d;
  d.dc = LookupDc(hdc);
  if (!d.dc) return d;
  d.target = replaced ? d.dc->TargetToReplace(d.dc->ToTarget(*replaced)) : d.dc->Target();
  if (d.target) {
    d.clip = d.dc->Clip() & QRegion(d.target->rect());
    d.fine = d.dc->Fine();
  }
  return d;
}

void FillThroughRop(Drawing& d, const QRegion& clip, const QRect& area, const raster::Pattern& pattern, unsigned rop3) {
  raster::PatternFill(*d.target, clip, area, pattern, rop3);
  const QRect drawn = area.intersected(d.target->rect());
  const bool sameEverywhere = (pattern.IsSolid() || !raster::Rop3UsesPattern(rop3)) && !raster::Rop3UsesDestination(rop3);
  if (!d.fine || !sameEverywhere) {
    d.Touch(drawn);
    return;
  }
  const int k = d.fine->scale;
  raster::PatternFill(d.fine->image, FineRegion(clip, k), QRect(drawn.topLeft() * k, drawn.size() * k), pattern, rop3);
  d.Touch(drawn, DcObject::FineCopy::Drawn);
}

std::shared_ptr<BrushObject> BrushFromHandle(const void* handle) {
  const auto value = reinterpret_cast<std::uintptr_t>(handle);
  if (value >= 1 && value <= 31) return LookupBrush(GetSysColorBrush(static_cast<int>(value) - 1));
  return LookupBrush(handle);
}

}  // namespace platform::ui::detail

namespace {

QRect Normalized(int l, int t, int r, int b) {
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  return QRect(l, t, r - l, b - t);
}

bool NullPen(const PenObject* pen) { return !pen || pen->Style() == PS_NULL; }

// Fills the pixels whose centres lie inside the path, through the ROP2. Without a rule the
// path's own is kept (the results of path arithmetic need theirs).
void FillPathMasked(Drawing& d, const QPainterPath& path, const raster::Pattern& pattern,
                    std::optional<Qt::FillRule> rule = std::nullopt) {
  if (pattern.IsNull() || path.isEmpty()) return;
  const QRect bounds = path.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1) & d.clip.boundingRect();
  if (bounds.isEmpty()) return;
  QImage mask(bounds.size(), QImage::Format_Alpha8);
  mask.fill(0);
  {
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.translate(-bounds.topLeft());
    QPainterPath filled = path;
    if (rule) filled.setFillRule(*rule);
    p.fillPath(filled, Qt::white);
  }
  raster::ComposeMask(*d.target, d.clip, mask, bounds.topLeft(), pattern, d.dc->attrs.rop2);
  d.Touch(bounds);
}

QPainterPath StrokeOf(const QPainterPath& centreline, const PenObject& pen) {
  QPainterPathStroker stroker;
  stroker.setWidth(pen.width);
  switch (pen.style & PS_ENDCAP_MASK) {
    case PS_ENDCAP_SQUARE: stroker.setCapStyle(Qt::SquareCap); break;
    case PS_ENDCAP_FLAT: stroker.setCapStyle(Qt::FlatCap); break;
    default: stroker.setCapStyle(Qt::RoundCap); break;
  }
  switch (pen.style & PS_JOIN_MASK) {
    case PS_JOIN_BEVEL: stroker.setJoinStyle(Qt::BevelJoin); break;
    case PS_JOIN_MITER: stroker.setJoinStyle(Qt::MiterJoin); break;
    default: stroker.setJoinStyle(Qt::RoundJoin); break;
  }
  return stroker.createStroke(centreline);
}

// A wide pen along a path through pixel centres.
void StrokeWide(Drawing& d, const QPainterPath& centreline, const PenObject& pen) {
  FillPathMasked(d, StrokeOf(centreline, pen), raster::Pattern::Solid(pen.color), Qt::WindingFill);
}

QPointF Centre(QPoint p) { return QPointF(p) + QPointF(0.5, 0.5); }

// A closed figure given as an outer outline: the pen ring and the brush inside it.
void DrawFigure(Drawing& d, const QRect& box, const std::function<QPainterPath(const QRectF&)>& shape) {
  const PenObject* pen = d.dc->attrs.pen.get();
  const raster::Pattern brush(d.dc->attrs.brush.get(), *d.dc);
  const QRect target = box.translated(d.Offset());
  if (NullPen(pen)) {
    // Without a pen the figure is one pixel smaller on the right and bottom.
    FillPathMasked(d, shape(QRectF(target.adjusted(0, 0, -1, -1))), brush, Qt::WindingFill);
    return;
  }
  const int width = pen->width;
  QRectF outer(target);
  if (width > 1 && pen->Style() != PS_INSIDEFRAME) {
    const double grow = (width - 1) / 2;
    outer.adjust(-grow, -grow, width - 1 - grow, width - 1 - grow);
  }
  const QRectF inner = outer.adjusted(width, width, -width, -width);
  const QPainterPath outerPath = shape(outer);
  const QPainterPath innerPath = inner.isValid() ? shape(inner) : QPainterPath();
  FillPathMasked(d, innerPath, brush, Qt::WindingFill);
  FillPathMasked(d, outerPath.subtracted(innerPath), raster::Pattern::Solid(pen->color));
}

void OutlineCosmetic(Drawing& d, const QPoint* points, int count, bool closed) {
  const PenObject& pen = *d.dc->attrs.pen;
  int phase = 0;
  QRect touched;
  const QPoint offset = d.Offset();
  const int segments = closed ? count : count - 1;
  for (int i = 0; i < segments; ++i) {
    raster::DrawCosmeticLine(*d.target, d.clip, points[i] + offset, points[(i + 1) % count] + offset, pen,
                             d.dc->attrs, phase, touched);
  }
  d.Touch(touched);
}

void Strokes(Drawing& d, const QPoint* points, int count, bool closed) {
  const PenObject* pen = d.dc->attrs.pen.get();
  if (NullPen(pen) || count < 2) return;
  if (pen->width <= 1) {
    OutlineCosmetic(d, points, count, closed);
    return;
  }
  QPainterPath path(Centre(points[0] + d.Offset()));
  for (int i = 1; i < count; ++i) path.lineTo(Centre(points[i] + d.Offset()));
  if (closed) path.closeSubpath();
  StrokeWide(d, path, *pen);
}

std::vector<QPoint> ToPoints(const POINT* points, int count) {
  std::vector<QPoint> out;
  out.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) out.emplace_back(points[i].x, points[i].y);
  return out;
}

}  // namespace

CPoint CDC::MoveTo(int x, int y) {
  auto dc = LookupDc(m_hDC);
  if (!dc) return CPoint();
  const QPoint old = dc->attrs.currentPosition;
  dc->attrs.currentPosition = QPoint(x, y);
  return CPoint(old.x(), old.y());
}

CPoint CDC::GetCurrentPosition() const {
  auto dc = LookupDc(m_hDC);
  return dc ? CPoint(dc->attrs.currentPosition.x(), dc->attrs.currentPosition.y()) : CPoint();
}

BOOL CDC::LineTo(int x, int y) {
  Drawing d = BeginDrawing(m_hDC);
  if (!d.dc) return FALSE;
  const QPoint points[2] = {d.dc->attrs.currentPosition, QPoint(x, y)};
  d.dc->attrs.currentPosition = points[1];
  if (d) Strokes(d, points, 2, false);
  return TRUE;
}

BOOL CDC::Polyline(const POINT* points, int count) {
  Drawing d = BeginDrawing(m_hDC);
  if (!d.dc || !points || count < 2) return FALSE;
  if (d) {
    const auto pts = ToPoints(points, count);
    Strokes(d, pts.data(), count, false);
  }
  return TRUE;
}

BOOL CDC::Polygon(const POINT* points, int count) {
  Drawing d = BeginDrawing(m_hDC);
  if (!d.dc || !points || count < 2) return FALSE;
  if (!d) return TRUE;
  const auto pts = ToPoints(points, count);
  QPolygonF polygon;
  for (const QPoint& p : pts) polygon << QPointF(p + d.Offset());
  QPainterPath path;
  path.addPolygon(polygon);
  path.closeSubpath();
  FillPathMasked(d, path, raster::Pattern(d.dc->attrs.brush.get(), *d.dc),
                 d.dc->attrs.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  Strokes(d, pts.data(), count, true);
  return TRUE;
}

BOOL CDC::Rectangle(int l, int t, int r, int b) {
  Drawing d = BeginDrawing(m_hDC);
  if (!d.dc) return FALSE;
  if (!d) return TRUE;
  const QRect box = Normalized(l, t, r, b);
  if (box.isEmpty()) return TRUE;
  const PenObject* pen = d.dc->attrs.pen.get();
  const raster::Pattern brush(d.dc->attrs.brush.get(), *d.dc);
  const QRect target = box.translated(d.Offset());
  if (NullPen(pen)) {
    const QRect inside = target.adjusted(0, 0, -1, -1);
    raster::PatternFillRop2(*d.target, d.clip, inside, brush, d.dc->attrs.rop2);
    d.Touch(inside);
    return TRUE;
  }
  if (pen->width <= 1) {
    const QRect inside = target.adjusted(1, 1, -1, -1);
    raster::PatternFillRop2(*d.target, d.clip, inside, brush, d.dc->attrs.rop2);
    d.Touch(inside);
    const QPoint corners[4] = {box.topLeft(), QPoint(box.right(), box.top()), box.bottomRight(),
                               QPoint(box.left(), box.bottom())};
    if (box.width() == 1 || box.height() == 1) {
      const QPoint line[2] = {box.topLeft(), box.bottomRight() + QPoint(box.width() == 1 ? 0 : 1,
                                                                         box.height() == 1 ? 0 : 1)};
      Strokes(d, line, 2, false);
    } else {
      Strokes(d, corners, 4, true);
    }
    return TRUE;
  }
  DrawFigure(d, box, [](const QRectF& r) {
    QPainterPath p;
    p.addRect(r);
    return p;
  });
  return TRUE;
}

BOOL CDC::Rectangle(LPCRECT rect) { return rect ? Rectangle(rect->left, rect->top, rect->right, rect->bottom) : FALSE; }

BOOL CDC::RoundRect(int l, int t, int r, int b, int ellipseWidth, int ellipseHeight) {
  Drawing d = BeginDrawing(m_hDC);
  if (!d.dc) return FALSE;
  const QRect box = Normalized(l, t, r, b);
  if (!d || box.isEmpty()) return TRUE;
  const double rx = std::abs(ellipseWidth) / 2.0;
  const double ry = std::abs(ellipseHeight) / 2.0;
  DrawFigure(d, box, [rx, ry](const QRectF& rect) {
    QPainterPath p;
    p.addRoundedRect(rect, std::min(rx, rect.width() / 2), std::min(ry, rect.height() / 2));
    return p;
  });
  return TRUE;
}

BOOL CDC::RoundRect(LPCRECT rect, POINT ellipse) {
  return rect ? RoundRect(rect->left, rect->top, rect->right, rect->bottom, ellipse.x, ellipse.y) : FALSE;
}

BOOL CDC::Ellipse(int l, int t, int r, int b) {
  Drawing d = BeginDrawing(m_hDC);
  if (!d.dc) return FALSE;
  const QRect box = Normalized(l, t, r, b);
  if (!d || box.isEmpty()) return TRUE;
  DrawFigure(d, box, [](const QRectF& rect) {
    QPainterPath p;
    p.addEllipse(rect);
    return p;
  });
  return TRUE;
}

BOOL CDC::Ellipse(LPCRECT rect) { return rect ? Ellipse(rect->left, rect->top, rect->right, rect->bottom) : FALSE; }

// ---- fills ----

namespace {

void FillTargetRegion(Drawing& d, const QRegion& region, const raster::Pattern& pattern, unsigned rop3) {
  const QRegion area = region & d.clip;
  FillThroughRop(d, area, area.boundingRect(), pattern, rop3);
}

}  // namespace

void CDC::FillRect(LPCRECT rect, CBrush* brush) {
  Drawing d = BeginDrawing(m_hDC);
  if (!d || !rect || !brush) return;
  auto object = BrushFromHandle(brush->m_hObject);
  const QRect area = Normalized(rect->left, rect->top, rect->right, rect->bottom).translated(d.Offset());
  FillThroughRop(d, d.clip, area, raster::Pattern(object.get(), *d.dc), 0xF0);
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
  if (rect) FillSolidRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, color);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
  // A back buffer is mostly first filled all over: its finer copy need not be refilled first.
  const QRect filled = Normalized(x, y, x + cx, y + cy);
  Drawing d = BeginDrawing(m_hDC, &filled);
  if (!d.dc) return;
  d.dc->attrs.bkColor = color;
  if (!d) return;
  const QRect area = filled.translated(d.Offset());
  FillThroughRop(d, d.clip, area, raster::Pattern::Solid(color), 0xF0);
}

void CDC::FrameRect(LPCRECT rect, CBrush* brush) {
  Drawing d = BeginDrawing(m_hDC);
  if (!d || !rect || !brush) return;
  const QRect box = Normalized(rect->left, rect->top, rect->right, rect->bottom).translated(d.Offset());
  if (box.isEmpty()) return;
  QRegion frame(box);
  frame -= QRegion(box.adjusted(1, 1, -1, -1));
  auto object = BrushFromHandle(brush->m_hObject);
  FillTargetRegion(d, frame, raster::Pattern(object.get(), *d.dc), 0xF0);
}

void CDC::InvertRect(LPCRECT rect) {
  Drawing d = BeginDrawing(m_hDC);
  if (!d || !rect) return;
  const QRect area = Normalized(rect->left, rect->top, rect->right, rect->bottom).translated(d.Offset());
  FillThroughRop(d, d.clip, area, raster::Pattern(), 0x55);
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight) {
  if (rect) Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
  FillSolidRect(x, y, cx - 1, 1, topLeft);
  FillSolidRect(x, y, 1, cy - 1, topLeft);
  FillSolidRect(x + cx, y, -1, cy, bottomRight);
  FillSolidRect(x, y + cy, cx, -1, bottomRight);
}

void CDC::DrawFocusRect(LPCRECT rect) {
  Drawing d = BeginDrawing(m_hDC);
  if (!d || !rect) return;
  const QRect box = Normalized(rect->left, rect->top, rect->right, rect->bottom).translated(d.Offset());
  if (box.isEmpty()) return;
  QRegion frame(box);
  frame -= QRegion(box.adjusted(1, 1, -1, -1));
  frame &= d.clip;
  for (const QRect& r : frame) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(d.target->scanLine(y));
      for (int x = r.left(); x <= r.right(); ++x) {
        if (((x + y) & 1) == 0) row[x] = raster::Rop2(R2_XORPEN, 0xFFFFFFFFu, row[x]);
      }
    }
  }
  d.Touch(box);
}

BOOL CDC::FillRgn(CRgn* region, CBrush* brush) {
  Drawing d = BeginDrawing(m_hDC);
  auto rgn = region ? LookupRegion(region->m_hObject) : nullptr;
  auto object = brush ? BrushFromHandle(brush->m_hObject) : nullptr;
  if (!d.dc || !rgn || !object) return FALSE;
  if (d) FillTargetRegion(d, rgn->region.translated(d.Offset()), raster::Pattern(object.get(), *d.dc), 0xF0);
  return TRUE;
}

BOOL CDC::FrameRgn(CRgn* region, CBrush* brush, int width, int height) {
  Drawing d = BeginDrawing(m_hDC);
  auto rgn = region ? LookupRegion(region->m_hObject) : nullptr;
  auto object = brush ? BrushFromHandle(brush->m_hObject) : nullptr;
  if (!d.dc || !rgn || !object) return FALSE;
  if (!d) return TRUE;
  const QRegion& r = rgn->region;
  const QRegion inner = r & r.translated(width, 0) & r.translated(-width, 0) & r.translated(0, height) &
                        r.translated(0, -height);
  FillTargetRegion(d, (r - inner).translated(d.Offset()), raster::Pattern(object.get(), *d.dc), 0xF0);
  return TRUE;
}

BOOL CDC::InvertRgn(CRgn* region) {
  Drawing d = BeginDrawing(m_hDC);
  auto rgn = region ? LookupRegion(region->m_hObject) : nullptr;
  if (!d.dc || !rgn) return FALSE;
  if (d) FillTargetRegion(d, rgn->region.translated(d.Offset()), raster::Pattern(), 0x55);
  return TRUE;
}

BOOL CDC::PaintRgn(CRgn* region) {
  Drawing d = BeginDrawing(m_hDC);
  auto rgn = region ? LookupRegion(region->m_hObject) : nullptr;
  if (!d.dc || !rgn) return FALSE;
  if (!d) return TRUE;
  const QRegion area = rgn->region.translated(d.Offset()) & d.clip;
  const raster::Pattern brush(d.dc->attrs.brush.get(), *d.dc);
  raster::PatternFillRop2(*d.target, area, area.boundingRect(), brush, d.dc->attrs.rop2);
  d.Touch(area.boundingRect());
  return TRUE;
}
