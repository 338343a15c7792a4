#include "platform/ui/gdiplus/GdiplusMatrix.h"

#include <cmath>

namespace Gdiplus {
namespace {

// a then b, both row-vector matrices.
void Compose(const REAL* a, const REAL* b, REAL* out) {
  const REAL r[6] = {a[0] * b[0] + a[1] * b[2],        a[0] * b[1] + a[1] * b[3],
                     a[2] * b[0] + a[3] * b[2],        a[2] * b[1] + a[3] * b[3],
                     a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]};
  for (int i = 0; i < 6; ++i) out[i] = r[i];
}

}  // namespace

Status Matrix::GetElements(REAL* out) const {
  if (!out) return m_status = InvalidParameter;
  for (int i = 0; i < 6; ++i) out[i] = m_m[i];
  return m_status = Ok;
}

Status Matrix::SetElements(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy) {
  *this = Matrix(m11, m12, m21, m22, dx, dy);
  return Ok;
}

Status Matrix::Reset() { return SetElements(1, 0, 0, 1, 0, 0); }

Status Matrix::Multiply(const Matrix* other, MatrixOrder order) {
  if (!other) return m_status = InvalidParameter;
  if (order == MatrixOrderPrepend) Compose(other->m_m, m_m, m_m);
  else Compose(m_m, other->m_m, m_m);
  return m_status = Ok;
}

Status Matrix::Translate(REAL dx, REAL dy, MatrixOrder order) {
  const Matrix t(1, 0, 0, 1, dx, dy);
  return Multiply(&t, order);
}

Status Matrix::Scale(REAL sx, REAL sy, MatrixOrder order) {
  const Matrix s(sx, 0, 0, sy, 0, 0);
  return Multiply(&s, order);
}

Status Matrix::Rotate(REAL angle, MatrixOrder order) {
  const double radians = angle * M_PI / 180.0;
  const auto c = static_cast<REAL>(std::cos(radians));
  const auto s = static_cast<REAL>(std::sin(radians));
  const Matrix r(c, s, -s, c, 0, 0);
  return Multiply(&r, order);
}

Status Matrix::RotateAt(REAL angle, const PointF& center, MatrixOrder order) {
  Matrix around;
  around.Translate(-center.X, -center.Y, MatrixOrderAppend);
  around.Rotate(angle, MatrixOrderAppend);
  around.Translate(center.X, center.Y, MatrixOrderAppend);
  return Multiply(&around, order);
}

Status Matrix::Invert() {
  const REAL det = m_m[0] * m_m[3] - m_m[1] * m_m[2];
  if (std::fabs(det) < 1e-12f) return m_status = InvalidParameter;
  const REAL i11 = m_m[3] / det, i12 = -m_m[1] / det, i21 = -m_m[2] / det, i22 = m_m[0] / det;
  const REAL idx = -(m_m[4] * i11 + m_m[5] * i21);
  const REAL idy = -(m_m[4] * i12 + m_m[5] * i22);
  *this = Matrix(i11, i12, i21, i22, idx, idy);
  return m_status = Ok;
}

Status Matrix::TransformPoints(PointF* points, INT count) const {
  if (!points || count < 0) return m_status = InvalidParameter;
  for (INT i = 0; i < count; ++i) {
    const REAL x = points[i].X, y = points[i].Y;
    points[i] = PointF(x * m_m[0] + y * m_m[2] + m_m[4], x * m_m[1] + y * m_m[3] + m_m[5]);
  }
  return m_status = Ok;
}

Status Matrix::TransformPoints(Point* points, INT count) const {
  if (!points || count < 0) return m_status = InvalidParameter;
  for (INT i = 0; i < count; ++i) {
    PointF p(points[i]);
    TransformPoints(&p, 1);
    points[i] = Point(static_cast<INT>(std::lround(p.X)), static_cast<INT>(std::lround(p.Y)));
  }
  return m_status = Ok;
}

BOOL Matrix::IsIdentity() const {
  return m_m[0] == 1 && m_m[1] == 0 && m_m[2] == 0 && m_m[3] == 1 && m_m[4] == 0 && m_m[5] == 0;
}

BOOL Matrix::IsInvertible() const { return std::fabs(m_m[0] * m_m[3] - m_m[1] * m_m[2]) >= 1e-12f; }

}  // namespace Gdiplus
