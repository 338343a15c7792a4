// The rubber band: the quick outline a growing or moving object leaves straight on its canvas
// window, without a repaint. Outlines are drawn with an inverting pen (R2_NOTXORPEN), so drawing
// one twice restores every pixel under it; strokes draw only their newest segment, which the
// next full repaint draws properly. Also the vertices of the regular shapes, which outline and
// renderer must agree on. Thread: the UI thread.
#pragma once

#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/ui/gdi/GdiTypes.h"

class CDC;
class CDrawObj;
namespace Gdiplus {
class Graphics;
}

// What the rubber band needs of an object, in canvas pixels.
struct RubberBandShape {
  int kind = 0;
  RECT bounds{};  // as stored: not normalised
  int angle = 0;
  float width = 5.0f;
  COLORREF color = 0;
  int alpha = 255;
  int smooth = 0;
  int sides = 3;
  int tableRows = 4;
  int tableCols = 4;
  // The stroke's last two points (kinds 3, 4 and 23), oldest first; `points` of them are set.
  POINT newest[2]{};
  int points = 0;
};

// The band's view of an object: its pixel bounds, pen and newest stroke points.
RubberBandShape RubberBandShapeOf(const CDrawObj& object);

// Draws the band of `shape`: outlines on `dc` (the canvas window's own), stroke segments through
// `graphics` on the same window. FALSE when the kind has no band or the shape is rotated; the
// caller then repaints the object's area instead. TRUE for an outline even when it is too small
// to draw.
BOOL DrawRubberBandShape(CDC* dc, Gdiplus::Graphics* graphics, const RubberBandShape& shape);

// The vertices of the regular shapes in `bounds` (normalised), fitted to the bounds' aspect.
// Empty when the bounds are 2 px or less across, or a polygon has fewer than 3 sides.
std::vector<POINT> TriangleVertices(const RECT& bounds);
std::vector<POINT> PolygonVertices(const RECT& bounds, int sides);
// Ten points, outer and inner vertices alternating, the first outer one at -18 degrees.
std::vector<POINT> StarVertices(const RECT& bounds);
// The parallelogram's horizontal slant for a height.
float ParallelogramSlant(float height);
// (right - s, bottom), (left, bottom), (left + s, top), (right, top); empty at 2 x 2 px or less.
std::vector<POINT> ParallelogramVertices(const RECT& bounds);

// The grid lines of a table outline, each as two end points.
struct GridLine {
  POINT from;
  POINT to;
};
std::vector<GridLine> TableGridLines(const RECT& bounds, int rows, int cols);
