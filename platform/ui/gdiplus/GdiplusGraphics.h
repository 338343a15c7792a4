// Gdiplus::Graphics: GDI+ drawing into a device context (its surface, origin and clip) or
// an image: ARGB colours, anti-aliasing, pens and brushes, paths, transforms, clipping,
// images with a colour-key range, and text with alignment, trimming and hot-key prefixes,
// across or top to bottom (StringFormatFlagsDirectionVertical: columns from right to left).
// Pens' custom caps (arrow heads) are drawn on lines, curves and paths. Text is UTF-8. Thread: as the DC or image drawn into.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/gdiplus/GdiplusBrush.h"
#include "platform/ui/gdiplus/GdiplusImage.h"
#include "platform/ui/gdiplus/GdiplusPath.h"
#include "platform/ui/gdiplus/GdiplusPen.h"
#include "platform/ui/gdiplus/GdiplusText.h"

namespace platform::ui::detail {
struct GraphicsData;
}

namespace Gdiplus {

class Graphics {
 public:
  explicit Graphics(HDC dc);
  explicit Graphics(Image* image);
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;
  static Graphics* FromHDC(HDC dc) { return new Graphics(dc); }
  static Graphics* FromImage(Image* image) { return new Graphics(image); }
  Status GetLastStatus() const { return m_status; }

  // ---- modes ----
  Status SetSmoothingMode(SmoothingMode mode);
  SmoothingMode GetSmoothingMode() const;
  Status SetInterpolationMode(InterpolationMode mode);
  InterpolationMode GetInterpolationMode() const;
  Status SetPixelOffsetMode(PixelOffsetMode mode);
  PixelOffsetMode GetPixelOffsetMode() const;
  Status SetCompositingMode(CompositingMode mode);
  CompositingMode GetCompositingMode() const;
  Status SetCompositingQuality(CompositingQuality quality);
  Status SetTextRenderingHint(TextRenderingHint hint);
  TextRenderingHint GetTextRenderingHint() const;

  // ---- transform ----
  Status SetTransform(const Matrix* matrix);
  Status GetTransform(Matrix* matrix) const;
  Status ResetTransform();
  Status MultiplyTransform(const Matrix* matrix, MatrixOrder order = MatrixOrderPrepend);
  Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
  Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
  Status RotateTransform(REAL angle, MatrixOrder order = MatrixOrderPrepend);

  // ---- clip (given in world coordinates, kept in device coordinates) ----
  Status SetClip(const RectF& rect, CombineMode mode = CombineModeReplace);
  Status SetClip(const Rect& rect, CombineMode mode = CombineModeReplace) { return SetClip(RectF(rect), mode); }
  Status SetClip(const GraphicsPath* path, CombineMode mode = CombineModeReplace);
  Status SetClip(HRGN region, CombineMode mode = CombineModeReplace);
  Status IntersectClip(const RectF& rect) { return SetClip(rect, CombineModeIntersect); }
  Status ExcludeClip(const RectF& rect) { return SetClip(rect, CombineModeExclude); }
  Status ResetClip();
  Status GetClipBounds(RectF* bounds) const;
  GraphicsState Save();
  Status Restore(GraphicsState state);

