// The object's geometry: fractions, point lists, handles, hits and moves.
#include "board/DrawObj.h"

#include <algorithm>
#include <cmath>

#include "core/PlaneGeometry.h"
#include "platform/ui/input/Cursor.h"
#include "skin/ZBImage.h"

namespace {

constexpr Gdiplus::ARGB kTrackerColour = 0xFF00A2E8;
constexpr Gdiplus::ARGB kRotateColour = 0xFF00FF40;
constexpr int kRotateHandleRise = 30;

// Fractions back to pixels: the nearest whole pixel, left of the canvas as well as on it.
LONG ToPixel(float fraction, LONG size) {
  return static_cast<LONG>(std::floor(static_cast<double>(fraction) * size + 0.5));
}

RECT Normalized(RECT r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

BOOL CDrawObj::IsResizableKind(int kind) {
  return (kind == DRAWKIND_LINE || kind == DRAWKIND_ARROW || kind == DRAWKIND_WAVE || kind == DRAWKIND_DASH ||
          (kind >= DRAWKIND_RECT && kind <= DRAWKIND_POLYGON) || kind == DRAWKIND_PICTURE)
             ? TRUE
             : FALSE;
}

CDrawObj::CDrawObj(int kind, int flash, const RECT& pixels, DrawObjCanvas* canvas)
    : m_canvas(canvas),
      m_trackerPen(std::make_unique<Gdiplus::Pen>(Gdiplus::Color(kTrackerColour), 1.0f)),
      m_handleBrush(std::make_unique<Gdiplus::SolidBrush>(Gdiplus::Color(kTrackerColour))),
      m_rotateBrush(std::make_unique<Gdiplus::SolidBrush>(Gdiplus::Color(kRotateColour))),
      m_kind(kind),
      m_flash(flash) {
  SetRect(pixels);
}

CDrawObj::~CDrawObj() = default;

SIZE CDrawObj::ClientSize() const {
  const RECT client = m_canvas ? m_canvas->ObjectClientRect() : RECT{};
  return SIZE{client.right - client.left, client.bottom - client.top};
}

void CDrawObj::Invalidate() {
  if (m_canvas) m_canvas->InvalidateObject(this);
}

// ---- geometry ----

void CDrawObj::GetRect(RECT* out, BOOL normalize) const {
  if (!out) return;
  const auto [width, height] = ClientSize();
  RECT r{ToPixel(m_bounds[0], width), ToPixel(m_bounds[1], height), ToPixel(m_bounds[2], width),
         ToPixel(m_bounds[3], height)};
  *out = normalize ? Normalized(r) : r;
}

RECT CDrawObj::GetRect(BOOL normalize) const {
  RECT r;
  GetRect(&r, normalize);
  return r;
}

void CDrawObj::SetRect(const RECT& pixels) {
  const auto [width, height] = ClientSize();
  // A canvas not laid out yet has no size to take fractions of; the object keeps its own.
  if (width <= 0 || height <= 0) return;
  m_bounds[0] = static_cast<float>(pixels.left) / static_cast<float>(width);
  m_bounds[1] = static_cast<float>(pixels.top) / static_cast<float>(height);
  m_bounds[2] = static_cast<float>(pixels.right) / static_cast<float>(width);
  m_bounds[3] = static_cast<float>(pixels.bottom) / static_cast<float>(height);
}

POINT CDrawObj::GetCenter() const {
  const RECT r = GetRect(TRUE);
  return POINT{r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2};
}

void CDrawObj::RotatePoint(POINT center, POINT& p) const {
  if (!IsRotated()) return;
  double x = p.x;
  double y = p.y;
  TurnAbout(center.x, center.y, m_angle, x, y);
  p.x = static_cast<LONG>(x);
  p.y = static_cast<LONG>(y);
}

RECT CDrawObj::GetRotatedRect() const {
  const RECT r = GetRect(TRUE);
  const POINT center = GetCenter();
  POINT corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
  for (POINT& corner : corners) RotatePoint(center, corner);
  // Started from a corner, so a box partly above or left of the canvas keeps its true sides.
  RECT box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const POINT& c : corners) {
    box.left = std::min(box.left, c.x);
    box.top = std::min(box.top, c.y);
    box.right = std::max(box.right, c.x);
    box.bottom = std::max(box.bottom, c.y);
  }
  return box;
}

// ---- attributes ----

void CDrawObj::SetColor(COLORREF color) {
  if (color == m_color) return;
  m_color = color;
  Invalidate();
}

void CDrawObj::SetFillColor(COLORREF color) {
  if (color == m_fillColor) return;
  m_fillColor = color;
  Invalidate();
}

void CDrawObj::SetFontObject(void* font) {
  if (font == m_fontObject) return;
  m_fontObject = font;
  Invalidate();
}

void CDrawObj::SetWidth(int width) {
  if (static_cast<float>(width) == m_width) return;
  m_width = static_cast<float>(width);
  Invalidate();
}

void CDrawObj::SetAlpha(int alpha) {
  if (alpha == m_alpha) return;
  m_alpha = alpha;
  if (m_kind == DRAWKIND_PICTURE && m_image) m_image->SetAlpha(static_cast<BYTE>(std::clamp(alpha, 0, 255)));
  Invalidate();
}

void CDrawObj::SetLogFont(const LOGFONTW& font) {
  m_logFont = font;
  Invalidate();
}

BOOL CDrawObj::IsFlashStroke() const {
  return m_kind >= DRAWKIND_LINE && m_kind <= DRAWKIND_WAVE && m_flash == 1 ? TRUE : FALSE;
}

// ---- point lists ----

void CDrawObj::AddPoint(POINT p) {
  if (!m_points.empty()) {
    const POINT last = GetPointAt(GetPointCount() - 1);
    if (last.x == p.x && last.y == p.y) return;
  }
  const auto [width, height] = ClientSize();
  if (width <= 0 || height <= 0) return;
  m_points.emplace_back(static_cast<float>(p.x) / static_cast<float>(width),
                        static_cast<float>(p.y) / static_cast<float>(height));
  RecalcPointBounds(FALSE);
}

std::vector<Gdiplus::PointF> CDrawObj::GetPoints() const {
  std::vector<Gdiplus::PointF> out;
  out.reserve(m_points.size());
  for (int i = 0; i < GetPointCount(); ++i) {
    const POINT p = GetPointAt(i);
    out.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
  }
  return out;
}

void CDrawObj::SetPoint(int index, float x, float y) {
  if (index < 0 || index >= GetPointCount()) return;
  const auto [width, height] = ClientSize();
  if (width <= 0 || height <= 0) return;
  m_points[static_cast<std::size_t>(index)] =
      Gdiplus::PointF(static_cast<float>(static_cast<LONG>(x)) / static_cast<float>(width),
                      static_cast<float>(static_cast<LONG>(y)) / static_cast<float>(height));
}

POINT CDrawObj::GetPointAt(int index) const {
  if (index < 0 || index >= GetPointCount()) return POINT{};
  const auto [width, height] = ClientSize();
  const Gdiplus::PointF& f = m_points[static_cast<std::size_t>(index)];
  return POINT{ToPixel(f.X, width), ToPixel(f.Y, height)};
}

void CDrawObj::AddHandBoardPoint(float x, float y, float pressure) {
  if (!m_handPoints.empty()) {
    const HandPoint last = GetHandBoardPointAt(GetHandBoardPointCount() - 1);
    if (last.x == x && last.y == y && last.pressure == pressure) return;
  }
  const auto [width, height] = ClientSize();
  if (width <= 0 || height <= 0) return;
  m_handPoints.push_back(HandPoint{x / static_cast<float>(width), y / static_cast<float>(height), pressure});
  RecalcHandBoardBounds(FALSE);
}

std::vector<CDrawObj::HandPoint> CDrawObj::GetHandBoardPoints() const {
  std::vector<HandPoint> out;
  out.reserve(m_handPoints.size());
  for (int i = 0; i < GetHandBoardPointCount(); ++i) out.push_back(GetHandBoardPointAt(i));
  return out;
}

void CDrawObj::SetHandBoardPoint(int index, float x, float y, float pressure) {
  if (index < 0 || index >= GetHandBoardPointCount()) return;
  const auto [width, height] = ClientSize();
  if (width <= 0 || height <= 0) return;
  m_handPoints[static_cast<std::size_t>(index)] =
      HandPoint{static_cast<float>(static_cast<LONG>(x)) / static_cast<float>(width),
                static_cast<float>(static_cast<LONG>(y)) / static_cast<float>(height), pressure};
}

CDrawObj::HandPoint CDrawObj::GetHandBoardPointAt(int index) const {
  if (index < 0 || index >= GetHandBoardPointCount()) return HandPoint{};
  const auto [width, height] = ClientSize();
  const HandPoint& f = m_handPoints[static_cast<std::size_t>(index)];
  return HandPoint{static_cast<float>(ToPixel(f.x, width)), static_cast<float>(ToPixel(f.y, height)), f.pressure};
}

BOOL CDrawObj::RecalcPointBounds(BOOL quiet) {
  if (m_points.empty()) return FALSE;
  const POINT first = GetPointAt(0);
  RECT box{first.x, first.y, first.x, first.y};
  for (int i = 1; i < GetPointCount(); ++i) {
    const POINT p = GetPointAt(i);
    box.left = std::min(box.left, p.x);
    box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x);
    box.bottom = std::max(box.bottom, p.y);
  }
  return RefitBounds(box, quiet);
}

