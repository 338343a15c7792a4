/*
 * Runs the window side of the progress bar: it changes ranges, positions and thumbs, and turns
 * mouse input into WM_NOTIFY records. A mouse point is first matched to a progress, then to a
 * thumb or spot inside it, and then converted to a value by ValueAt. Hit tests on thumbs and spots
 * depend on the placements left by the last paint. A drag moves nothing here: the receiver of the
 * notification answers with SetThumbPos or SetPos, which clamp the value and repaint.
 */
#include "skin/controls/ZBProgressBar.h"

#include <algorithm>

#include "platform/ui/gdi/DC.h"
#include "skin/SkinText.h"

namespace {

constexpr const char* kProgressBarClass = "ZBProgressBar";
constexpr DWORD kHoverTimeMs = 300;

bool IsUsable(int flags, int visible, int enabled) { return (flags & visible) && (flags & enabled); }

}  // namespace

ZBProgressBar::ZBProgressBar(ZBSkinLoader* loader, const char* skinName) {
  // Without a skin name there are no progresses yet, so lookups return null and the setters do
  // nothing.
  if (skinName) LoadSkin(loader, skinName);
}

ZBProgressBar::~ZBProgressBar() {
  if (m_hWnd) DestroyWindow();
}

BOOL ZBProgressBar::PreCreateWindow(CREATESTRUCT& cs) {
  if (!skin::RegisterControlClass(kProgressBarClass)) return FALSE;
  cs.lpszClass = kProgressBarClass;
  return ZBControlWnd::PreCreateWindow(cs);
}

int ZBProgressBar::OnCreate(LPCREATESTRUCT cs) {
  if (ZBControlWnd::OnCreate(cs) == -1) return -1;
  // The skin has to be loaded before the window is created: m_tipFrame is read just once, here. An
  // empty one means that no tip window is made.
  if (m_tipFrame.empty()) return 0;
  m_tip.LoadSkin(m_loader, m_tipFrame);
  // The tip replaces the dialog class asked for here by its own.
  return m_tip.CreateEx(WS_EX_TOPMOST, "#32770", "ProgressTip", WS_POPUP, CRect(), this, 0) ? 0 : -1;
}

// ---- operations ----

void ZBProgressBar::SetRange(int, int maximum, const char* progressName) {
  _ZB_PROGRESS* progress = FindProgress(progressName);
  if (!progress || (progress->minimum == 0 && progress->maximum == maximum)) return;
  progress->minimum = 0;
  progress->maximum = maximum;
  if (m_hWnd) Invalidate(FALSE);
}

int ZBProgressBar::SetPos(int position, int) {
  _ZB_PROGRESS* progress = FindProgress(nullptr);
  if (!progress) return -1;
  // With a range of 0..100 and a position of 40, asking for 120 stores 100 and returns 40; asking
  // again returns -1. Before a range is set, minimum and maximum are both -1, so every request
  // clamps to -1 and changes nothing. Call SetRange first.
  const int clamped = std::max(progress->minimum, std::min(position, progress->maximum));
  if (clamped == progress->position) return -1;
  const int previous = progress->position;
  progress->position = clamped;
  if (m_hWnd) Invalidate(FALSE);
  return previous;
}

int ZBProgressBar::GetPos() const {
  const _ZB_PROGRESS* progress = FindProgress(nullptr);
  return progress ? progress->position : -1;
}

void ZBProgressBar::SetProgressRect(const RECT* rect, int) {
  _ZB_PROGRESS* progress = FindProgress(nullptr);
  // The rectangle holds until the next layout: OnSize replaces it for a progress with a range, and
  // so does SetText. Painting lays out empty rectangles only. No repaint is requested here.
  if (progress && rect) progress->rect = *rect;
}

