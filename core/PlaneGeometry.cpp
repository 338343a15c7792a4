#include "core/PlaneGeometry.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Cut, not rounded: what a stored corner is compared with later must not creep.
double Cut3(double v) { return std::trunc(v * 1000.0) / 1000.0; }

float Distance(PointF2 a, PointF2 b) { return static_cast<float>(std::hypot(a.x - b.x, a.y - b.y)); }

bool Near(PointF2 a, PointF2 b) { return std::fabs(a.x - b.x) < 0.00001f && std::fabs(a.y - b.y) < 0.00001f; }

}  // namespace

void RotatePoint(PointF2* out, PointF2 pivot, float angle, PointF2 point, PointF2 origin) {
  const double dx = point.x - pivot.x;
  const double dy = -(point.y - pivot.y);  // y up
  double direction = std::atan2(dy, dx) * 180.0 / kPi;
  if (direction <= -180.0) direction += 360.0;
  if (direction > 180.0) direction -= 360.0;
  direction -= std::fmod(static_cast<double>(angle), 360.0);
  const double length = Cut3(std::hypot(dx, dy));
  const double radians = direction * kPi / 180.0;
  out->x = static_cast<float>(Cut3(origin.x + length * std::cos(radians)));
  out->y = static_cast<float>(Cut3(origin.y - length * std::sin(radians)));
}

void TurnAbout(double cx, double cy, double degrees, double& x, double& y) {
  const double a = degrees * kPi / 180.0;
  const double dx = x - cx;
  const double dy = y - cy;
  x = cx + dx * std::cos(a) - dy * std::sin(a);
  y = cy + dx * std::sin(a) + dy * std::cos(a);
}

float PointLineDistance(PointF2 a, PointF2 b, PointF2 p) {
  if (Near(p, a) || Near(p, b)) return 0.0f;
  if (Near(a, b)) return static_cast<float>(Cut3(Distance(b, p)));
  const double abx = b.x - a.x;
  const double aby = b.y - a.y;
  const double cross = abx * (p.y - a.y) - aby * (p.x - a.x);
  return static_cast<float>(Cut3(std::fabs(cross) / std::hypot(abx, aby)));
}