BOOL CDrawObj::RecalcHandBoardBounds(BOOL quiet) {
  if (m_handPoints.empty()) return FALSE;
  RECT box{};
  for (int i = 0; i < GetHandBoardPointCount(); ++i) {
    const HandPoint h = GetHandBoardPointAt(i);
    const POINT p{static_cast<LONG>(h.x), static_cast<LONG>(h.y)};
    if (i == 0) box = RECT{p.x, p.y, p.x, p.y};
    box.left = std::min(box.left, p.x);
    box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x);
    box.bottom = std::max(box.bottom, p.y);
  }
  return RefitBounds(box, quiet);
}

BOOL CDrawObj::RefitBounds(const RECT& box, BOOL quiet) {
  const bool changed = !SameRect(box, GetRect(FALSE));
  if (quiet) {
    if (!changed) return FALSE;
    SetRect(box);
    Invalidate();
    return TRUE;
  }
  if (changed) SetRect(box);
  // An opaque stroke grows by drawing its newest part onto the window; a translucent one
  // would darken where the parts overlap, so it is repainted whole.
  if (!changed || m_alpha == 255) {
    if (!m_canvas || !m_canvas->DrawRubberBand(this)) Invalidate();
  } else {
    Invalidate();
  }
  return TRUE;
}

// ---- handles, hits, moves ----