void ZBProgressBar::SetText(const char* text, int) {
  _ZB_PROGRESS* progress = FindProgress(nullptr);
  if (!progress) return;
  progress->text = text ? std::string(skin::TruncateToUtf16Units(text, _ZB_ANCHOR::kMaxText)) : std::string();
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  CDC* dc = GetDC();
  // The text takes room from the bar, so the bar is measured again. FindProgress(nullptr) gives
  // the first progress, whose stacking offset in LayoutAll is 0, so the whole client area can be
  // used without a shift.
  LayoutProgress(dc, progress, client);
  ReleaseDC(dc);
  Invalidate(FALSE);
}

BOOL ZBProgressBar::ShowThumb(int, const char* thumbName, const char* progressName) {
  _ZB_THUMB* thumb = FindThumb(FindProgress(progressName), thumbName);
  if (!thumb) return FALSE;
  // FALSE covers two cases, a thumb that was not found and one that has just been made visible.
  if (thumb->flags & _ZB_THUMB::kVisible) return TRUE;
  SetThumbFlags(thumb, _ZB_THUMB::kVisible, 0);
  return FALSE;
}

int ZBProgressBar::SetThumbPos(int position, const char* thumbName, const char* progressName, int) {
  _ZB_PROGRESS* progress = FindProgress(progressName);
  _ZB_THUMB* thumb = FindThumb(progress, thumbName);
  // FindThumb returns null for a null progress, so this one test also guards the use of progress
  // below.
  if (!thumb) return -1;
  const int clamped = std::max(progress->minimum, std::min(position, progress->maximum));
  if (clamped == thumb->position) return -1;
  const int previous = thumb->position;
  thumb->position = clamped;
  if (m_hWnd) Invalidate(FALSE);
  return previous;
}

void ZBProgressBar::SetThumbFlags(_ZB_THUMB* thumb, int setBits, int clearBits) {
  if (!thumb) return;
  // Bits are set before they are cleared, so a bit named in both arguments ends up cleared.
  thumb->flags = (thumb->flags | setBits) & ~clearBits;
  if (m_hWnd) Invalidate(FALSE);
}

// ---- window ----

void ZBProgressBar::OnSize(UINT type, int cx, int cy) {
  ZBControlWnd::OnSize(type, cx, cy);
  CRect client;
  GetClientRect(&client);
  CDC* dc = GetDC();
  // A new size invalidates earlier rectangles, hence false: placed progresses are laid out again
  // too. The device context is needed to measure the labels.
  LayoutAll(dc, client, false);
  ReleaseDC(dc);
}

void ZBProgressBar::OnPaint() {
  CRect client;
  GetClientRect(&client);
  PaintBuffered([this, client](CDC* dc) { DrawSelf(dc, &client); });
}

BOOL ZBProgressBar::OnEraseBkgnd(CDC*) { return TRUE; }

LRESULT ZBProgressBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (RouteChildMessage(message, wParam, lParam, false, result)) return result;
  return ZBControlWnd::WindowProc(message, wParam, lParam);
}

// ---- mouse ----

_ZB_PROGRESS* ZBProgressBar::HitProgress(POINT point) const {
  for (const auto& [name, progress] : m_progresses) {
    if (!IsUsable(progress->flags, _ZB_PROGRESS::kVisible, _ZB_PROGRESS::kEnabled)) continue;
    CRect r(progress->rect);
    if (r.IsRectEmpty()) continue;
    // Thin bars get a margin to make them easier to hit: a horizontal bar at y 10 to 14 accepts y
    // 7 to 16, as the bottom edge is exclusive. A vertical bar also grows at its ends, where
    // ValueAt can give a value just outside the range.
    if (progress->IsVertical()) {
      r.InflateRect(3, 3);
    } else {
      r.InflateRect(0, 3);
    }
    if (r.PtInRect(point)) return progress.get();
  }
  return nullptr;
}

