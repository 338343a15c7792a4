/*
 * The optional fill comes first, then the darker lines one pixel inside the edges, then the
 * brighter outline, so no fill covers a stroke.
 */
#include "skin/frame/DialogOutline.h"

#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/GdiObject.h"
#include "platform/ui/gdi/Pen.h"
#include "skin/parse/ZBParseBase.h"

namespace {

constexpr COLORREF kLineColor = RGB(0x0A, 0x7B, 0xAD);
constexpr COLORREF kOutlineColor = RGB(0x00, 0xA1, 0xE9);

}  // namespace

void DrawDialogOutline(CDC* dc, const CRect& r, int caption, COLORREF background) {
  if (background != kNoColor) dc->FillSolidRect(r.left, r.top + caption, r.Width(), r.Height() - caption, background);
  {
    CPen pen(PS_SOLID, 1, kLineColor);
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(r.left + 1, r.top + 1);
    // LineTo leaves out its end point, so this line's last pixel is at r.right - 2, where the
    // right-hand line stands.
    dc->LineTo(r.right - 1, r.top + 1);
    dc->MoveTo(r.left + 1, r.top + caption + 4);
    dc->LineTo(r.right - 1, r.top + caption + 4);
    dc->MoveTo(r.left + 1, r.bottom - 2);
    dc->LineTo(r.right - 1, r.bottom - 2);
    dc->MoveTo(r.left + 1, r.top + 1);
    dc->LineTo(r.left + 1, r.bottom - 1);
    dc->MoveTo(r.right - 2, r.top + 1);
    dc->LineTo(r.right - 2, r.bottom - 1);
    dc->SelectObject(old);
  }
  CPen pen(PS_SOLID, 1, kOutlineColor);
  CPen* old = dc->SelectObject(&pen);
  // The null brush keeps Rectangle from painting over the interior that was just drawn.
  CBrush* oldBrush = dc->SelectObject(CBrush::FromHandle(static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))));
  dc->Rectangle(&r);
  // With a caption of 30 this line is at r.top + 33, directly above the darker one at 34.
  dc->MoveTo(r.left + 2, r.top + caption + 3);
  dc->LineTo(r.right - 2, r.top + caption + 3);
  dc->SelectObject(oldBrush);
  dc->SelectObject(old);
}
