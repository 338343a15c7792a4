// Drawing of the time ruler: the scale, the three handles and the marked range.
#include <algorithm>

#include "editor/EditorSkin.h"
#include "editor/timeline/LayerRulerBar.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdiplus/Gdiplus.h"
#include "platform/ui/gdi/Pen.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

// Must equal the constant in LayerRulerBar.cpp: a handle drawn docked here is one whose mark
// OnLButtonUp will remove.
constexpr int kHandleReach = 12;

// The handle picture's size; the size of the shipped pictures when the skin has none.
SIZE HandleSize(const char* name, SIZE fallback) {
  // The size comes from the source rectangle, the picture's part within its image, not from the
  // whole image.
  _ZB_IMAGEEX* image = nullptr;
  if (ZBSkinLoader* skin = GetEditorSkin(); skin && skin->GetImage(name, image) && image) {
    return SIZE{image->source.right - image->source.left, image->source.bottom - image->source.top};
  }
  return fallback;
}

// An empty rectangle means the handle is hidden. A missing picture is skipped too, though its
// handle can still be grabbed, as LayoutHandles falls back to a fixed size.
void DrawHandle(CDC* dc, const char* name, const RECT& where) {
  _ZB_IMAGEEX* image = nullptr;
  ZBSkinLoader* skin = GetEditorSkin();
  if (where.right <= where.left || !skin || !skin->GetImage(name, image) || !image || !image->image) return;
  image->image->Draw(dc->GetSafeHdc(), where.left, where.top, where.right - where.left, where.bottom - where.top,
                     image->source.left, image->source.top, image->source.right - image->source.left,
                     image->source.bottom - image->source.top, image->minMask, image->maxMask);
}

}  // namespace

// The play handle is centred on the head, and a handle without a mark docks against its side,
// where a drag can pick it up to create one. With fallback sizes and the head at 300, the handles
// span 282 to 294, 294 to 307 and 307 to 319.
void CLayerRulerBar::LayoutHandles() {
  const SIZE in = HandleSize("cursor_left", SIZE{12, 16});
  const SIZE play = HandleSize("cursor_mid", SIZE{13, 18});
  const SIZE out = HandleSize("cursor_right", SIZE{12, 16});
  const int top = m_timeArea.top;
  m_playHandle = IsVisibleTime(m_playTime)
                     ? RECT{m_playX - play.cx / 2, top, m_playX - play.cx / 2 + play.cx, top + play.cy}
                     : RECT{};
  // During a drag this close to the head the handle snaps to its docked place, a preview of what
  // release will do.
  const bool inNearHead = m_dragMode == kDragIn && m_inX >= m_playX - kHandleReach && m_inX <= m_playX;
  // A docked handle shares the head's visibility, so it disappears when the head is scrolled out.
  const int inTime = HasInMark() ? m_inTime : m_playTime;
  if (IsVisibleTime(inTime)) {
    // The in handle ends at its mark and the out handle begins at its own, so both lie outside the
    // marked range.
    int right = (HasInMark() && !inNearHead) ? m_inX : m_playX - play.cx / 2;
    m_inHandle = RECT{right - in.cx, top, right, top + in.cy};
  } else {
    m_inHandle = RECT{};
  }
  const bool outNearHead = m_dragMode == kDragOut && m_outX >= m_playX && m_outX <= m_playX + kHandleReach;
  const int outTime = HasOutMark() ? m_outTime : m_playTime;
  if (IsVisibleTime(outTime)) {
    int left = (HasOutMark() && !outNearHead) ? m_outX : m_playX - play.cx / 2 + play.cx;
    m_outHandle = RECT{left, top, left + out.cx, top + out.cy};
  } else {
    m_outHandle = RECT{};
  }
}