_ZB_THUMB* ZBProgressBar::HitThumb(const _ZB_PROGRESS& progress, POINT point) {
  for (const auto& [name, thumb] : progress.thumbs) {
    if (!IsUsable(thumb->flags, _ZB_THUMB::kVisible, _ZB_THUMB::kEnabled)) continue;
    // The placement is written by DrawSprite, so a thumb can't be hit before it has been painted
    // once.
    const CRect r(thumb->placement);
    if (!r.IsRectEmpty() && r.PtInRect(point)) return thumb.get();
  }
  return nullptr;
}

_ZB_SPOT* ZBProgressBar::HitSpot(_ZB_PROGRESS& progress, POINT point) {
  for (auto& [key, spot] : progress.spots) {
    if (!IsUsable(spot.flags, _ZB_SPOT::kVisible, _ZB_SPOT::kEnabled)) continue;
    const CRect r(spot.placement);
    if (!r.IsRectEmpty() && r.PtInRect(point)) return &spot;
  }
  return nullptr;
}

void ZBProgressBar::DropCurrentThumb() {
  if (!m_currentThumb) return;
  // The flags have to be cleared while the pointer is still known; afterwards nothing would find
  // this thumb to reset its look.
  SetThumbFlags(m_currentThumb, 0, _ZB_THUMB::kHover | _ZB_THUMB::kPressed);
  m_currentThumb = nullptr;
}

void ZBProgressBar::Notify(UINT code, int position, POINT point, void* item) {
  // The record lives on the stack. SendMessage returns after the receiver has handled it, so a
  // receiver must copy what it wants to keep.
  ZBProgressNotify notify;
  notify.hdr.hwndFrom = m_hWnd;
  notify.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  notify.hdr.code = code;
  notify.pos = position;
  notify.x = point.x;
  notify.y = point.y;
  notify.item = item;
  HWND target = m_notifyTarget && ::IsWindow(m_notifyTarget) ? m_notifyTarget : ::GetParent(m_hWnd);
  if (target) {
    ::SendMessage(target, WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&notify));
  }
}

void ZBProgressBar::TrackHover() {
  TRACKMOUSEEVENT track;
  track.dwFlags = TME_HOVER | (m_leaveTracking ? 0 : TME_LEAVE);
  track.hwndTrack = m_hWnd;
  track.dwHoverTime = kHoverTimeMs;
  ::TrackMouseEvent(&track);
  m_leaveTracking = TRUE;
  m_hoverTracking = TRUE;
}

void ZBProgressBar::EndHover() {
  // The flag makes kLeave go out once per stay over the progresses, however often OnMouseMove and
  // OnMouseLeave call this.
  if (!m_hoverTracking) return;
  TRACKMOUSEEVENT track;
  track.dwFlags = TME_HOVER | TME_CANCEL;
  track.hwndTrack = m_hWnd;
  ::TrackMouseEvent(&track);
  m_hoverTracking = FALSE;
  Notify(ZBProgressNotify::kLeave, -1, POINT{}, nullptr);
}

void ZBProgressBar::OnMouseMove(UINT flags, CPoint point) {
  ZBControlWnd::OnMouseMove(flags, point);
  if (m_captured) {
    const _ZB_PROGRESS* progress = m_currentProgress;
    if (!progress) return;
    const CRect r(progress->rect);
    // During a drag only the coordinate along the bar counts, so the mouse may stray sideways.
    // Beyond the ends no drag is reported; OnLButtonUp settles that case.
    const bool along = progress->IsVertical() ? (point.y >= r.top && point.y <= r.bottom)
                                              : (point.x >= r.left && point.x <= r.right);
    if (along) Notify(ZBProgressNotify::kThumbDrag, ValueAt(*progress, point), point, m_currentThumb);
    return;
  }
  _ZB_PROGRESS* progress = HitProgress(point);
  if (!progress) {
    DropCurrentThumb();
    EndHover();
    return;
  }
  m_currentProgress = progress;
  _ZB_THUMB* thumb = HitThumb(*progress, point);
  // The flags are touched only when the hover state changes; otherwise every mouse move over a
  // thumb would cause a repaint.
  if (thumb && (thumb != m_currentThumb || !(thumb->flags & _ZB_THUMB::kHover))) {
    if (m_currentThumb && m_currentThumb != thumb) DropCurrentThumb();
    m_currentThumb = thumb;
    SetThumbFlags(thumb, _ZB_THUMB::kHover, 0);
  } else if (!thumb) {
    DropCurrentThumb();
  }
  TrackHover();
}

