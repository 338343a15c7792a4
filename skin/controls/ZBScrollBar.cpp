/*
 * Draws a scroll bar from sprites and turns mouse input into scroll messages for the parent
 * window. Painting also lays the bar out: DrawArrows records where the arrows landed,
 * GetTrackRange derives the track from them, and DrawThumb places the thumb and records its
 * rectangle. Hit testing and dragging read those recorded rectangles, so they work on the bar as
 * last painted. Arrow and page presses only send requests, and the thumb moves once the parent
 * answers by changing m_info. In a drag the thumb follows the mouse directly.
 */
#include "skin/controls/ZBScrollBar.h"

#include <algorithm>
#include <cmath>

#include "platform/base/AsciiCase.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/window/SystemMetrics.h"
#include "skin/SkinText.h"
#include "skin/ZBImage.h"
#include "skin/parse/ZBSkinLoader.h"
#include "skin/parse/ZBXMLElement.h"

namespace {

constexpr const char* kScrollBarClass = "ZBScrollBar";

int Along(POINT p, bool vertical) { return vertical ? p.y : p.x; }

}  // namespace

// ---- the skin ----

ZBScrollBarSkin::ZBScrollBarSkin() : ZBSkinBase("ZBScrollBar") { m_info.cbSize = sizeof(SCROLLINFO); }

ZBScrollBarSkin::~ZBScrollBarSkin() { ZBScrollBarSkin::ReleaseSkin(); }

// The rectangles are reset so that hit tests no longer find the old skin's arrows and thumb. The
// parts map must be empty before another parse, because ParseThumb rejects a name it already
// holds. m_info is not touched here.
void ZBScrollBarSkin::ReleaseSkin() {
  m_firstArrow = m_secondArrow = m_thumbRect = RECT{};
  m_thumbParts.clear();
  ZBSkinBase::ReleaseSkin();
}

BOOL ZBScrollBarSkin::ParseSkin(const ZBXMLElement* windowSkin, std::string_view skinName) {
  if (!ZBSkinBase::ParseSkin(windowSkin, skinName)) return FALSE;
  const ZBXMLElement* skin = FindSkinElement(windowSkin, skinName);
  if (!skin || !m_loader) return FALSE;
  const std::string style = skin->GetAttribute("Style");
  if (EqualsIgnoringAsciiCase(style, "Horz")) {
    m_orientation = kHorizontal;
  } else if (EqualsIgnoringAsciiCase(style, "Vert")) {
    m_orientation = kVertical;
  } else {
    return FALSE;
  }
  m_thickness = skin::ToInt(skin->GetAttribute(IsVertical() ? "Width" : "Height"));
  if (m_thickness == 0) m_thickness = GetSystemMetrics(IsVertical() ? SM_CXVSCROLL : SM_CYHSCROLL);
  m_barState = kShown;
  // Stays FALSE when the element has neither a Button nor a Thumb, so such a skin is refused.
  // Other children are passed over.
  BOOL last = FALSE;
  for (const auto& child : skin->Children()) {
    if (child->NameIs("Button")) {
      last = ParseButton(*child);
    } else if (child->NameIs("Thumb")) {
      last = ParseThumb(*child);
    } else {
      continue;
    }
    if (!last) return FALSE;
  }
  return last;
}

// Only Normal is required. A look that is present but cannot be parsed fails the button, while a
// button with an unknown name is parsed and then dropped without an error.
BOOL ZBScrollBarSkin::ParseButton(const ZBXMLElement& element) {
  RECT looks[4]{};
  if (!m_loader->ParseRectRef(element.GetAttribute("Normal"), looks[kNormal])) return FALSE;
  auto look = [&](const char* attribute, RECT& out, const RECT& fallback) {
    const std::string value = element.GetAttribute(attribute);
    if (value.empty()) {
      out = fallback;
      return TRUE;
    }
    return m_loader->ParseRectRef(value, out);
  };
  // Hover has to be settled before Down, which falls back on it; the || chain runs left to right.
  // With only Normal and Hover given, Down shows Hover and Disable shows Normal.
  if (!look("Hover", looks[kHover], looks[kNormal]) || !look("Down", looks[kDown], looks[kHover]) ||
      !look("Disable", looks[kDisable], looks[kNormal])) {
    return FALSE;
  }
  const std::string name = element.GetAttribute("Name");
  RECT* target = nullptr;
  if (EqualsIgnoringAsciiCase(name, "Left") || EqualsIgnoringAsciiCase(name, "Top")) target = m_firstSprites;
  if (EqualsIgnoringAsciiCase(name, "Right") || EqualsIgnoringAsciiCase(name, "Bottom")) target = m_secondSprites;
  if (target) std::copy(std::begin(looks), std::end(looks), target);
  return TRUE;
}

