// DrawFrameControl for buttons: the layer's flat look of push buttons, check boxes and
// radio buttons, in the colours of a current Windows desktop.
#include <algorithm>

#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdiplus/Gdiplus.h"
#include "platform/ui/window/SystemMetrics.h"

namespace {

struct Look {
  COLORREF face;
  COLORREF border;
  COLORREF mark;  // check mark and radio dot
};

// Push buttons: face and border by state; at rest the face is the system's button face.
Look PushLook(UINT state) {
  if (state & DFCS_INACTIVE) return {GetSysColor(COLOR_BTNFACE), RGB(204, 204, 204), 0};
  if (state & (DFCS_PUSHED | DFCS_CHECKED)) return {RGB(204, 228, 247), RGB(0, 84, 153), 0};
  if (state & DFCS_HOT) return {RGB(229, 241, 251), RGB(0, 120, 215), 0};
  return {GetSysColor(COLOR_BTNFACE), RGB(173, 173, 173), 0};
}

// Check boxes and radio buttons: the box, its border and the mark in it.
Look BoxLook(UINT state) {
  if (state & DFCS_INACTIVE) return {RGB(255, 255, 255), RGB(188, 188, 188), RGB(188, 188, 188)};
  if (state & DFCS_PUSHED) return {RGB(204, 228, 247), RGB(0, 84, 153), RGB(0, 84, 153)};
  if (state & DFCS_HOT) return {RGB(255, 255, 255), RGB(0, 120, 215), RGB(0, 120, 215)};
  return {RGB(255, 255, 255), RGB(51, 51, 51), RGB(51, 51, 51)};
}

Gdiplus::Color Opaque(COLORREF c) { return Gdiplus::Color(255, GetRValue(c), GetGValue(c), GetBValue(c)); }

void DrawPush(CDC& dc, const CRect& r, UINT state) {
  const Look look = PushLook(state);
  dc.FillSolidRect(&r, look.face);
  CBrush border(look.border);
  dc.FrameRect(&r, &border);
}

// The box is square, centred vertically at the left of the rectangle.
CRect SquareIn(const CRect& r) {
  const int side = std::min(r.Width(), r.Height());
  const int top = r.top + (r.Height() - side) / 2;
  return CRect(r.left, top, r.left + side, top + side);
}

void DrawCheck(CDC& dc, const CRect& r, UINT state) {
  const Look look = BoxLook(state);
  const CRect box = SquareIn(r);
  dc.FillSolidRect(&box, look.face);
  CBrush border(look.border);
  dc.FrameRect(&box, &border);
  if (!(state & DFCS_CHECKED)) return;
  if (state & DFCS_BUTTON3STATE) {
    // Indeterminate: a filled square inside.
    CRect inner(box);
    inner.DeflateRect(box.Width() / 4 + 1, box.Height() / 4 + 1);
    dc.FillSolidRect(&inner, look.mark);
    return;
  }
  Gdiplus::Graphics g(dc.GetSafeHdc());
  g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  const Gdiplus::REAL s = static_cast<Gdiplus::REAL>(box.Width());
  const Gdiplus::REAL x = static_cast<Gdiplus::REAL>(box.left);
  const Gdiplus::REAL y = static_cast<Gdiplus::REAL>(box.top);
  const Gdiplus::PointF tick[] = {Gdiplus::PointF(x + s * 0.22f, y + s * 0.52f), Gdiplus::PointF(x + s * 0.42f, y + s * 0.72f),
                                  Gdiplus::PointF(x + s * 0.80f, y + s * 0.30f)};
  Gdiplus::Pen pen(Opaque(look.mark), std::max<Gdiplus::REAL>(1.5f, s / 8));
  pen.SetLineJoin(Gdiplus::LineJoinRound);
  pen.SetLineCap(Gdiplus::LineCapRound, Gdiplus::LineCapRound, Gdiplus::DashCapFlat);
  g.DrawLines(&pen, tick, 3);
}

void DrawRadio(CDC& dc, const CRect& r, UINT state) {
  const Look look = BoxLook(state);
  const CRect box = SquareIn(r);
  Gdiplus::Graphics g(dc.GetSafeHdc());
  g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  const Gdiplus::RectF circle(static_cast<Gdiplus::REAL>(box.left) + 0.5f, static_cast<Gdiplus::REAL>(box.top) + 0.5f,
                              static_cast<Gdiplus::REAL>(box.Width()) - 1, static_cast<Gdiplus::REAL>(box.Height()) - 1);
  Gdiplus::SolidBrush face(Opaque(look.face));
  g.FillEllipse(&face, circle);
  Gdiplus::Pen rim(Opaque(look.border), 1);
  g.DrawEllipse(&rim, circle);
  if (!(state & DFCS_CHECKED)) return;
  const Gdiplus::REAL inset = circle.Width * 0.27f;
  Gdiplus::SolidBrush dot(Opaque(look.mark));
  g.FillEllipse(&dot, Gdiplus::RectF(circle.X + inset, circle.Y + inset, circle.Width - 2 * inset,
                                     circle.Height - 2 * inset));
}

}  // namespace

BOOL DrawFrameControl(HDC hdc, LPRECT rect, UINT type, UINT state) {
  CDC* dc = CDC::FromHandle(hdc);
  if (!dc || !rect || type != DFC_BUTTON) return FALSE;
  const CRect r(*rect);
  if (r.IsRectEmpty()) return TRUE;
  if (state & DFCS_BUTTONPUSH) {
    DrawPush(*dc, r, state);
    if (state & DFCS_ADJUSTRECT) {
      // What is left inside the border, for the caller's content.
      rect->left += 2;
      rect->top += 2;
      rect->right -= 2;
      rect->bottom -= 2;
    }
  } else if (state & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE)) {
    DrawRadio(*dc, r, state);
  } else {
    DrawCheck(*dc, r, state);
  }
  return TRUE;
}

BOOL CDC::DrawFrameControl(LPRECT rect, UINT type, UINT state) { return ::DrawFrameControl(m_hDC, rect, type, state); }
