// DrawEdge: the etched, raised and sunken borders of the classic 3D look.
#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/window/SystemMetrics.h"

namespace {

struct EdgeColours {
  int topLeft;
  int bottomRight;
};

// One border of one pixel along the chosen sides of r.
void DrawBorder(CDC& dc, const RECT& r, UINT sides, EdgeColours colours) {
  const COLORREF topLeft = GetSysColor(colours.topLeft);
  const COLORREF bottomRight = GetSysColor(colours.bottomRight);
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return;
  if (sides & BF_LEFT) dc.FillSolidRect(r.left, r.top, 1, height, topLeft);
  if (sides & BF_TOP) dc.FillSolidRect(r.left, r.top, width, 1, topLeft);
  if (sides & BF_RIGHT) dc.FillSolidRect(r.right - 1, r.top, 1, height, bottomRight);
  if (sides & BF_BOTTOM) dc.FillSolidRect(r.left, r.bottom - 1, width, 1, bottomRight);
}

void Shrink(RECT& r, UINT sides) {
  if (sides & BF_LEFT) ++r.left;
  if (sides & BF_TOP) ++r.top;
  if (sides & BF_RIGHT) --r.right;
  if (sides & BF_BOTTOM) --r.bottom;
}

}  // namespace

BOOL CDC::DrawEdge(LPRECT rect, UINT edge, UINT flags) {
  if (!rect || !m_hDC) return FALSE;
  RECT r = *rect;
  // FillSolidRect changes the background colour; callers keep theirs.
  const COLORREF background = GetBkColor();
  if (edge & BDR_OUTER) {
    DrawBorder(*this, r, flags,
               (edge & BDR_RAISEDOUTER) ? EdgeColours{COLOR_3DLIGHT, COLOR_3DDKSHADOW}
                                        : EdgeColours{COLOR_3DSHADOW, COLOR_3DHILIGHT});
    Shrink(r, flags);
  }
  if (edge & BDR_INNER) {
    DrawBorder(*this, r, flags,
               (edge & BDR_RAISEDINNER) ? EdgeColours{COLOR_3DHILIGHT, COLOR_3DSHADOW}
                                        : EdgeColours{COLOR_3DDKSHADOW, COLOR_3DLIGHT});
    Shrink(r, flags);
  }
  if ((flags & BF_MIDDLE) && r.right > r.left && r.bottom > r.top) FillSolidRect(&r, GetSysColor(COLOR_3DFACE));
  SetBkColor(background);
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}

BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags) {
  CDC* wrapper = CDC::FromHandle(dc);
  return wrapper ? wrapper->DrawEdge(rect, edge, flags) : FALSE;
}