void ZBProgressBar::OnMouseHover(UINT flags, CPoint point) {
  ZBControlWnd::OnMouseHover(flags, point);
  _ZB_PROGRESS* progress = HitProgress(point);
  if (!progress) return;
  // The tip gets the distance from the minimum, the notification the value itself: in a range of
  // 10..110, a value of 35 gives the tip 25 and the receiver 35. The tip's fields are filled first
  // so that the receiver finds them current.
  const int value = ValueAt(*progress, point) - progress->minimum;
  m_tip.m_position = value;
  m_tip.m_point = point;
  Notify(ZBProgressNotify::kHover, progress->minimum + value, point, progress);
}

void ZBProgressBar::OnMouseLeave() {
  ZBControlWnd::OnMouseLeave();
  m_leaveTracking = FALSE;
  DropCurrentThumb();
  EndHover();
}

void ZBProgressBar::OnLButtonDown(UINT flags, CPoint point) {
  _ZB_PROGRESS* progress = HitProgress(point);
  _ZB_THUMB* thumb = progress ? HitThumb(*progress, point) : nullptr;
  if (!thumb) {
    ZBControlWnd::OnLButtonDown(flags, point);
    return;
  }
  if (m_currentThumb && m_currentThumb != thumb) DropCurrentThumb();
  // Hover must go when pressed comes, because DrawThumbs tests hover first and would hide the
  // pressed sprite.
  SetThumbFlags(thumb, _ZB_THUMB::kPressed, _ZB_THUMB::kHover);
  m_currentProgress = progress;
  m_currentThumb = thumb;
  m_captured = TRUE;
  SetCapture();
  Notify(ZBProgressNotify::kThumbDown, ValueAt(*progress, point), point, thumb);
}

void ZBProgressBar::OnLButtonUp(UINT flags, CPoint point) {
  if (m_captured) {
    // Cleared before the release and the notification, so that messages arriving during either no
    // longer count as a drag.
    m_captured = FALSE;
    ::ReleaseCapture();
    _ZB_PROGRESS* progress = m_currentProgress;
    _ZB_THUMB* captured = m_currentThumb;
    if (progress) {
      const CRect r(progress->rect);
      int value = ValueAt(*progress, point);
      if (progress->IsVertical()) {
        // Past an end the range's own limit is reported. For a bar from x 7 to 193 with range
        // 0..100, a release at x 300 gives 100, where ValueAt alone would give 158.
        if (point.y > r.bottom) value = progress->minimum;
        if (point.y < r.top) value = progress->maximum;
      } else {
        if (point.x < r.left) value = progress->minimum;
        if (point.x > r.right) value = progress->maximum;
      }
      Notify(ZBProgressNotify::kThumbUp, value, point, captured);
    }
    _ZB_PROGRESS* over = HitProgress(point);
    if (over && captured && HitThumb(*over, point) == captured) {
      // The pressed bit stays set, but hover outranks it in drawing; DropCurrentThumb later clears
      // both.
      SetThumbFlags(captured, _ZB_THUMB::kHover, 0);
    } else {
      DropCurrentThumb();
    }
    return;
  }
  ZBControlWnd::OnLButtonUp(flags, point);
  _ZB_PROGRESS* progress = HitProgress(point);
  if (!progress) return;
  // A spot wins over the bar beneath it and reports its exact position, not the value under the
  // mouse.
  if (_ZB_SPOT* spot = HitSpot(*progress, point)) {
    Notify(ZBProgressNotify::kSpotClick, spot->position, point, progress);
  } else {
    Notify(ZBProgressNotify::kClick, ValueAt(*progress, point), point, progress);
  }
}