void CDrawObj::MoveTo(const RECT& pixels) {
  const RECT old = GetRect(FALSE);
  if (SameRect(pixels, old)) return;
  ToggleOutline();
  if (m_kind == DRAWKIND_PEN || m_kind == DRAWKIND_HANDBOARD) {
    // Strokes only ever move, by the movement of their top-left corner.
    const LONG dx = pixels.left - old.left;
    const LONG dy = pixels.top - old.top;
    if (m_kind == DRAWKIND_PEN) {
      for (int i = 0; i < GetPointCount(); ++i) {
        const POINT p = GetPointAt(i);
        SetPoint(i, static_cast<float>(p.x + dx), static_cast<float>(p.y + dy));
      }
      RecalcPointBounds(TRUE);
    } else {
      for (int i = 0; i < GetHandBoardPointCount(); ++i) {
        const HandPoint h = GetHandBoardPointAt(i);
        SetHandBoardPoint(i, h.x + static_cast<float>(dx), h.y + static_cast<float>(dy), h.pressure);
      }
      RecalcHandBoardBounds(TRUE);
    }
    return;
  }
  SetRect(pixels);
  ToggleOutline();
}

void CDrawObj::ToggleOutline() {
  // The outline inverts what lies under it, so the same call puts it on and takes it off.
  if (!m_canvas || !m_canvas->DrawRubberBand(this)) Invalidate();
}

