#include "platform/ui/gdiplus/GdiplusBrush.h"

#include <cmath>

#include "platform/ui/impl/GdiplusData.h"

namespace Gdiplus {
namespace {

void EndPointsFor(const RectF& r, REAL angle, PointF* start, PointF* end) {
  // The gradient line passes through the centre at the angle and spans the rectangle.
  const double radians = angle * M_PI / 180.0;
  const double dx = std::cos(radians);
  const double dy = std::sin(radians);
  const double half = (std::fabs(r.Width * dx) + std::fabs(r.Height * dy)) / 2;
  const double cx = r.X + r.Width / 2.0;
  const double cy = r.Y + r.Height / 2.0;
  *start = PointF(static_cast<REAL>(cx - dx * half), static_cast<REAL>(cy - dy * half));
  *end = PointF(static_cast<REAL>(cx + dx * half), static_cast<REAL>(cy + dy * half));
}

REAL AngleFor(LinearGradientMode mode) {
  switch (mode) {
    case LinearGradientModeVertical: return 90;
    case LinearGradientModeForwardDiagonal: return 45;
    case LinearGradientModeBackwardDiagonal: return 135;
    default: return 0;
  }
}

}  // namespace

Status SolidBrush::GetColor(Color* color) const {
  if (!color) return m_status = InvalidParameter;
  *color = m_color;
  return m_status = Ok;
}

Status SolidBrush::SetColor(const Color& color) {
  m_color = color;
  return m_status = Ok;
}

LinearGradientBrush::LinearGradientBrush(const PointF& p1, const PointF& p2, const Color& c1, const Color& c2)
    : Brush(BrushTypeLinearGradient), m_start(p1), m_end(p2), m_stops{{0.0f, c1}, {1.0f, c2}} {}

LinearGradientBrush::LinearGradientBrush(const Point& p1, const Point& p2, const Color& c1, const Color& c2)
    : LinearGradientBrush(PointF(p1), PointF(p2), c1, c2) {}

LinearGradientBrush::LinearGradientBrush(const RectF& rect, const Color& c1, const Color& c2, LinearGradientMode mode)
    : LinearGradientBrush(rect, c1, c2, AngleFor(mode)) {}

LinearGradientBrush::LinearGradientBrush(const Rect& rect, const Color& c1, const Color& c2, LinearGradientMode mode)
    : LinearGradientBrush(RectF(rect), c1, c2, AngleFor(mode)) {}

LinearGradientBrush::LinearGradientBrush(const RectF& rect, const Color& c1, const Color& c2, REAL angle, BOOL)
    : Brush(BrushTypeLinearGradient), m_stops{{0.0f, c1}, {1.0f, c2}} {
  EndPointsFor(rect, angle, &m_start, &m_end);
}

Status LinearGradientBrush::SetLinearColors(const Color& c1, const Color& c2) {
  m_stops = {{0.0f, c1}, {1.0f, c2}};
  return m_status = Ok;
}

Status LinearGradientBrush::GetLinearColors(Color* colors) const {
  if (!colors) return m_status = InvalidParameter;
  colors[0] = m_stops.front().second;
  colors[1] = m_stops.back().second;
  return m_status = Ok;
}

Status LinearGradientBrush::SetInterpolationColors(const Color* colors, const REAL* positions, INT count) {
  if (!colors || !positions || count < 2 || positions[0] != 0.0f || positions[count - 1] != 1.0f) {
    return m_status = InvalidParameter;
  }
  m_stops.clear();
  for (INT i = 0; i < count; ++i) m_stops.emplace_back(positions[i], colors[i]);
  return m_status = Ok;
}

Status LinearGradientBrush::SetWrapMode(WrapMode mode) {
  m_wrap = mode;
  return m_status = Ok;
}

TextureBrush::TextureBrush(const Image* image, WrapMode mode) : Brush(BrushTypeTextureFill), m_wrap(mode) {
  auto* data = platform::ui::detail::ImageData::Of(image);
  if (!data || data->image.isNull()) {
    m_status = InvalidParameter;
    return;
  }
  m_texture = std::make_shared<platform::ui::detail::ImageData>();
  m_texture->image = data->image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TextureBrush::TextureBrush(const Image* image, WrapMode mode, const RectF& sourceRect) : TextureBrush(image, mode) {
  if (!m_texture) return;
  m_texture->image = m_texture->image.copy(QRectF(sourceRect.X, sourceRect.Y, sourceRect.Width, sourceRect.Height).toRect());
}

Status TextureBrush::SetTransform(const Matrix* matrix) {
  if (!matrix) return m_status = InvalidParameter;
  m_transform = *matrix;
  return m_status = Ok;
}

Status TextureBrush::GetTransform(Matrix* matrix) const {
  if (!matrix) return m_status = InvalidParameter;
  *matrix = m_transform;
  return m_status = Ok;
}

Status TextureBrush::TranslateTransform(REAL dx, REAL dy, MatrixOrder order) { return m_status = m_transform.Translate(dx, dy, order); }

Status TextureBrush::ScaleTransform(REAL sx, REAL sy, MatrixOrder order) { return m_status = m_transform.Scale(sx, sy, order); }

Status TextureBrush::SetWrapMode(WrapMode mode) {
  m_wrap = mode;
  return m_status = Ok;
}

}  // namespace Gdiplus
