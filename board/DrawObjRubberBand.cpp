#include "board/DrawObj.h"

#include <algorithm>

#include "board/RubberBand.h"

RubberBandShape RubberBandShapeOf(const CDrawObj& object) {
  RubberBandShape shape;
  shape.kind = object.m_kind;
  shape.bounds = object.GetRect(FALSE);
  shape.angle = object.m_angle;
  shape.width = object.m_width;
  shape.color = object.m_color;
  shape.alpha = object.m_alpha;
  shape.smooth = object.m_smooth;
  shape.sides = object.m_sides;
  shape.tableRows = object.m_tableRows;
  shape.tableCols = object.m_tableCols;
  if (object.m_kind == DRAWKIND_HANDBOARD) {
    const int count = object.GetHandBoardPointCount();
    for (int i = std::max(0, count - 2); i < count; ++i) {
      const CDrawObj::HandPoint p = object.GetHandBoardPointAt(i);
      shape.newest[shape.points++] = {static_cast<LONG>(p.x), static_cast<LONG>(p.y)};
    }
  } else {
    const int count = object.GetPointCount();
    for (int i = std::max(0, count - 2); i < count; ++i) shape.newest[shape.points++] = object.GetPointAt(i);
  }
  return shape;
}

// The outlines draw with raster operations on the window's own context, which only the canvas
// holds; the graphics a caller passes lies on that same window.
BOOL CDrawObj::DrawRubberBand(Gdiplus::Graphics*) { return m_canvas ? m_canvas->DrawRubberBand(this) : TRUE; }