BOOL ZBScrollBarSkin::ParseThumb(const ZBXMLElement& element) {
  for (const auto& child : element.Children()) {
    if (!child->NameIs("Part")) continue;
    const std::string name = child->GetAttribute("Name");
    // DrawThumb looks parts up by name with the look appended, for example Top, TopHot and
    // TopDown. An empty or repeated name fails the parse.
    if (name.empty() || m_thumbParts.count(name)) return FALSE;
    _ZB_PART part;
    if (!m_loader->ParseRectRef(child->GetAttribute("Rect"), part.rect)) return FALSE;
    part.mode = EqualsIgnoringAsciiCase(child->GetAttribute("Mode"), "Tile") ? _ZB_PART::kTile : _ZB_PART::kStretch;
    m_thumbParts.emplace(name, part);
  }
  return TRUE;
}

// Widened before subtracting because nPage is unsigned: in 32 bits a page larger than the range
// would wrap to a huge positive number. With 0..100 and a page of 20 the result is 80; with a page
// of 150 it is -50, which counts as nothing to scroll.
long long ZBScrollBarSkin::Extent() const {
  return static_cast<long long>(m_info.nMax) - static_cast<long long>(m_info.nPage) - m_info.nMin;
}

void ZBScrollBarSkin::UpdateScrollable() {
  if (Extent() > 0) {
    m_barState |= kScrollable;
  } else {
    m_barState &= ~kScrollable;
  }
}

// An arrow that has no sprite or has not been drawn yet has an empty rectangle, and the track then
// runs to the client edge on that side.
void ZBScrollBarSkin::GetTrackRange(const RECT& client, int& low, int& high) const {
  const CRect first(m_firstArrow);
  const CRect second(m_secondArrow);
  if (IsVertical()) {
    low = first.IsRectEmpty() ? client.top : first.bottom;
    high = second.IsRectEmpty() ? client.bottom : second.top;
  } else {
    low = first.IsRectEmpty() ? client.left : first.right;
    high = second.IsRectEmpty() ? client.right : second.left;
  }
}

void ZBScrollBarSkin::GetThumbExtent(const RECT& client, int& start, int& length) const {
  start = length = 0;
  const long long extent = Extent();
  if (extent <= 0) return;
  // During a drag MoveThumb owns the rectangle. Computing it from nPos here would pull the thumb
  // back to the position the parent last set.
  if (m_dragging) {
    const CRect thumb(m_thumbRect);
    start = IsVertical() ? thumb.top : thumb.left;
    length = IsVertical() ? thumb.Height() : thumb.Width();
    return;
  }
  int low = 0;
  int high = 0;
  GetTrackRange(client, low, high);
  const long long range = static_cast<long long>(m_info.nMax) - m_info.nMin;
  // An empty track or range has no thumb to place.
  if (high <= low || range <= 0) return;
  // Pixels per scroll unit. For a track 16..216, range 0..100, page 20 and position 40 the scale
  // is 2, start is 16 + 80 = 96 and length is 216 - 160 - 16 = 40. At the last position, 80, the
  // thumb covers 176..216 and ends exactly with the track.
  const double scale = static_cast<double>(high - low) / static_cast<double>(range);
  start = low + static_cast<int>((static_cast<double>(m_info.nPos) - m_info.nMin) * scale);
  length = high - static_cast<int>(static_cast<double>(extent) * scale) - low;
}

