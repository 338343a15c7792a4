// The figures of the teaching shapes and grids, in pixels: what the renderers draw and what
// tests check without reading pixels. Pure functions; any thread.
#pragma once

#include <vector>

#include "platform/base/Geometry.h"
#include "platform/ui/gdiplus/GdiplusTypes.h"

namespace drawobj {

// The angle of (u, v) clockwise from straight up, v growing upwards: 90 - atan(v / u), plus 180
// to the left, in whole degrees. Straight up and down have no quotient: 0 and 180.
int ClockAngle(double u, double v);

// Radians per pixel of a wave drawn with this whole pen width.
double WaveFrequency(int penWidth);

// The ten corners of a five-pointed star, outer ones even, first at -18 degrees, fitted
// into the normalised bounds; about (0, 0) instead of the bounds' centre when aroundOrigin.
std::vector<Gdiplus::PointF> StarPoints(const RECT& bounds, bool aroundOrigin);

// The corners of a regular polygon fitted into the normalised bounds, the first repeated at
// the end; none below 3 sides (there is no figure to close).
std::vector<Gdiplus::PointF> RegularPolygonPoints(int sides, const RECT& bounds, bool aroundOrigin);

// The x of every vertical and the y of every horizontal line of a table grid in normalised
// bounds: the frame and the cell borders. A side narrower than its cell count gets no
// lines across it.
struct TableGrid {
  std::vector<LONG> columns;
  std::vector<LONG> rows;
};
TableGrid TableLines(const RECT& bounds, int cols, int rows);

}  // namespace drawobj