// Later parts cover earlier ones: background, ticks, side handles, head, then the range. The
// device context's pen, font, text colour and background mode are put back at the end.
void CLayerRulerBar::Draw(CDC* dc) {
  ZBSkinLoader* skin = GetEditorSkin();
  COLORREF back = RGB(49, 49, 49);
  if (skin) skin->GetColor("bottom_istn_back", back);
  dc->FillSolidRect(&m_timeArea, back);
  CPen white(PS_SOLID, 1, RGB(255, 255, 255));
  CPen* oldPen = dc->SelectObject(&white);
  HFONT font = nullptr;
  if (skin) skin->GetFont("font_songti12_normal", font);
  HGDIOBJ oldFont = font ? dc->SelectObject(static_cast<HGDIOBJ>(font)) : nullptr;
  COLORREF oldColor = dc->SetTextColor(RGB(255, 255, 255));
  int oldMode = dc->SetBkMode(TRANSPARENT);

  for (const Tick& tick : GetTicks()) {
    dc->MoveTo(tick.x, tick.top);
    dc->LineTo(tick.x, m_timeArea.bottom - 1);
    if (!tick.label.empty()) {
      RECT text{tick.x, m_timeArea.top + 13, tick.x + 200, m_timeArea.bottom};
      dc->DrawText(tick.label, &text, DT_LEFT | DT_SINGLELINE);
    }
  }

  // Laid out just before drawing, so the rectangles that OnLButtonDown tests match the picture on
  // screen.
  LayoutHandles();
  DrawHandle(dc, "cursor_left", m_inHandle);
  DrawHandle(dc, "cursor_right", m_outHandle);
  if (m_playHandle.right > m_playHandle.left) {
    DrawHandle(dc, "cursor_mid", m_playHandle);
    dc->MoveTo(m_playX, m_playHandle.bottom);
    dc->LineTo(m_playX, m_tracksBottom);
    dc->SetTextColor(RGB(255, 255, 0));
    RECT text{m_playX, m_timeArea.top, m_playX + 200, m_timeArea.bottom};
    dc->DrawText(FormatClockTime(m_playTime), &text, DT_LEFT | DT_SINGLELINE);
  }

  if (HasInMark() || HasOutMark()) {
    // With a single mark the head serves as the other end of the range.
    const int from = HasInMark() ? m_inTime : m_playTime;
    const int to = HasOutMark() ? m_outTime : m_playTime;
    // Skips a range that lies wholly before or after the view.
    if (from <= m_visibleEnd && to >= m_visibleStart) {
      const bool inNearHead = m_dragMode == kDragIn && m_inX >= m_playX - kHandleReach && m_inX <= m_playX;
      const bool outNearHead = m_dragMode == kDragOut && m_outX >= m_playX && m_outX <= m_playX + kHandleReach;
      // An end outside the view is replaced by the area's edge, since its stored x may be stale.
      // With an in mark at 2000, the head at 5000 and 3000 to 13000 visible, the range runs from
      // the left edge to the head.
      int x1 = from < m_visibleStart ? m_timeArea.left : (!HasInMark() || inNearHead) ? m_playX : m_inX;
      int x2 = to > m_visibleEnd ? m_timeArea.right : (!HasOutMark() || outNearHead) ? m_playX : m_outX;
      Gdiplus::Graphics graphics(dc->GetSafeHdc());
      // Alpha 100 of 255 lets the tracks show through the range.
      Gdiplus::SolidBrush range{Gdiplus::Color(100, 0, 161, 233)};
      graphics.FillRectangle(&range, static_cast<Gdiplus::REAL>(x1), static_cast<Gdiplus::REAL>(m_tracksTop),
                             static_cast<Gdiplus::REAL>(x2 - x1), static_cast<Gdiplus::REAL>(m_tracksBottom - m_tracksTop));
    }
  }

  dc->SetBkMode(oldMode);
  dc->SetTextColor(oldColor);
  if (oldFont) dc->SelectObject(oldFont);
  // The pen is a local object, and GDI cannot delete one that is still selected, so the old pen
  // goes back before it is destroyed.
  dc->SelectObject(oldPen);
}