void CDrawObj::MoveHandleTo(int handle, int x, int y, BOOL shift, BOOL ctrl) {
  RECT r = GetRect(FALSE);
  switch (handle) {
    case 2: r.top = y; break;
    case 3: r.right = x; r.top = y; break;
    case 4: r.right = x; break;
    case 5: r.right = x; r.bottom = y; break;
    case 6: r.bottom = y; break;
    case 7: r.left = x; r.bottom = y; break;
    case 8: r.left = x; break;
    default:
      // The canvas drags handle 1 while an object is being drawn, so the keys shape lines.
      if (shift && !ctrl) {
        r.left = x;
      } else if (ctrl && !shift) {
        r.top = y;
      } else {
        r.left = x;
        r.top = y;
      }
      break;
  }
  MoveTo(r);
}

int CDrawObj::HitTest(int x, int y, BOOL selected) {
  if (selected) {
    for (int handle = 1; handle <= GetHandleCount(); ++handle) {
      const RECT r = GetHandleRect(handle, TRUE);
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return handle;
    }
    return 0;
  }
  const RECT r = IsRotated() ? GetRotatedRect() : GetRect(TRUE);
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom ? 1 : 0;
}

BOOL CDrawObj::Intersects(const RECT& probe) {
  const RECT r = Normalized(probe);
  RECT b = IsRotated() ? GetRotatedRect() : GetRect(TRUE);
  // A line of no width still covers its own row or column of pixels; the reach of 2 px
  // to each side of it makes thin lines and one-click strokes easy to pick.
  if (b.right == b.left) {
    b.left -= 2;
    b.right += 3;
  }
  if (b.bottom == b.top) {
    b.top -= 2;
    b.bottom += 3;
  }
  return std::max(r.left, b.left) < std::min(r.right, b.right) && std::max(r.top, b.top) < std::min(r.bottom, b.bottom)
             ? TRUE
             : FALSE;
}

POINT CDrawObj::GetHandle(int handle, BOOL rotated) {
  const RECT r = GetRect(FALSE);
  const LONG cx = r.left + (r.right - r.left) / 2;
  const LONG cy = r.top + (r.bottom - r.top) / 2;
  POINT p{};
  switch (handle) {
    case 1: p = {r.left, r.top}; break;
    case 2: p = {cx, r.top}; break;
    case 3: p = {r.right, r.top}; break;
    case 4: p = {r.right, cy}; break;
    case 5: p = {r.right, r.bottom}; break;
    case 6: p = {cx, r.bottom}; break;
    case 7: p = {r.left, r.bottom}; break;
    case 8: p = {r.left, cy}; break;
    case 9: p = {cx, std::min(r.top, r.bottom) - kRotateHandleRise}; break;
    default: break;
  }
  if (rotated && IsRotated()) RotatePoint(GetCenter(), p);
  return p;
}

const char* CDrawObj::GetHandleCursorName(int handle) const {
  if (handle == 9) return IDC_CROSS;
  if (handle < 1 || handle > 8 || !IsResizable()) return IDC_ARROW;
  if (IsRotated()) return IDC_SIZEALL;
  const RECT r = GetRect(FALSE);
  const bool flipped = (r.right < r.left) != (r.bottom < r.top);
  switch (handle) {
    case 1:
    case 5: return flipped ? IDC_SIZENESW : IDC_SIZENWSE;
    case 3:
    case 7: return flipped ? IDC_SIZENWSE : IDC_SIZENESW;
    case 2:
    case 6: return IDC_SIZENS;
    default: return IDC_SIZEWE;
  }
}

HCURSOR CDrawObj::GetHandleCursor(int handle) { return LoadCursor(nullptr, GetHandleCursorName(handle)); }

RECT CDrawObj::GetHandleRect(int handle, BOOL forHitTest) {
  int side = static_cast<int>(ClientSize().cx * 0.01 + 0.5);
  if (forHitTest && side < 10) side = 10;
  const POINT p = GetHandle(handle, forHitTest);
  RECT r;
  r.left = p.x - side / 2;
  r.right = r.left + side;
  r.top = p.y - side / 2;
  r.bottom = r.top + side;
  return r;
}
