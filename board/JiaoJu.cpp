#include "board/JiaoJu.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "board/DrawWnd.h"
#include "core/PlaneGeometry.h"
#include "platform/ui/input/Cursor.h"

namespace {

const float kTan30 = static_cast<float>(std::tan(std::numbers::pi / 6.0));
// The skin's handle pictures; the parts keep their places without a skin.
constexpr int kHandleSize = 16;
constexpr int kHeadSize = 38;
constexpr int kCompassCloseSize = 22;
constexpr int kHingeHeight = 60;
// The zone at the pencil tip that changes a compass's spread.
constexpr float kSpreadZone = 45.0f;

// Clockwise on the screen (y grows downwards) by `degrees` about (cx, cy).
Gdiplus::PointF Turned(float x, float y, float cx, float cy, double degrees) {
  double tx = x;
  double ty = y;
  TurnAbout(cx, cy, degrees, tx, ty);
  return {static_cast<float>(tx), static_cast<float>(ty)};
}

RECT Square(int cx, int cy, int size) {
  return {cx - size / 2, cy - size / 2, cx - size / 2 + size, cy - size / 2 + size};
}

RECT MovedCentre(const RECT& r, const Gdiplus::PointF& centre) {
  const LONG w = r.right - r.left;
  const LONG h = r.bottom - r.top;
  const LONG left = static_cast<LONG>(centre.X - w / 2.0f);
  const LONG top = static_cast<LONG>(centre.Y - h / 2.0f);
  return {left, top, left + w, top + h};
}

bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

CJiaoJu::CJiaoJu(int kind, CDrawWnd* canvas) : m_kind(kind), m_canvas(canvas) {
  const RECT client = canvas ? canvas->ObjectClientRect() : RECT{};
  const float s = m_scale;
  float width = 0;
  float height = 0;
  switch (kind) {
    case JIAOJU_RULER:
      m_minSize = 10 * s + 10;
      m_maxSize = 300 * s + 10;
      width = 50 * s + 10;
      height = 50;
      break;
    case JIAOJU_ISOSCELES_TRIANGLE:
    case JIAOJU_RIGHT_TRIANGLE:
      m_minSize = 10 * s + 50;
      m_maxSize = 100 * s + 50;
      height = 50 * s + 50;
      width = kind == JIAOJU_ISOSCELES_TRIANGLE ? height : height / kTan30;
      break;
    case JIAOJU_PROTRACTOR:
      m_minSize = 10 * s;
      m_maxSize = 300 * s;
      height = 100 * s;
      width = 2 * height;
      break;
    case JIAOJU_COMPASS:
    default:
      m_kind = JIAOJU_COMPASS;
      m_minSize = 5 * s;
      m_maxSize = 300 * s;
      width = 10 * s;
      height = 200;
      break;
  }
  m_left = (client.right - client.left - width) / 2;
  m_top = (client.bottom - client.top - height) / 2;
  m_right = m_left + width;
  m_bottom = m_top + height;
}

void CJiaoJu::Repaint() {
  if (m_canvas && m_canvas->m_hWnd) m_canvas->Invalidate(FALSE);
}

void CJiaoJu::SetSize(float size) {
  switch (m_kind) {
    case JIAOJU_ISOSCELES_TRIANGLE:
    case JIAOJU_RIGHT_TRIANGLE: {
      const float leg = m_kind == JIAOJU_ISOSCELES_TRIANGLE ? size : size * kTan30;
      if (leg < m_minSize || leg > m_maxSize) return;
      m_right = m_left + size;
      m_bottom = m_top + leg;
      break;
    }
    case JIAOJU_PROTRACTOR: {
      const float radius = size * 0.5f;
      if (radius < m_minSize || radius > m_maxSize) return;
      // The diameter stays where it is; the half disc grows upwards.
      m_right = m_left + 2 * radius;
      m_top = m_bottom - radius;
      break;
    }
    default:
      if (size < m_minSize || size > m_maxSize) return;
      m_right = m_left + size;
      break;
  }
  Repaint();
}

void CJiaoJu::SetAngle(int degrees) {
  if (degrees == m_angle) return;
  if (m_kind != JIAOJU_COMPASS) {
    degrees %= 360;
  } else {
    // A compass is never reduced, so one drag can close a full circle; falling back by 330
    // degrees or more means the pointer went on past the full turn.
    if (m_direction == 0) m_direction = degrees > 0 ? 1 : -1;
    if (m_direction == 1 && degrees - m_angle + 360 <= 30) degrees = 360;
    if (m_direction == -1 && m_angle - degrees + 360 <= 30) degrees = -360;
  }
  m_angle = degrees;
  Repaint();
}

Gdiplus::PointF CJiaoJu::GetPivot() const {
  switch (m_kind) {
    case JIAOJU_PROTRACTOR:
      return {m_left, m_bottom};
    case JIAOJU_COMPASS:
      // The centre of the close button in the middle of the head.
      return {static_cast<float>(static_cast<int>((m_left + m_right) / 2)), m_top + kHeadSize / 2.0f};
    default:
      return {m_left, m_top};
  }
}

JiaoJuRectF CJiaoJu::GetRotatedBounds() const {
  const Gdiplus::PointF pivot = GetPivot();
  const float left = static_cast<float>(static_cast<int>(m_left));
  const float top = static_cast<float>(static_cast<int>(m_top));
  const float right = static_cast<float>(static_cast<int>(m_right));
  const float bottom = static_cast<float>(static_cast<int>(m_bottom));
  const Gdiplus::PointF corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  JiaoJuRectF box{65535, 65535, 0, 0};
  for (const Gdiplus::PointF& corner : corners) {
    const Gdiplus::PointF p = Turned(corner.X, corner.Y, pivot.X, pivot.Y, m_angle);
    box.left = std::min(box.left, p.X);
    box.top = std::min(box.top, p.Y);
    box.right = std::max(box.right, p.X);
    box.bottom = std::max(box.bottom, p.Y);
  }
  return box;
}

BOOL CJiaoJu::IsInsideRectF(const JiaoJuRectF& rect, int x, int y) {
  if (rect.left == rect.right || rect.top == rect.bottom) return FALSE;
  const float fx = static_cast<float>(x);
  const float fy = static_cast<float>(y);
  const bool inX = fx > std::min(rect.left, rect.right) && fx < std::max(rect.left, rect.right);
  const bool inY = fy > std::min(rect.top, rect.bottom) && fy < std::max(rect.top, rect.bottom);
  return inX && inY ? TRUE : FALSE;
}

void CJiaoJu::PlaceParts() {
  const int left = static_cast<int>(m_left);
  const int top = static_cast<int>(m_top);
  const int right = static_cast<int>(m_right);
  const int bottom = static_cast<int>(m_bottom);
  switch (m_kind) {
    case JIAOJU_RULER:
      m_closeRect = {left + 10, bottom - 10 - kHandleSize, left + 10 + kHandleSize, bottom - 10};
      m_sizeRect = Square(right, top, kHandleSize);
      break;
    case JIAOJU_ISOSCELES_TRIANGLE:
    case JIAOJU_RIGHT_TRIANGLE:
      m_closeRect = {left + 26, top + 26, left + 26 + kHandleSize, top + 26 + kHandleSize};
      m_sizeRect = Square(right, top, kHandleSize);
      break;
    case JIAOJU_PROTRACTOR: {
      const int x = left + (right - left - kHandleSize) / 2 - 2;
      m_closeRect = {x, bottom - 20 - kHandleSize, x + kHandleSize, bottom - 20};
      m_sizeRect = Square(right, bottom, kHandleSize);
      break;
    }
    default: {
      const int headLeft = (left + right) / 2 - kHeadSize / 2;
      m_rotateRect = {headLeft - 3, top - 3, headLeft + kHeadSize + 3, top + kHeadSize + 3};
      const int closeLeft = headLeft + (kHeadSize - kCompassCloseSize) / 2;
      const int closeTop = top + (kHeadSize - kCompassCloseSize) / 2;
      m_closeRect = {closeLeft + 2, closeTop + 2, closeLeft + kCompassCloseSize - 2, closeTop + kCompassCloseSize - 2};
      // The pencil leg's lean from the vertical, from the hinge to the pencil tip.
      const Gdiplus::PointF tip = Turned(m_right, m_bottom, m_left, m_bottom, m_angle);
      const float hingeX = (m_left + tip.X) / 2;
      const float hingeY = m_top + kHeadSize + 5 + kHingeHeight - 15;
      const double theta = std::atan2(tip.X - hingeX, tip.Y - hingeY);
      m_sizeRect = {static_cast<LONG>(m_right - kSpreadZone * std::sin(theta)),
                    static_cast<LONG>(m_bottom - kSpreadZone * std::cos(theta)), right, bottom};
      break;
    }
  }
}

int CJiaoJu::HitTest(int x, int y) {
  PlaceParts();
  int part = JIAOJU_PART_NONE;
  if (m_kind == JIAOJU_COMPASS && m_angle == 0) {
    if (Inside(m_sizeRect, x, y))
      part = JIAOJU_PART_SIZE;
    else if (Inside(m_rotateRect, x, y))
      part = Inside(m_closeRect, x, y) ? JIAOJU_PART_CLOSE : JIAOJU_PART_DRAW;
    else if (IsInsideRectF({m_left, m_top, m_right, m_bottom}, x, y))
      part = JIAOJU_PART_BODY;
  } else {
    const Gdiplus::PointF pivot = GetPivot();
    auto turned = [&](const RECT& r) {
      const float cx = (r.left + r.right) / 2.0f;
      const float cy = (r.top + r.bottom) / 2.0f;
      return MovedCentre(r, Turned(cx, cy, pivot.X, pivot.Y, m_angle));
    };
    if (Inside(turned(m_sizeRect), x, y))
      part = JIAOJU_PART_SIZE;
    else if (Inside(turned(m_closeRect), x, y))
      part = JIAOJU_PART_CLOSE;
    else if (IsInsideRectF(GetRotatedBounds(), x, y))
      part = JIAOJU_PART_BODY;
  }
  if (part >= JIAOJU_PART_SIZE) ::SetCursor(LoadCursor(nullptr, IDC_HAND));
  return part;
}

JiaoJuColor CJiaoJu::GetContrastColor() const {
  const double r = GetRValue(m_backColor);
  const double g = GetGValue(m_backColor);
  const double b = GetBValue(m_backColor);
  const double max = std::max({r, g, b});
  const double min = std::min({r, g, b});
  const double saturation = max == 0 ? 0 : (max - min) / max;
  double hue = 0;
  if (max != min) {
    if (max == r)
      hue = (g - b) / (max - min);
    else if (max == g)
      hue = 2 + (b - r) / (max - min);
    else
      hue = 4 + (r - g) / (max - min);
    hue *= 60;
    if (hue < 0) hue += 360;
  }
  hue += 180;
  if (hue > 360) hue -= 360;
  // The value runs off the 0..255 scale for bright backgrounds; only the low byte is kept,
  // which is what turns white into a mid grey.
  const double value = 100 - max;
  double red = value, green = value, blue = value;
  if (saturation != 0) {
    const double h = hue / 60;
    const int sector = static_cast<int>(std::floor(h)) % 6;
    const double f = h - std::floor(h);
    const double p = value * (1 - saturation);
    const double q = value * (1 - saturation * f);
    const double t = value * (1 - saturation * (1 - f));
    switch (sector) {
      case 0: red = value, green = t, blue = p; break;
      case 1: red = q, green = value, blue = p; break;
      case 2: red = p, green = value, blue = t; break;
      case 3: red = p, green = q, blue = value; break;
      case 4: red = t, green = p, blue = value; break;
      default: red = value, green = p, blue = q; break;
    }
  }
  return {static_cast<int>(red) & 0xFF, static_cast<int>(green) & 0xFF, static_cast<int>(blue) & 0xFF};
}
