// Drawing the plane shapes and the solids: outlines with the object's pen; a solid's
// hidden edges are dashed.
#include <cmath>

#include "board/DrawObj.h"
#include "board/DrawObjGeometry.h"

using Gdiplus::PointF;
using Gdiplus::REAL;
using Gdiplus::RectF;

namespace {

REAL F(double v) { return static_cast<REAL>(v); }

RectF Box(double x, double y, double w, double h) { return RectF(F(x), F(y), F(w), F(h)); }

// The solid and the dashed pen of a solid, both with round caps.
struct SolidPens {
  std::unique_ptr<Gdiplus::Pen> seen;
  std::unique_ptr<Gdiplus::Pen> hidden;
};

SolidPens MakeSolidPens(std::unique_ptr<Gdiplus::Pen> pen) {
  pen->SetLineCap(Gdiplus::LineCapRound, Gdiplus::LineCapRound, Gdiplus::DashCapFlat);
  SolidPens pens;
  pens.hidden.reset(pen->Clone());
  pens.hidden->SetDashStyle(Gdiplus::DashStyleDash);
  pens.seen = std::move(pen);
  return pens;
}

// A box drawn as the front face, the visible back edges solid and the hidden corner's three
// edges dashed; dx and dy are how far the back face lies right and up.
void DrawBox(Gdiplus::Graphics* g, const SolidPens& pens, LONG left, LONG top, LONG right, LONG bottom, LONG dx,
             LONG dy) {
  const Gdiplus::Pen* pen = pens.seen.get();
  auto line = [&](const Gdiplus::Pen* p, LONG x1, LONG y1, LONG x2, LONG y2) {
    g->DrawLine(p, static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2), static_cast<int>(y2));
  };
  g->DrawRectangle(pen, F(left), F(top + dy), F(right - dx - left), F(bottom - (top + dy)));
  line(pen, left, top + dy, left + dx, top);
  line(pen, left + dx, top, right, top);
  line(pen, right, top, right - dx, top + dy);
  line(pen, right, top, right, bottom - dy);
  line(pen, right, bottom - dy, right - dx, bottom);
  const Gdiplus::Pen* hidden = pens.hidden.get();
  line(hidden, left + dx, bottom - dy, left + dx, top);
  line(hidden, left + dx, bottom - dy, left, bottom);
  line(hidden, left + dx, bottom - dy, right, bottom - dy);
}

// An ellipse whose lower half is seen and upper half hidden.
void DrawRim(Gdiplus::Graphics* g, const SolidPens& pens, const RectF& box) {
  g->DrawArc(pens.seen.get(), box, 0, 180);
  g->DrawArc(pens.hidden.get(), box, 180, 180);
}

}  // namespace

void CDrawObj::DrawRectangle(Gdiplus::Graphics* g) {
  auto pen = CommonPen();
  const RECT r = DrawBounds();
  g->DrawRectangle(pen.get(), F(r.left), F(r.top), F(r.right - r.left), F(r.bottom - r.top));
}

void CDrawObj::DrawEllipse(Gdiplus::Graphics* g) {
  auto pen = CommonPen();
  const RECT r = DrawBounds();
  g->DrawEllipse(pen.get(), F(r.left), F(r.top), F(r.right - r.left), F(r.bottom - r.top));
}

void CDrawObj::DrawTable(Gdiplus::Graphics* g) {
  auto pen = CommonPen();
  pen->SetLineCap(Gdiplus::LineCapRound, Gdiplus::LineCapRound, Gdiplus::DashCapFlat);
  pen->SetLineJoin(Gdiplus::LineJoinRound);
  const RECT r = DrawBounds();
  const drawobj::TableGrid grid = drawobj::TableLines(r, m_tableCols, m_tableRows);
  for (LONG x : grid.columns) g->DrawLine(pen.get(), F(x), F(r.top), F(x), F(r.bottom));
  for (LONG y : grid.rows) g->DrawLine(pen.get(), F(r.left), F(y), F(r.right), F(y));
}

