// Gdiplus::Matrix: an affine transform (m11, m12, m21, m22, dx, dy) applied to row vectors,
// so that x' = x * m11 + y * m21 + dx. Prepend applies the new operation first. Any thread.
#pragma once

#include "platform/ui/gdiplus/GdiplusTypes.h"

namespace Gdiplus {

class Matrix {
 public:
  Matrix() = default;
  Matrix(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy) : m_m{m11, m12, m21, m22, dx, dy} {}
  Matrix* Clone() const { return new Matrix(*this); }

  Status GetElements(REAL* out) const;
  Status SetElements(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy);
  REAL OffsetX() const { return m_m[4]; }
  REAL OffsetY() const { return m_m[5]; }
  Status Reset();
  Status Multiply(const Matrix* other, MatrixOrder order = MatrixOrderPrepend);
  Status Translate(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
  Status Scale(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
  // Degrees, clockwise on the screen (y grows downwards).
  Status Rotate(REAL angle, MatrixOrder order = MatrixOrderPrepend);
  Status RotateAt(REAL angle, const PointF& center, MatrixOrder order = MatrixOrderPrepend);
  Status Invert();  // InvalidParameter when it has no inverse
  Status TransformPoints(PointF* points, INT count = 1) const;
  Status TransformPoints(Point* points, INT count = 1) const;
  BOOL IsIdentity() const;
  BOOL IsInvertible() const;
  Status GetLastStatus() const { return m_status; }

 private:
  REAL m_m[6] = {1, 0, 0, 1, 0, 0};
  mutable Status m_status = Ok;
};

}  // namespace Gdiplus
