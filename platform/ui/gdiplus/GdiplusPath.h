// Gdiplus::GraphicsPath: figures of lines, curves, rectangles and ellipses. Segments added
// to an open figure join it; StartFigure or CloseFigure begin the next. Angles are degrees,
// clockwise on the screen. Any thread; one path on one thread at a time.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/gdiplus/GdiplusMatrix.h"

namespace platform::ui::detail {
struct PathData;
}

namespace Gdiplus {

class Pen;
class FontFamily;
class StringFormat;

class GraphicsPath {
 public:
  explicit GraphicsPath(FillMode fillMode = FillModeAlternate);
  GraphicsPath(const GraphicsPath& other);
  GraphicsPath& operator=(const GraphicsPath&) = delete;
  ~GraphicsPath();
  GraphicsPath* Clone() const { return new GraphicsPath(*this); }

  Status Reset();
  Status StartFigure();
  Status CloseFigure();
  Status CloseAllFigures();
  Status SetFillMode(FillMode mode);
  FillMode GetFillMode() const;
  Status AddLine(REAL x1, REAL y1, REAL x2, REAL y2);
  Status AddLine(const PointF& a, const PointF& b) { return AddLine(a.X, a.Y, b.X, b.Y); }
  Status AddLines(const PointF* points, INT count);
  Status AddLines(const Point* points, INT count);
  Status AddArc(const RectF& rect, REAL startAngle, REAL sweepAngle);
  Status AddArc(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle) {
    return AddArc(RectF(x, y, width, height), startAngle, sweepAngle);
  }
  Status AddBezier(const PointF& p1, const PointF& p2, const PointF& p3, const PointF& p4);
  // A cardinal spline through the points (at least 2); tension 0 gives straight lines.
  Status AddCurve(const PointF* points, INT count, REAL tension = 0.5f);
  Status AddCurve(const Point* points, INT count, REAL tension = 0.5f);
  // The outlines of the text's glyphs laid out as DrawString lays them at the origin or in
  // the layout rectangle; emSize in world units. Text is UTF-8.
  Status AddString(const std::string& text, const FontFamily* family, INT style, REAL emSize, const PointF& origin,
                   const StringFormat* format);
  Status AddString(const std::string& text, const FontFamily* family, INT style, REAL emSize, const RectF& layout,
                   const StringFormat* format);
  Status AddRectangle(const RectF& rect);
  Status AddEllipse(const RectF& rect);
  Status AddEllipse(REAL x, REAL y, REAL width, REAL height) { return AddEllipse(RectF(x, y, width, height)); }
  Status AddPolygon(const PointF* points, INT count);
  Status AddPolygon(const Point* points, INT count);
  Status AddPie(const RectF& rect, REAL startAngle, REAL sweepAngle);
  Status AddPath(const GraphicsPath* path, BOOL connect);
  Status Transform(const Matrix* matrix);
  // Replaces the path by the outline a stroke with the pen covers (the path transformed by
  // matrix first, if given), made of lines that stray at most flatness from its curves;
  // filled with the pen's colour in winding mode, it shows what drawing the path with the pen
  // shows. Pens with custom caps are not supported.
  Status Widen(const Pen* pen, const Matrix* matrix = nullptr, REAL flatness = FlatnessDefault);
  Status GetBounds(RectF* bounds, const Matrix* matrix = nullptr, const Pen* pen = nullptr) const;
  INT GetPointCount() const;
  BOOL IsVisible(REAL x, REAL y) const;
  Status GetLastStatus() const { return m_status; }

 private:
  friend struct platform::ui::detail::PathData;
  std::unique_ptr<platform::ui::detail::PathData> m_data;
  mutable Status m_status = Ok;
};

}  // namespace Gdiplus