// Arrows are tested before the thumb. While the thumb rectangle is empty, a point on the track
// gives kNoPart, so it asks for no paging.
int ZBScrollBarSkin::HitTestPart(POINT point) const {
  if (CRect(m_firstArrow).PtInRect(point)) return kFirstArrow;
  if (CRect(m_secondArrow).PtInRect(point)) return kSecondArrow;
  const CRect thumb(m_thumbRect);
  if (thumb.PtInRect(point)) return kThumb;
  if (thumb.IsRectEmpty()) return kNoPart;
  if (IsVertical()) {
    if (point.y < thumb.top) return kPageUp;
    if (point.y >= thumb.bottom) return kPageDown;
  } else {
    if (point.x < thumb.left) return kPageUp;
    if (point.x >= thumb.right) return kPageDown;
  }
  return kNoPart;
}

BOOL ZBScrollBarSkin::DrawSelf(CDC* dc, const RECT* client) {
  if (!dc || !client) return FALSE;
  ZBSkinBase::Paint(dc, client, 0);
  DrawArrows(dc, client);
  DrawThumb(dc, client);
  return TRUE;
}

BOOL ZBScrollBarSkin::DrawArrows(CDC* dc, const RECT* client) {
  if (!dc || !client || !m_image || !m_image->image || m_image->image->IsEmpty()) return FALSE;
  if (!(m_barState & kShown)) return TRUE;
  // Disabled wins over pressed, and pressed over hot. The state belongs to the whole bar, so both
  // arrows share one look, and they look pressed while the thumb is held.
  int look = kNormal;
  if (!(m_barState & kScrollable)) {
    look = kDisable;
  } else if (m_barState & kThumbPressed) {
    look = kDown;
  } else if (m_barState & kHot) {
    look = kHover;
  }
  const CRect c(*client);
  auto draw = [&](const RECT& sprite, RECT& place, bool first) {
    const CRect s(sprite);
    if (s.IsRectEmpty()) return;
    int x = 0;
    int y = 0;
    if (IsVertical()) {
      x = c.left + (c.Width() - s.Width()) / 2;
      y = first ? c.top : c.bottom - s.Height();
    } else {
      x = first ? c.left : c.right - s.Width();
      y = c.top + (c.Height() - s.Height()) / 2;
    }
    // Stored for HitTestPart and GetTrackRange, which is why the arrows have to be drawn before
    // the thumb.
    place = RECT{x, y, x + s.Width(), y + s.Height()};
    m_image->image->DrawPart(dc->GetSafeHdc(), x, y, s.Width(), s.Height(), s.left, s.top, m_image->minMask,
                             m_image->maxMask);
  };
  draw(m_firstSprites[look], m_firstArrow, true);
  draw(m_secondSprites[look], m_secondArrow, false);
  return TRUE;
}

