// Regions: sets of pixels built from rectangles, ellipses, rounded rectangles and polygons
// and combined with AND, OR, XOR and DIFF. A rectangle (l, t, r, b) holds the pixels l..r-1
// and t..b-1. Any thread.
#pragma once

#include "platform/ui/gdi/GdiObject.h"

class CRgn : public CGdiObject {
 public:
  CRgn() = default;
  static CRgn* FromHandle(HRGN region) { return WrapperFor<CRgn>(region); }
  operator HRGN() const { return static_cast<HRGN>(m_hObject); }
  BOOL CreateRectRgn(int left, int top, int right, int bottom);
  BOOL CreateRectRgnIndirect(LPCRECT rect);
  BOOL CreateEllipticRgn(int left, int top, int right, int bottom);
  BOOL CreateEllipticRgnIndirect(LPCRECT rect);
  BOOL CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
  BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode);
  // This region must exist; the result kind (NULLREGION, SIMPLEREGION, COMPLEXREGION) or
  // RGN_ERROR.
  int CombineRgn(CRgn* a, CRgn* b, int mode);
  int CopyRgn(CRgn* source);
  int OffsetRgn(int dx, int dy);
  int OffsetRgn(POINT offset) { return OffsetRgn(offset.x, offset.y); }
  void SetRectRgn(int left, int top, int right, int bottom);
  void SetRectRgn(LPCRECT rect);
  BOOL PtInRegion(int x, int y) const;
  BOOL PtInRegion(POINT point) const { return PtInRegion(point.x, point.y); }
  BOOL RectInRegion(LPCRECT rect) const;
  int GetRgnBox(LPRECT rect) const;
  BOOL EqualRgn(CRgn* other) const;
};

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(LPCRECT rect);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
int CombineRgn(HRGN destination, HRGN a, HRGN b, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, LPCRECT rect);
int GetRgnBox(HRGN region, LPRECT rect);
BOOL EqualRgn(HRGN a, HRGN b);