  // ---- drawing ----
  Status Clear(const Color& color);
  Status DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
  Status DrawLine(const Pen* pen, const PointF& a, const PointF& b) { return DrawLine(pen, a.X, a.Y, b.X, b.Y); }
  Status DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2) {
    return DrawLine(pen, static_cast<REAL>(x1), static_cast<REAL>(y1), static_cast<REAL>(x2), static_cast<REAL>(y2));
  }
  Status DrawLines(const Pen* pen, const PointF* points, INT count);
  Status DrawLines(const Pen* pen, const Point* points, INT count);
  Status DrawRectangle(const Pen* pen, const RectF& rect);
  Status DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height) {
    return DrawRectangle(pen, RectF(x, y, width, height));
  }
  Status DrawRectangle(const Pen* pen, const Rect& rect) { return DrawRectangle(pen, RectF(rect)); }
  Status FillRectangle(const Brush* brush, const RectF& rect);
  Status FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height) {
    return FillRectangle(brush, RectF(x, y, width, height));
  }
  Status FillRectangle(const Brush* brush, const Rect& rect) { return FillRectangle(brush, RectF(rect)); }
  Status FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height) {
    return FillRectangle(brush, RectF(Rect(x, y, width, height)));
  }
  Status DrawEllipse(const Pen* pen, const RectF& rect);
  Status DrawEllipse(const Pen* pen, REAL x, REAL y, REAL width, REAL height) {
    return DrawEllipse(pen, RectF(x, y, width, height));
  }
  Status FillEllipse(const Brush* brush, const RectF& rect);
  Status FillEllipse(const Brush* brush, REAL x, REAL y, REAL width, REAL height) {
    return FillEllipse(brush, RectF(x, y, width, height));
  }
  Status DrawArc(const Pen* pen, const RectF& rect, REAL startAngle, REAL sweepAngle);
  Status DrawPie(const Pen* pen, const RectF& rect, REAL startAngle, REAL sweepAngle);
  Status FillPie(const Brush* brush, const RectF& rect, REAL startAngle, REAL sweepAngle);
  Status DrawBezier(const Pen* pen, const PointF& p1, const PointF& p2, const PointF& p3, const PointF& p4);
  Status DrawPolygon(const Pen* pen, const PointF* points, INT count);
  Status DrawPolygon(const Pen* pen, const Point* points, INT count);
  Status FillPolygon(const Brush* brush, const PointF* points, INT count, FillMode mode = FillModeAlternate);
  Status FillPolygon(const Brush* brush, const Point* points, INT count, FillMode mode = FillModeAlternate);
  Status DrawCurve(const Pen* pen, const PointF* points, INT count, REAL tension = 0.5f);
  Status DrawCurve(const Pen* pen, const Point* points, INT count, REAL tension = 0.5f);
  Status DrawPath(const Pen* pen, const GraphicsPath* path);
  Status FillPath(const Brush* brush, const GraphicsPath* path);

  // ---- images (sizes in pixels) ----
  Status DrawImage(Image* image, REAL x, REAL y);
  Status DrawImage(Image* image, INT x, INT y) { return DrawImage(image, static_cast<REAL>(x), static_cast<REAL>(y)); }
  Status DrawImage(Image* image, const RectF& dest);
  Status DrawImage(Image* image, const Rect& dest) { return DrawImage(image, RectF(dest)); }
  Status DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height) {
    return DrawImage(image, RectF(x, y, width, height));
  }
  Status DrawImage(Image* image, INT x, INT y, INT width, INT height) {
    return DrawImage(image, RectF(Rect(x, y, width, height)));
  }
  // A part of the image unscaled at (x, y).
  Status DrawImage(Image* image, INT x, INT y, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit unit);
  // A part of the image stretched over the destination, through the attributes.
  Status DrawImage(Image* image, const RectF& dest, REAL srcX, REAL srcY, REAL srcWidth, REAL srcHeight, Unit unit,
                   const ImageAttributes* attributes = nullptr);
  Status DrawImage(Image* image, const Rect& dest, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit unit,
                   const ImageAttributes* attributes = nullptr);

  // ---- text ----
  // The layout rectangle's zero width or height means no limit in that direction.
  Status DrawString(const std::string& text, const Font* font, const RectF& layout, const StringFormat* format,
                    const Brush* brush);
  Status DrawString(const std::string& text, const Font* font, const PointF& origin, const StringFormat* format,
                    const Brush* brush);
  Status DrawString(const std::string& text, const Font* font, const PointF& origin, const Brush* brush) {
    return DrawString(text, font, origin, nullptr, brush);
  }
  Status MeasureString(const std::string& text, const Font* font, const RectF& layout, const StringFormat* format,
                       RectF* bounds, INT* codepointsFitted = nullptr, INT* linesFilled = nullptr) const;
  Status MeasureString(const std::string& text, const Font* font, const PointF& origin, const StringFormat* format,
                       RectF* bounds) const;
  Status MeasureString(const std::string& text, const Font* font, const PointF& origin, RectF* bounds) const {
    return MeasureString(text, font, origin, nullptr, bounds);
  }

  REAL GetDpiX() const { return 96; }
  REAL GetDpiY() const { return 96; }

 private:
  friend struct platform::ui::detail::GraphicsData;
  std::unique_ptr<platform::ui::detail::GraphicsData> m_data;
  mutable Status m_status = Ok;
};

}  // namespace Gdiplus

namespace platform::ui {

// The finer scale of what `graphics` draws into: the whole device-pixel ratio of the window
// its DC paints (or of the screen the DC's bitmap was made for), or the scale of a picture
// that keeps a finer copy (KeepFinerCopy); 0 for none.
int FinerScaleOf(const Gdiplus::Graphics& graphics);

}  // namespace platform::ui