BOOL ZBScrollBarSkin::DrawThumb(CDC* dc, const RECT* client) {
  if (!dc || !client || !m_image || !m_image->image || m_image->image->IsEmpty()) return FALSE;
  if (!(m_barState & kShown) || !(m_barState & kScrollable)) return TRUE;
  int start = 0;
  int length = 0;
  GetThumbExtent(*client, start, length);
  if (length == 0) return TRUE;
  // A part missing for the current look is not drawn; there is no fallback to the plain name.
  const char* suffix = (m_barState & kThumbPressed) ? "Down" : (m_barState & kHot) ? "Hot" : "";
  auto find = [&](const char* name) -> const _ZB_PART* {
    const auto found = m_thumbParts.find(std::string(name) + suffix);
    return found == m_thumbParts.end() ? nullptr : &found->second;
  };
  const bool vertical = IsVertical();
  const CRect c(*client);
  ZBImage* image = m_image->image;
  const HDC hdc = dc->GetSafeHdc();
  // A piece drawn unscaled at a place along the axis, centred across it.
  auto piece = [&](const CRect& s, int at) {
    const int x = vertical ? c.left + (c.Width() - s.Width()) / 2 : at;
    const int y = vertical ? at : c.top + (c.Height() - s.Height()) / 2;
    image->DrawPart(hdc, x, y, s.Width(), s.Height(), s.left, s.top, m_image->minMask, m_image->maxMask);
  };
  auto size = [&](const CRect& s) { return vertical ? s.Height() : s.Width(); };
  int middleStart = start;
  int middleEnd = start + length;
  if (const _ZB_PART* head = find(vertical ? "Top" : "Left")) {
    const CRect s(head->rect);
    // An end piece is drawn only if twice its size is less than the thumb. For a thumb 40 long,
    // ends of 10 fit and leave 20 for the middle; ends of 20 are left out and the middle piece
    // takes their space.
    if (2 * size(s) < length) {
      piece(s, start);
      middleStart += size(s);
    }
  }
  if (const _ZB_PART* tail = find(vertical ? "Bottom" : "Right")) {
    const CRect s(tail->rect);
    if (2 * size(s) < length) {
      piece(s, start + length - size(s));
      middleEnd -= size(s);
    }
  }
  if (const _ZB_PART* middle = find("Middle"); middle && middleEnd > middleStart) {
    const CRect s(middle->rect);
    const int across = vertical ? s.Width() : s.Height();
    const int crossStart = vertical ? c.left + (c.Width() - across) / 2 : c.top + (c.Height() - across) / 2;
    if (middle->mode == _ZB_PART::kStretch) {
      dc->SetStretchBltMode(COLORONCOLOR);
      if (vertical) {
        image->Draw(hdc, crossStart, middleStart, across, middleEnd - middleStart, s.left, s.top, s.Width(), s.Height(),
                    m_image->minMask, m_image->maxMask);
      } else {
        image->Draw(hdc, middleStart, crossStart, middleEnd - middleStart, across, s.left, s.top, s.Width(), s.Height(),
                    m_image->minMask, m_image->maxMask);
      }
    } else if (size(s) > 0) {
      // The last tile is cut to what is left: 20 pixels with tiles of 8 become 8, 8 and 4. The
      // size check above keeps an empty sprite from looping forever.
      for (int at = middleStart; at < middleEnd; at += size(s)) {
        const int step = std::min(size(s), middleEnd - at);
        if (vertical) {
          image->DrawPart(hdc, crossStart, at, across, step, s.left, s.top, m_image->minMask, m_image->maxMask);
        } else {
          image->DrawPart(hdc, at, crossStart, step, across, s.left, s.top, m_image->minMask, m_image->maxMask);
        }
      }
    }
  }
  if (!m_dragging) {
    // Spans the full thickness of the bar, so a press beside a narrower sprite still grabs the
    // thumb.
    m_thumbRect = vertical ? RECT{c.left, start, c.right, start + length} : RECT{start, c.top, start + length, c.bottom};
  }
  return TRUE;
}

// ---- the window ----

ZBScrollBar::ZBScrollBar(ZBSkinLoader* loader, const char* skinName) {
  if (skinName) LoadSkin(loader, skinName);
}

// The window goes while the object is still a ZBScrollBar, so the overrides of this class, such as
// OnDestroy with its timer cleanup, are still in place.
ZBScrollBar::~ZBScrollBar() {
  if (m_hWnd) DestroyWindow();
}

BOOL ZBScrollBar::PreCreateWindow(CREATESTRUCT& cs) {
  if (!skin::RegisterControlClass(kScrollBarClass)) return FALSE;
  cs.lpszClass = kScrollBarClass;
  return ZBControlWnd::PreCreateWindow(cs);
}

BOOL ZBScrollBar::Create(HWND parent, int controlId) {
  return ZBControlWnd::Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(), CWnd::FromHandle(parent),
                              static_cast<UINT>(controlId));
}

// Recomputes kScrollable from m_info before asking for the repaint, so the arrows and thumb are
// drawn for the current range.
void ZBScrollBar::InvalidateSkin(const RECT* rect) {
  UpdateScrollable();
  if (m_hWnd) InvalidateRect(rect, TRUE);
}

BOOL ZBScrollBar::SetScrollInfo(const SCROLLINFO* info, BOOL) {
  if (!info || info->cbSize != sizeof(SCROLLINFO)) return FALSE;
  if (info->fMask & SIF_DISABLENOSCROLL) {
    if (m_hWnd) EnableWindow(FALSE);
    m_barState &= ~kScrollable;
    InvalidateSkin(nullptr);
  }
  // Fields outside the mask keep their values, so a caller can change the position without
  // restating the range.
  if (info->fMask & SIF_PAGE) m_info.nPage = info->nPage;
  if (info->fMask & SIF_POS) m_info.nPos = info->nPos;
  if (info->fMask & SIF_RANGE) {
    m_info.nMin = info->nMin;
    m_info.nMax = info->nMax;
  }
  if (info->fMask & SIF_TRACKPOS) m_info.nTrackPos = info->nTrackPos;
  if (!m_dragging) InvalidateSkin(nullptr);
  return TRUE;
}

