#include "board/DrawObjGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace drawobj {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Frame {
  double cx = 0, cy = 0, r = 0, w = 0, h = 0;
};

Frame FrameOf(const RECT& b, bool aroundOrigin) {
  Frame f;
  f.w = b.right - b.left;
  f.h = b.bottom - b.top;
  f.cx = aroundOrigin ? 0 : f.w * 0.5 + b.left;
  f.cy = aroundOrigin ? 0 : f.h * 0.5 + b.top;
  f.r = std::max(f.w, f.h) * 0.5;
  return f;
}

// Squeezes the circle's figure into the bounds along their shorter side.
Gdiplus::PointF Fit(const Frame& f, double x, double y) {
  if (f.r > 0 && f.w > f.h) y = (y - f.cy) / f.r * f.h * 0.5 + f.cy;
  else if (f.r > 0 && f.w < f.h) x = (x - f.cx) / f.r * f.w * 0.5 + f.cx;
  return Gdiplus::PointF(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y));
}

struct P {
  double x, y;
};

double DistanceToLine(P p, P a, P b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length = std::hypot(dx, dy);
  return length > 0 ? std::fabs(dy * (p.x - a.x) - dx * (p.y - a.y)) / length : 0;
}

// Where segment a-b crosses line c-d, found by the ratio of a's and b's distances to it.
P Crossing(P a, P b, P c, P d) {
  const double da = DistanceToLine(a, c, d);
  const double db = DistanceToLine(b, c, d);
  const double t = da + db > 0 ? da / (da + db) : 0;
  return P{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

}  // namespace

double WaveFrequency(int penWidth) {
  switch (penWidth) {
    case 1: return 1.0;
    case 2: return 0.7;
    case 6: return 0.15;
    case 10: return 0.1;
    case 20: return 0.05;
    default: return 0.3;
  }
}

std::vector<Gdiplus::PointF> StarPoints(const RECT& bounds, bool aroundOrigin) {
  const Frame f = FrameOf(bounds, aroundOrigin);
  P p[10];
  for (int k = 0; k < 5; ++k) {
    const double a = 2 * k * kPi / 5 - kPi / 10;
    p[2 * k] = P{f.cx + f.r * std::cos(a), f.cy + f.r * std::sin(a)};
  }
  p[1] = Crossing(p[2], p[8], p[0], p[4]);
  p[3] = Crossing(p[2], p[6], p[0], p[4]);
  p[5] = Crossing(p[2], p[6], p[4], p[8]);
  p[7] = Crossing(p[0], p[6], p[4], p[8]);
  p[9] = Crossing(p[0], p[6], p[2], p[8]);
  std::vector<Gdiplus::PointF> out;
  for (const P& q : p) out.push_back(Fit(f, q.x, q.y));
  return out;
}

std::vector<Gdiplus::PointF> RegularPolygonPoints(int sides, const RECT& bounds, bool aroundOrigin) {
  if (sides < 3) return {};
  const Frame f = FrameOf(bounds, aroundOrigin);
  double start = 0;
  switch (sides) {
    case 3: start = -90; break;
    case 4: start = -45; break;
    case 5: start = -18; break;
    case 6: start = -60; break;
    default: break;
  }
  std::vector<Gdiplus::PointF> out;
  for (int k = 0; k < sides; ++k) {
    const double a = start * kPi / 180 + 2 * k * kPi / sides;
    out.push_back(Fit(f, f.cx + f.r * std::cos(a), f.cy + f.r * std::sin(a)));
  }
  out.push_back(out.front());
  return out;
}

TableGrid TableLines(const RECT& b, int cols, int rows) {
  TableGrid grid;
  const LONG w = b.right - b.left;
  const LONG h = b.bottom - b.top;
  if (cols > 0 && w / cols > 0) {
    for (int i = 0; i < cols; ++i) grid.columns.push_back(b.left + i * (w / cols));
    grid.columns.push_back(b.right);
  }
  if (rows > 0 && h / rows > 0) {
    for (int i = 0; i < rows; ++i) grid.rows.push_back(b.top + i * (h / rows));
    grid.rows.push_back(b.bottom);
  }
  return grid;
}

int ClockAngle(double u, double v) {
  double degrees;
  if (u == 0.0)
    degrees = v >= 0.0 ? 0.0 : 180.0;
  else
    degrees = 90.0 - std::atan(v / u) * 180.0 / std::numbers::pi + (u < 0.0 ? 180.0 : 0.0);
  return static_cast<int>(degrees);
}

}  // namespace drawobj