void CDrawObj::DrawParallelogram(Gdiplus::Graphics* g) {
  auto pen = CommonPen();
  const RECT stored = GetRect(FALSE);
  const POINT s = DrawShift();
  const RECT r{stored.left + s.x, stored.top + s.y, stored.right + s.x, stored.bottom + s.y};
  // tanh, not tan: the slant is about two thirds of the height, not all of it.
  const double o = std::tanh(3.14159265358979 / 4) * (r.bottom - r.top);
  const PointF points[4] = {PointF(F(r.right - o), F(r.bottom)), PointF(F(r.left), F(r.bottom)),
                            PointF(F(r.left + o), F(r.top)), PointF(F(r.right), F(r.top))};
  g->DrawPolygon(pen.get(), points, 4);
}

void CDrawObj::DrawStar(Gdiplus::Graphics* g) {
  auto pen = CommonPen();
  const std::vector<PointF> points = drawobj::StarPoints(GetRect(TRUE), IsRotated());
  g->DrawPolygon(pen.get(), points.data(), static_cast<Gdiplus::INT>(points.size()));
}

void CDrawObj::DrawRegularPolygon(Gdiplus::Graphics* g) {
  const int sides = m_kind == DRAWKIND_TRIANGLE ? 3 : m_sides;
  const std::vector<PointF> points = drawobj::RegularPolygonPoints(sides, GetRect(TRUE), IsRotated());
  if (points.empty()) return;
  Gdiplus::GraphicsPath path;
  path.AddLines(points.data(), static_cast<Gdiplus::INT>(points.size()));
  path.CloseFigure();
  auto pen = CommonPen();
  g->DrawPath(pen.get(), &path);
}

void CDrawObj::DrawCube(Gdiplus::Graphics* g) {
  const SolidPens pens = MakeSolidPens(CommonPen());
  const RECT n = GetRect(TRUE);
  const POINT s = DrawShift();
  const LONG side = std::max(n.right - n.left, n.bottom - n.top);
  const LONG left = n.left + s.x;
  const LONG top = n.top + s.y;
  const LONG d = static_cast<LONG>(side / 3.0);
  DrawBox(g, pens, left, top, left + side, top + side, d, d);
}

void CDrawObj::DrawCuboid(Gdiplus::Graphics* g) {
  const SolidPens pens = MakeSolidPens(CommonPen());
  const RECT r = DrawBounds();
  const LONG w = r.right - r.left;
  const LONG h = r.bottom - r.top;
  DrawBox(g, pens, r.left, r.top, r.right, r.bottom, static_cast<LONG>(w / 3.0), static_cast<LONG>(h / 3.0));
}

void CDrawObj::DrawSphere(Gdiplus::Graphics* g) {
  const SolidPens pens = MakeSolidPens(CommonPen());
  const RECT r = DrawBounds();
  const double side = std::max(r.right - r.left, r.bottom - r.top);
  const double third = side / 3;
  g->DrawEllipse(pens.seen.get(), Box(r.left, r.top, side, side));
  const RectF meridian = Box(r.left + third, r.top, third, side);
  g->DrawArc(pens.seen.get(), meridian, 90, 180);
  g->DrawArc(pens.hidden.get(), meridian, -90, 180);
  DrawRim(g, pens, Box(r.left, r.top + third, side, third));
}

void CDrawObj::DrawCylinder(Gdiplus::Graphics* g) {
  const SolidPens pens = MakeSolidPens(CommonPen());
  const RECT r = DrawBounds();
  const double w = r.right - r.left;
  g->DrawLine(pens.seen.get(), F(r.left), F(r.top), F(r.left), F(r.bottom));
  g->DrawLine(pens.seen.get(), F(r.right), F(r.top), F(r.right), F(r.bottom));
  DrawRim(g, pens, Box(r.left, r.top - w / 4, w, w / 2));
  DrawRim(g, pens, Box(r.left, r.bottom - w / 4, w, w / 2));
}

void CDrawObj::DrawCone(Gdiplus::Graphics* g) {
  const SolidPens pens = MakeSolidPens(CommonPen());
  const RECT r = DrawBounds();
  const double w = r.right - r.left;
  const LONG apex = r.left + (r.right - r.left) / 2;
  g->DrawLine(pens.seen.get(), F(apex), F(r.top), F(r.left), F(r.bottom));
  g->DrawLine(pens.seen.get(), F(apex), F(r.top), F(r.right), F(r.bottom));
  DrawRim(g, pens, Box(r.left, r.bottom - w / 6, w, w / 3));
}