BOOL ZBScrollBar::GetScrollInfo(SCROLLINFO* info) const {
  if (!info || info->cbSize != sizeof(SCROLLINFO)) return FALSE;
  if (info->fMask & SIF_PAGE) info->nPage = m_info.nPage;
  if (info->fMask & SIF_POS) info->nPos = m_info.nPos;
  if (info->fMask & SIF_RANGE) {
    info->nMin = m_info.nMin;
    info->nMax = m_info.nMax;
  }
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = m_info.nTrackPos;
  return TRUE;
}

int ZBScrollBar::SetScrollPos(int pos, BOOL) {
  if (pos < m_info.nMin || pos > m_info.nMax) return 0;
  const int previous = m_info.nPos;
  m_info.nPos = pos;
  if (!m_dragging) InvalidateSkin(nullptr);
  return previous;
}

void ZBScrollBar::OnPaint() {
  CRect client;
  GetClientRect(&client);
  PaintBuffered([this, client](CDC* dc) { DrawSelf(dc, &client); });
}

BOOL ZBScrollBar::OnEraseBkgnd(CDC*) { return TRUE; }

// SendMessage returns after the parent has handled the request, so m_info may already hold the
// answer by then. The position is cut to 16 bits: 70000 arrives as 4464. The drag code therefore
// stores the full value in nTrackPos first, where GetScrollInfo can fetch it.
void ZBScrollBar::Send(UINT code, int position) {
  HWND parent = ::GetParent(m_hWnd);
  if (!parent) return;
  ::SendMessage(parent, IsVertical() ? WM_VSCROLL : WM_HSCROLL,
                MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(position)), reinterpret_cast<LPARAM>(m_hWnd));
}

void ZBScrollBar::OnLButtonDown(UINT flags, CPoint point) {
  switch (HitTestPart(point)) {
    case kPageUp: Send(SB_PAGEUP); break;
    case kPageDown: Send(SB_PAGEDOWN); break;
    case kFirstArrow:
    case kSecondArrow: {
      const int part = HitTestPart(point);
      // The first step goes out at once and the timer repeats it. The line and page codes have the
      // same values for both directions, so one set serves horizontal bars too.
      Send(part == kFirstArrow ? SB_LINEUP : SB_LINEDOWN);
      m_repeatPart = part;
      if (!m_repeatTimer) m_repeatTimer = SetTimer(TIMER_SCROLL_REPEAT, kRepeatMs);
      // Held by the capture, the repeat ends with the button wherever it is released.
      SetCapture();
      break;
    }
    case kThumb:
      m_barState |= kThumbPressed;
      InvalidateSkin(nullptr);
      // The drag is measured from these starting values, not from the previous move, so rounding
      // does not add up and the parent may change nPos meanwhile.
      m_info.nTrackPos = m_info.nPos;
      m_dragStartPos = m_info.nPos;
      m_dragStartThumb = m_thumbRect;
      m_dragStart = point;
      m_dragging = TRUE;
      SetCapture();
      break;
    default: break;
  }
  ZBControlWnd::OnLButtonDown(flags, point);
}

void ZBScrollBar::OnTimer(UINT_PTR id) {
  // A timer message already queued can still arrive after KillTimer; the cleared m_repeatTimer
  // keeps it from sending another step.
  if (id == TIMER_SCROLL_REPEAT && m_repeatTimer) {
    if (m_repeatPart == kFirstArrow) Send(SB_LINEUP);
    if (m_repeatPart == kSecondArrow) Send(SB_LINEDOWN);
  }
  ZBControlWnd::OnTimer(id);
}

void ZBScrollBar::StopRepeat() {
  if (m_repeatTimer) KillTimer(TIMER_SCROLL_REPEAT);
  m_repeatTimer = 0;
  m_repeatPart = kNoPart;
}

