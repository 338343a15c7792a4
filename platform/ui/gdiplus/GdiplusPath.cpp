#include "platform/ui/gdiplus/GdiplusPath.h"

#include <QPainterPathStroker>
#include <QTransform>
#include <algorithm>

#include "platform/ui/impl/GdiplusData.h"

using platform::ui::detail::PathData;

namespace platform::ui::detail {

void PathData::ContinueAt(QPointF p) {
  if (figureOpen) path.lineTo(p);
  else path.moveTo(p);
  figureOpen = true;
}

}  // namespace platform::ui::detail

namespace Gdiplus {
namespace {

QRectF ToQ(const RectF& r) { return QRectF(r.X, r.Y, r.Width, r.Height); }

}  // namespace

GraphicsPath::GraphicsPath(FillMode fillMode) : m_data(std::make_unique<PathData>()) { SetFillMode(fillMode); }

GraphicsPath::GraphicsPath(const GraphicsPath& other) : m_data(std::make_unique<PathData>(*other.m_data)) {}

GraphicsPath::~GraphicsPath() = default;

Status GraphicsPath::Reset() {
  const FillMode mode = GetFillMode();
  *m_data = PathData{};
  return SetFillMode(mode);
}

Status GraphicsPath::StartFigure() {
  m_data->figureOpen = false;
  return Ok;
}

Status GraphicsPath::CloseFigure() {
  m_data->path.closeSubpath();
  m_data->figureOpen = false;
  return Ok;
}

Status GraphicsPath::CloseAllFigures() { return CloseFigure(); }

Status GraphicsPath::SetFillMode(FillMode mode) {
  m_data->path.setFillRule(mode == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
  return Ok;
}

FillMode GraphicsPath::GetFillMode() const {
  return m_data->path.fillRule() == Qt::WindingFill ? FillModeWinding : FillModeAlternate;
}

Status GraphicsPath::AddLine(REAL x1, REAL y1, REAL x2, REAL y2) {
  m_data->ContinueAt(QPointF(x1, y1));
  m_data->path.lineTo(x2, y2);
  return Ok;
}

Status GraphicsPath::AddLines(const PointF* points, INT count) {
  if (!points || count < 1) return m_status = InvalidParameter;
  m_data->ContinueAt(QPointF(points[0].X, points[0].Y));
  for (INT i = 1; i < count; ++i) m_data->path.lineTo(points[i].X, points[i].Y);
  return m_status = Ok;
}

Status GraphicsPath::AddLines(const Point* points, INT count) {
  if (!points || count < 1) return m_status = InvalidParameter;
  std::vector<PointF> f(points, points + count);
  return AddLines(f.data(), count);
}

Status GraphicsPath::AddArc(const RectF& rect, REAL startAngle, REAL sweepAngle) {
  // Screen-clockwise angles here; the toolkit counts counter-clockwise.
  QPainterPath& path = m_data->path;
  if (!m_data->figureOpen) path.arcMoveTo(ToQ(rect), -startAngle);
  path.arcTo(ToQ(rect), -startAngle, -sweepAngle);
  m_data->figureOpen = true;
  return Ok;
}

Status GraphicsPath::AddBezier(const PointF& p1, const PointF& p2, const PointF& p3, const PointF& p4) {
  m_data->ContinueAt(QPointF(p1.X, p1.Y));
  m_data->path.cubicTo(p2.X, p2.Y, p3.X, p3.Y, p4.X, p4.Y);
  return Ok;
}

Status GraphicsPath::AddCurve(const PointF* points, INT count, REAL tension) {
  if (!points || count < 2) return m_status = InvalidParameter;
  // Each span is a Bezier whose handles follow the chord through the neighbours, a third of
  // the tension long; the ends stand in for their missing outer neighbours.
  const REAL k = tension / 3;
  auto at = [&](INT i) { return points[std::clamp(i, 0, count - 1)]; };
  m_data->ContinueAt(QPointF(points[0].X, points[0].Y));
  for (INT i = 0; i + 1 < count; ++i) {
    const PointF p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    m_data->path.cubicTo(p1.X + k * (p2.X - p0.X), p1.Y + k * (p2.Y - p0.Y), p2.X - k * (p3.X - p1.X),
                         p2.Y - k * (p3.Y - p1.Y), p2.X, p2.Y);
  }
  return m_status = Ok;
}

Status GraphicsPath::AddCurve(const Point* points, INT count, REAL tension) {
  if (!points || count < 2) return m_status = InvalidParameter;
  std::vector<PointF> f(points, points + count);
  return AddCurve(f.data(), count, tension);
}

Status GraphicsPath::AddRectangle(const RectF& rect) {
  m_data->path.addRect(ToQ(rect));
  m_data->figureOpen = false;
  return Ok;
}

Status GraphicsPath::AddEllipse(const RectF& rect) {
  m_data->path.addEllipse(ToQ(rect));
  m_data->figureOpen = false;
  return Ok;
}

Status GraphicsPath::AddPolygon(const PointF* points, INT count) {
  if (!points || count < 3) return m_status = InvalidParameter;
  QPolygonF polygon;
  for (INT i = 0; i < count; ++i) polygon << QPointF(points[i].X, points[i].Y);
  m_data->path.addPolygon(polygon);
  m_data->path.closeSubpath();
  m_data->figureOpen = false;
  return m_status = Ok;
}

Status GraphicsPath::AddPolygon(const Point* points, INT count) {
  if (!points || count < 3) return m_status = InvalidParameter;
  std::vector<PointF> f(points, points + count);
  return AddPolygon(f.data(), count);
}

Status GraphicsPath::AddPie(const RectF& rect, REAL startAngle, REAL sweepAngle) {
  QPainterPath& path = m_data->path;
  path.moveTo(ToQ(rect).center());
  path.arcTo(ToQ(rect), -startAngle, -sweepAngle);
  path.closeSubpath();
  m_data->figureOpen = false;
  return Ok;
}

Status GraphicsPath::AddPath(const GraphicsPath* other, BOOL connect) {
  if (!other) return m_status = InvalidParameter;
  if (connect && m_data->figureOpen) m_data->path.connectPath(other->m_data->path);
  else m_data->path.addPath(other->m_data->path);
  m_data->figureOpen = other->m_data->figureOpen;
  return m_status = Ok;
}

Status GraphicsPath::Transform(const Matrix* matrix) {
  if (!matrix) return m_status = InvalidParameter;
  m_data->path = platform::ui::detail::ToQTransform(*matrix).map(m_data->path);
  return m_status = Ok;
}

Status GraphicsPath::Widen(const Pen* pen, const Matrix* matrix, REAL flatness) {
  if (!pen) return m_status = InvalidParameter;
  if (pen->GetCustomStartCap() || pen->GetCustomEndCap()) return m_status = NotImplemented;
  QPainterPath path = m_data->path;
  if (matrix) path = platform::ui::detail::ToQTransform(*matrix).map(path);
  const QPainterPath outline = QPainterPathStroker(platform::ui::detail::ToQPen(*pen)).createStroke(path);
  // The outline is made of lines, as a widened path is: a kept outline filled again and
  // again would otherwise split its curves anew at every fill. The toolkit splits curves
  // to within half a unit, so the outline is split at a scale that makes that the flatness.
  const qreal scale = 0.5 / (flatness > 0 ? flatness : FlatnessDefault);
  const QTransform back = QTransform::fromScale(1 / scale, 1 / scale);
  QPainterPath lines;
  for (const QPolygonF& figure : outline.toSubpathPolygons(QTransform::fromScale(scale, scale))) {
    lines.addPolygon(back.map(figure));
    if (figure.isClosed()) lines.closeSubpath();
  }
  m_data->path = std::move(lines);
  m_data->path.setFillRule(Qt::WindingFill);
  m_data->figureOpen = false;
  return m_status = Ok;
}

Status GraphicsPath::GetBounds(RectF* bounds, const Matrix* matrix, const Pen* pen) const {
  if (!bounds) return m_status = InvalidParameter;
  QPainterPath path = m_data->path;
  if (matrix) path = platform::ui::detail::ToQTransform(*matrix).map(path);
  QRectF box = path.boundingRect();
  if (pen) {
    const qreal half = pen->GetWidth() / 2;
    box.adjust(-half, -half, half, half);
  }
  *bounds = RectF(static_cast<REAL>(box.x()), static_cast<REAL>(box.y()), static_cast<REAL>(box.width()),
                  static_cast<REAL>(box.height()));
  return m_status = Ok;
}

INT GraphicsPath::GetPointCount() const { return m_data->path.elementCount(); }

BOOL GraphicsPath::IsVisible(REAL x, REAL y) const { return m_data->path.contains(QPointF(x, y)) ? TRUE : FALSE; }

}  // namespace Gdiplus
