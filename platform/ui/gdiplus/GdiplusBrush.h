// GDI+ brushes: solid ARGB colours, linear gradients (two colours or several stops; they
// repeat beyond their end points unless clamped) and image textures. Any thread.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/ui/gdiplus/GdiplusMatrix.h"

namespace platform::ui::detail {
struct ImageData;
}

namespace Gdiplus {

class Image;

class Brush {
 public:
  virtual ~Brush() = default;
  virtual Brush* Clone() const = 0;
  BrushType GetType() const { return m_type; }
  Status GetLastStatus() const { return m_status; }

 protected:
  explicit Brush(BrushType type) : m_type(type) {}
  Brush(const Brush&) = default;
  Brush& operator=(const Brush&) = default;

  BrushType m_type;
  mutable Status m_status = Ok;
};

class SolidBrush : public Brush {
 public:
  explicit SolidBrush(const Color& color) : Brush(BrushTypeSolidColor), m_color(color) {}
  Brush* Clone() const override { return new SolidBrush(*this); }
  Status GetColor(Color* color) const;
  Status SetColor(const Color& color);

 private:
  Color m_color;
};

class LinearGradientBrush : public Brush {
 public:
  LinearGradientBrush(const PointF& p1, const PointF& p2, const Color& c1, const Color& c2);
  LinearGradientBrush(const Point& p1, const Point& p2, const Color& c1, const Color& c2);
  LinearGradientBrush(const RectF& rect, const Color& c1, const Color& c2, LinearGradientMode mode);
  LinearGradientBrush(const Rect& rect, const Color& c1, const Color& c2, LinearGradientMode mode);
  // The gradient runs across the rectangle at the angle (degrees, clockwise from the x axis).
  LinearGradientBrush(const RectF& rect, const Color& c1, const Color& c2, REAL angle, BOOL isAngleScalable = FALSE);
  Brush* Clone() const override { return new LinearGradientBrush(*this); }

  Status SetLinearColors(const Color& c1, const Color& c2);
  Status GetLinearColors(Color* colors) const;
  // Colours at positions from 0 to 1 (the first at 0, the last at 1).
  Status SetInterpolationColors(const Color* colors, const REAL* positions, INT count);
  Status SetWrapMode(WrapMode mode);
  WrapMode GetWrapMode() const { return m_wrap; }

  PointF Start() const { return m_start; }
  PointF End() const { return m_end; }
  const std::vector<std::pair<REAL, Color>>& Stops() const { return m_stops; }

 private:
  PointF m_start;
  PointF m_end;
  std::vector<std::pair<REAL, Color>> m_stops;
  WrapMode m_wrap = WrapModeTile;
};

class TextureBrush : public Brush {
 public:
  explicit TextureBrush(const Image* image, WrapMode mode = WrapModeTile);
  TextureBrush(const Image* image, WrapMode mode, const RectF& sourceRect);
  Brush* Clone() const override { return new TextureBrush(*this); }
  Status SetTransform(const Matrix* matrix);
  Status GetTransform(Matrix* matrix) const;
  Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
  Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
  Status SetWrapMode(WrapMode mode);
  WrapMode GetWrapMode() const { return m_wrap; }

  const platform::ui::detail::ImageData* Texture() const { return m_texture.get(); }
  const Matrix& Transform() const { return m_transform; }

 private:
  std::shared_ptr<platform::ui::detail::ImageData> m_texture;
  Matrix m_transform;
  WrapMode m_wrap = WrapModeTile;
};

}  // namespace Gdiplus