// Inverts the scale of GetThumbExtent. A range of 0..100 on a 200 pixel track gives half a unit
// per pixel: a drag of 30 from position 40 leads to 55, while a drag of 1 truncates to 0 and
// returns false.
bool ZBScrollBar::DragPosition(const RECT& client, int d, int& position) const {
  int low = 0;
  int high = 0;
  GetTrackRange(client, low, high);
  if (high <= low) return false;
  const long long range = static_cast<long long>(m_info.nMax) - m_info.nMin;
  const auto delta = static_cast<long long>(static_cast<double>(range) / (high - low) * d);
  if (delta == 0) return false;
  // The highest position is nMax - nPage, 80 for 0..100 with a page of 20. Taking the maximum with
  // nMin keeps the clamp bounds in order when the page exceeds the range.
  const long long top = std::max<long long>(m_info.nMin, static_cast<long long>(m_info.nMax) - m_info.nPage);
  position = static_cast<int>(std::clamp<long long>(m_dragStartPos + delta, m_info.nMin, top));
  return true;
}

void ZBScrollBar::MoveThumb(const RECT& client, int d) {
  int low = 0;
  int high = 0;
  GetTrackRange(client, low, high);
  CRect thumb(m_dragStartThumb);
  const int length = IsVertical() ? thumb.Height() : thumb.Width();
  int start = (IsVertical() ? thumb.top : thumb.left) + d;
  start = std::max(low, std::min(start, high - length));
  if (IsVertical()) {
    thumb.OffsetRect(0, start - thumb.top);
  } else {
    thumb.OffsetRect(start - thumb.left, 0);
  }
  m_thumbRect = thumb;
  // Painted at once, before the caller sends SB_THUMBTRACK, so the thumb keeps up with the mouse
  // even if the parent is slow to answer.
  InvalidateRect(nullptr, TRUE);
  UpdateWindow();
}

void ZBScrollBar::OnMouseMove(UINT flags, CPoint point) {
  if (m_dragging) {
    const int d = Along(point, IsVertical()) - Along(m_dragStart, IsVertical());
    if (d != 0) {
      CRect client;
      GetClientRect(&client);
      MoveThumb(client, d);
      int position = 0;
      if (DragPosition(client, d, position)) {
        m_info.nTrackPos = position;
        Send(SB_THUMBTRACK, position);
      }
    }
  } else if (!(m_barState & kHot)) {
    m_barState |= kHot;
    InvalidateSkin(nullptr);
  }
  // One request lasts until the leave message arrives; OnMouseLeave clears the flag so that the
  // next move asks again.
  if (!m_tracking) {
    skin::TrackMouseLeave(m_hWnd);
    m_tracking = TRUE;
  }
  ZBControlWnd::OnMouseMove(flags, point);
}

void ZBScrollBar::OnLButtonUp(UINT flags, CPoint point) {
  if (m_dragging) {
    // The drag ends before the capture goes, so the loss of the capture finds nothing to stop.
    const int d = Along(point, IsVertical()) - Along(m_dragStart, IsVertical());
    m_dragging = FALSE;
    ::ReleaseCapture();
    CRect client;
    GetClientRect(&client);
    int position = 0;
    if (d != 0 && DragPosition(client, d, position)) {
      m_info.nTrackPos = position;
      Send(SB_THUMBPOSITION, position);
    }
    Send(SB_ENDSCROLL);
    m_dragStart = POINT{};
    m_dragStartPos = 0;
    m_dragStartThumb = RECT{};
    m_barState &= ~kThumbPressed;
    // With m_dragging off, the thumb is laid out from nPos again. If the parent did not take up
    // the new position, the thumb returns to its old place.
    InvalidateSkin(nullptr);
  } else {
    StopRepeat();
    if (GetCapture() == this) ::ReleaseCapture();
  }
  ZBControlWnd::OnLButtonUp(flags, point);
}

void ZBScrollBar::OnCaptureChanged(CWnd* wnd) {
  StopRepeat();
  ZBControlWnd::OnCaptureChanged(wnd);
}

void ZBScrollBar::OnMouseLeave() {
  m_tracking = FALSE;
  m_barState &= ~kHot;
  InvalidateSkin(nullptr);
  ZBControlWnd::OnMouseLeave();
}

void ZBScrollBar::OnDestroy() {
  StopRepeat();
  ZBControlWnd::OnDestroy();
}
