#include "board/RubberBand.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "board/DrawTool.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdiplus/Gdiplus.h"
#include "platform/ui/gdi/Pen.h"

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

RECT Normalised(const RECT& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
          std::max(r.top, r.bottom)};
}

bool LargeEnough(const RECT& r) { return r.right - r.left > 2 && r.bottom - r.top > 2; }

// A point at `radius` and `degrees` about the bounds' centre, truncated, then squeezed along
// the shorter side so the shape fills a bounds that is not square.
POINT FittedVertex(const RECT& r, double degrees, double radius) {
  const double w = r.right - r.left;
  const double h = r.bottom - r.top;
  const double cx = r.left + w / 2.0;
  const double cy = r.top + h / 2.0;
  const double big = std::max(w, h) / 2.0;
  double x = std::trunc(cx + radius * std::cos(degrees * kDegree));
  double y = std::trunc(cy + radius * std::sin(degrees * kDegree));
  if (w > h) y = (y - cy) / big * h / 2.0 + cy;
  if (w < h) x = (x - cx) / big * w / 2.0 + cx;
  return {static_cast<LONG>(x), static_cast<LONG>(y)};
}

std::vector<POINT> Regular(const RECT& bounds, int n, double start) {
  const RECT r = Normalised(bounds);
  if (!LargeEnough(r) || n < 3) return {};
  const double radius = std::max(r.right - r.left, r.bottom - r.top) / 2.0;
  std::vector<POINT> points;
  points.reserve(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) points.push_back(FittedVertex(r, start + k * 360.0 / n, radius));
  return points;
}

BOOL Outline(CDC* dc, const RubberBandShape& shape, auto&& draw) {
  CPen pen(PS_SOLID, static_cast<int>(shape.width), shape.color);
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  CPen* oldPen = dc->SelectObject(&pen);
  const int oldMode = dc->SetROP2(R2_NOTXORPEN);
  draw();
  dc->SetROP2(oldMode);
  dc->SelectObject(oldPen);
  if (oldBrush) dc->SelectObject(oldBrush);
  return TRUE;
}

BOOL NewestSegment(Gdiplus::Graphics* graphics, const RubberBandShape& shape) {
  if (shape.points < 2) return TRUE;
  const bool eraser = shape.kind == DRAWKIND_ERASER;
  const int width = static_cast<int>(shape.width) * (eraser ? 6 : 1);
  Gdiplus::Pen pen(Gdiplus::Color(static_cast<BYTE>(std::clamp(shape.alpha, 0, 255)), GetRValue(shape.color),
                                  GetGValue(shape.color), GetBValue(shape.color)),
                   static_cast<Gdiplus::REAL>(width));
  pen.SetStartCap(Gdiplus::LineCapRound);
  pen.SetEndCap(Gdiplus::LineCapRound);
  if (!eraser && shape.smooth == 1) graphics->SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  const POINT& a = shape.newest[0];
  const POINT& b = shape.newest[1];
  graphics->DrawLine(&pen, static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x),
                     static_cast<int>(b.y));
  return TRUE;
}

void DrawPolygon(CDC* dc, const std::vector<POINT>& points) {
  if (!points.empty()) dc->Polygon(points.data(), static_cast<int>(points.size()));
}

}  // namespace

std::vector<POINT> TriangleVertices(const RECT& bounds) { return Regular(bounds, 3, -90.0); }

std::vector<POINT> PolygonVertices(const RECT& bounds, int sides) {
  const double start = sides == 3 ? -90.0 : sides == 4 ? -45.0 : sides == 5 ? -18.0 : sides == 6 ? -60.0 : 0.0;
  return Regular(bounds, sides, start);
}

std::vector<POINT> StarVertices(const RECT& bounds) {
  const RECT r = Normalised(bounds);
  if (!LargeEnough(r)) return {};
  const double radius = std::max(r.right - r.left, r.bottom - r.top) / 2.0;
  // The chords joining every second outer vertex cross on this smaller circle, halfway between
  // two neighbouring outer vertices.
  const double inner = radius * std::cos(72.0 * kDegree) / std::cos(36.0 * kDegree);
  std::vector<POINT> points;
  points.reserve(10);
  for (int k = 0; k < 5; ++k) {
    const double outer = -18.0 + 72.0 * k;
    points.push_back(FittedVertex(r, outer, radius));
    points.push_back(FittedVertex(r, outer + 36.0, inner));
  }
  return points;
}

float ParallelogramSlant(float height) {
  return height * std::tanh(static_cast<float>(std::numbers::pi / 4.0));
}

std::vector<POINT> ParallelogramVertices(const RECT& bounds) {
  const RECT r = Normalised(bounds);
  if (!LargeEnough(r)) return {};
  const float s = ParallelogramSlant(static_cast<float>(r.bottom - r.top));
  return {{static_cast<LONG>(r.right - s), r.bottom},
          {r.left, r.bottom},
          {static_cast<LONG>(r.left + s), r.top},
          {r.right, r.top}};
}

std::vector<GridLine> TableGridLines(const RECT& bounds, int rows, int cols) {
  const RECT r = Normalised(bounds);
  std::vector<GridLine> lines;
  if (cols > 0 && (r.right - r.left) / cols > 0) {
    const LONG step = (r.right - r.left) / cols;
    for (int i = 0; i < cols; ++i) lines.push_back({{r.left + i * step, r.top}, {r.left + i * step, r.bottom}});
    lines.push_back({{r.right, r.top}, {r.right, r.bottom}});
  }
  if (rows > 0 && (r.bottom - r.top) / rows > 0) {
    const LONG step = (r.bottom - r.top) / rows;
    for (int i = 0; i < rows; ++i) lines.push_back({{r.left, r.top + i * step}, {r.right, r.top + i * step}});
    lines.push_back({{r.left, r.bottom}, {r.right, r.bottom}});
  }
  return lines;
}

BOOL DrawRubberBandShape(CDC* dc, Gdiplus::Graphics* graphics, const RubberBandShape& shape) {
  if (shape.kind != DRAWKIND_ERASER && shape.angle != 0) return FALSE;
  const RECT& b = shape.bounds;
  switch (shape.kind) {
    case DRAWKIND_LINE:
      return Outline(dc, shape, [&] {
        dc->MoveTo(b.left, b.top);
        dc->LineTo(b.right, b.bottom);
      });
    case DRAWKIND_PEN:
    case DRAWKIND_HANDBOARD:
    case DRAWKIND_ERASER:
      return NewestSegment(graphics, shape);
    case DRAWKIND_RECT:
      return Outline(dc, shape, [&] { dc->Rectangle(&b); });
    case DRAWKIND_ELLIPSE:
      return Outline(dc, shape, [&] { dc->Ellipse(&b); });
    case DRAWKIND_TABLE:
      return Outline(dc, shape, [&] {
        for (const GridLine& line : TableGridLines(b, shape.tableRows, shape.tableCols)) {
          dc->MoveTo(line.from);
          dc->LineTo(line.to);
        }
      });
    case DRAWKIND_TRIANGLE:
      return Outline(dc, shape, [&] { DrawPolygon(dc, TriangleVertices(b)); });
    case DRAWKIND_PARALLELOGRAM:
      return Outline(dc, shape, [&] { DrawPolygon(dc, ParallelogramVertices(b)); });
    case DRAWKIND_STAR:
      return Outline(dc, shape, [&] { DrawPolygon(dc, StarVertices(b)); });
    case DRAWKIND_POLYGON:
      return Outline(dc, shape, [&] { DrawPolygon(dc, PolygonVertices(b, shape.sides)); });
    default:
      return FALSE;
  }
}
