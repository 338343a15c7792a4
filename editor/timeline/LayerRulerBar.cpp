/*
 * Keeps the ruler's state as pairs of pixel and time for the play head and two optional marks, and
 * moves between the two units through the current zoom level and the list window's scroll
 * position, which counts whole seconds. Presses and moves change these pairs during a drag, and
 * the preview is asked to seek on a press on the scale and when a head drag ends. Zooming or
 * scrolling changes the visible range first; pixel positions are then derived again from the
 * times. An x is meaningful while its time lies in the visible range, so code here tests the time
 * before it relies on the x.
 */
#include "editor/timeline/LayerRulerBar.h"

#include <algorithm>
#include <cstdio>

#include "core/Log.h"
#include "editor/EditorPage.h"
#include "editor/timeline/LayerListWnd.h"

namespace {

// How far the handles reach on either side of the play head, and how near a pointer must
// come to a handle before it moves.
constexpr int kHandleReach = 12;
constexpr int kMarkSlack = 6;

// Right and bottom edges are outside, so the empty rectangle of a hidden handle never catches a
// press.
bool PtIn(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

// Fractions of a second are cut off and hours wrap after a day: 3725999 gives "01:02:05" and
// 90000000 (25 hours) gives "01:00:00".
std::string FormatClockTime(int ms) {
  if (ms == -1) return "00:00:00";
  int seconds = ms / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", (seconds / 3600) % 24, (seconds / 60) % 60, seconds % 60);
  return text;
}

CLayerRulerBar::CLayerRulerBar(CLayerListWnd* owner) : m_owner(owner) {}

void CLayerRulerBar::SetAreas(const RECT& timeArea, int tracksRight, int tracksTop, int tracksBottom) {
  m_timeArea = timeArea;
  m_tracksRight = tracksRight;
  m_tracksTop = tracksTop;
  m_tracksBottom = tracksBottom;
}

int CLayerRulerBar::FirstVisibleSecond() const { return m_owner ? m_owner->GetHScrollPos() : 0; }

// The distance from the left edge is scaled by span / px, then the scrolled-off seconds are added.
// With span 1000, px 10, left edge 150 and scroll position 3, x 170 gives 20 * 1000 / 10 + 3000 =
// 5000.
int CLayerRulerBar::TimeFromX(int x) const {
  const ZoomLevel& z = GetZoomLevel();
  float t = static_cast<float>(x - m_timeArea.left) * static_cast<float>(z.span) / static_cast<float>(z.px) +
            static_cast<float>(FirstVisibleSecond()) * 1000.0f;
  return static_cast<int>(t + 0.5f);
}

// Inverse of TimeFromX, to the nearest pixel: in the same setting 5000 gives (5000 - 3000) * 10 /
// 1000 + 150 = 170. A time outside the view gives an x outside the time area; nothing is clamped
// here.
int CLayerRulerBar::XFromTime(int ms) const {
  const ZoomLevel& z = GetZoomLevel();
  float x = static_cast<float>(ms - FirstVisibleSecond() * 1000) * static_cast<float>(z.px) /
                static_cast<float>(z.span) +
            static_cast<float>(m_timeArea.left);
  return static_cast<int>(x + 0.5f);
}

int CLayerRulerBar::TimeAtRightEdge() const { return TimeFromX(m_timeArea.right); }

int CLayerRulerBar::PixelsTime(int pixels) const { return PixelsToTime(GetZoomLevel(), pixels); }

// Unlike PtIn, this accepts the right edge itself. The area's left must not exceed its right, as
// std::clamp requires.
int CLayerRulerBar::ClampToTimeArea(int x) const {
  return std::clamp(x, static_cast<int>(m_timeArea.left), static_cast<int>(m_timeArea.right));
}

// A lone in mark has to lie strictly before ms and a lone out mark strictly after it; equality
// already clears the mark. With both marks set, the head may stand anywhere and neither is
// touched.
void CLayerRulerBar::ApplyMarkRule(int ms) {
  if (HasInMark() && !HasOutMark() && m_inTime >= ms) {
    m_inX = m_inTime = -1;
  } else if (HasOutMark() && !HasInMark() && ms >= m_outTime) {
    m_outX = m_outTime = -1;
  }
}

void CLayerRulerBar::SetPlayPosition(int ms, BOOL user) {
  if (user) {
    if (EditorPage* page = m_owner ? m_owner->GetPage() : nullptr) page->EndVoiceOver();
  } else if (!IsVisibleTime(ms)) {
    // The view turns like a page: the second that holds ms becomes the first visible one. This
    // must precede XFromTime below, which depends on the scroll position.
    int s = ms / 1000;
    if (m_owner && s != m_owner->GetHScrollPos()) {
      if (s >= m_owner->GetHScrollMin() && s <= m_owner->GetHScrollMax()) m_owner->SetHScrollPos(s);
      UpdateVisibleRange();
    }
  }
  ApplyMarkRule(ms);
  MovePlayHead(XFromTime(ms), user);
}

void CLayerRulerBar::MovePlayHead(int x, BOOL seek) {
  // While the user holds the head, progress reported by the preview must not pull it from under
  // the pointer.
  if (m_dragMode == kDragPlay && !seek) return;
  m_playX = x;
  // The time is taken back from the pixel, so it has pixel precision: at 100 ms per pixel, a
  // position of 5049 is stored as 5000.
  m_playTime = TimeFromX(x);
  if (seek) {
    if (EditorPage* page = m_owner ? m_owner->GetPage() : nullptr) {
      page->EndVoiceOver();
      page->SeekPreview(m_playTime);
    }
  }
  Invalidate();
}

std::string CLayerRulerBar::GetZoomLabel(int index) {
  if (index < 0 || index >= kZoomLevelCount) return {};
  return std::string(ZoomLevels[index].label);
}

// Zooms around an anchor that keeps its relative place in the view. The old range must be read
// before UpdateVisibleRange replaces it. If 0 to 10000 was visible with the head at 4000, the
// fraction is 0.4; a new width of 5000 then puts the start at 4000 - 2000 = 2000.
void CLayerRulerBar::SetZoom(int index) {
  if (index < 0 || index >= kZoomLevelCount) return;
  m_zoomIndex = index;
  if (!m_owner) return;
  int anchor = 0;
  double fraction = 0;
  // No range has been computed yet, so there is no anchor to keep and the view goes to 0.
  bool toZero = m_visibleEnd <= m_visibleStart;
  if (!toZero) {
    const double width = static_cast<double>(m_visibleEnd - m_visibleStart);
    if (IsVisibleTime(m_playTime)) {
      anchor = m_playTime;
    } else if (HasInMark() && IsVisibleTime(m_inTime)) {
      anchor = m_inTime;
    } else if (HasOutMark() && IsVisibleTime(m_outTime)) {
      anchor = m_outTime;
    } else {
      anchor = m_visibleStart + (m_visibleEnd - m_visibleStart) / 2;
    }
    // The limits keep an anchor that stood at an edge a little inside the new view.
    fraction = std::clamp((anchor - m_visibleStart) / width, 0.05, 0.95);
  }
  // The scroll limits must fit the new zoom before ScrollToTime checks its target against them.
  m_owner->UpdateScrollRange();
  Invalidate();
  UpdateVisibleRange();
  int target = 0;
  if (!toZero) {
    int newWidth = m_visibleEnd - m_visibleStart;
    // Never before 0, but as near the anchor's old place as whole seconds allow, also when
    // the anchor lies within the first new width.
    target = anchor - static_cast<int>(newWidth * fraction);
  }
  // Forced, because the target may already be visible and would then be left where it is instead
  // of becoming the first second.
  ScrollToTime(std::max(target, 0), TRUE);
  Relayout();
}

void CLayerRulerBar::ScrollToTime(int ms, BOOL force) {
  if (!m_owner) return;
  if (!force && IsVisibleTime(ms)) return;
  int s = ms / 1000;
  if (s == m_owner->GetHScrollPos()) return;
  // A second outside the scroll limits leaves the position unchanged; the range is still
  // recomputed.
  if (s >= m_owner->GetHScrollMin() && s <= m_owner->GetHScrollMax()) m_owner->SetHScrollPos(s);
  UpdateVisibleRange();
}

int CLayerRulerBar::UpdateVisibleRange() {
  const int width = m_timeArea.right - m_timeArea.left;
  if (width > 0) {
    const ZoomLevel& z = GetZoomLevel();
    m_visibleStart = FirstVisibleSecond() * 1000;
    // The product is formed in 64 bits, since width times span could exceed an int. With no width,
    // as before the first layout, the previous range stays.
    m_visibleEnd = static_cast<int>(static_cast<int64_t>(width + 1) * z.span / z.px) + m_visibleStart;
  }
  return m_visibleEnd;
}

// Derives the x positions from the stored times after a zoom or scroll. A head or mark outside the
// range keeps its old x, which is stale until its time is visible again.
void CLayerRulerBar::Relayout() {
  if (m_timeArea.right - m_timeArea.left > 0) {
    UpdateVisibleRange();
    const ZoomLevel& z = GetZoomLevel();
    auto place = [&](int time) {
      return static_cast<int>(static_cast<int64_t>(time - m_visibleStart) * z.px / z.span) + 150;
    };
    if (HasInMark() && IsVisibleTime(m_inTime)) m_inX = place(m_inTime);
    if (IsVisibleTime(m_playTime)) m_playX = place(m_playTime);
    if (HasOutMark() && IsVisibleTime(m_outTime)) m_outX = place(m_outTime);
  }
  Invalidate();
}

// Pixel and time are set together because HasInMark looks at the pixel alone. The caller has to
// repaint.
void CLayerRulerBar::SetInMarkX(int x) {
  m_inX = x;
  m_inTime = x == -1 ? -1 : TimeFromX(x);
}

void CLayerRulerBar::SetOutMarkX(int x) {
  m_outX = x;
  m_outTime = x == -1 ? -1 : TimeFromX(x);
}

void CLayerRulerBar::ClearMarks() {
  m_inX = m_inTime = -1;
  m_outX = m_outTime = -1;
}

// Tests the handles as last laid out, the play handle first, so it wins where they overlap. A
// press elsewhere moves the head there and seeks at once.
int CLayerRulerBar::OnLButtonDown(int x, int y) {
  m_pressedOnScale = 0;
  m_pressX = -1;
  m_dragMode = kPressed;
  if (PtIn(m_playHandle, x, y)) {
    m_dragMode = kDragPlay;
  } else if (PtIn(m_inHandle, x, y)) {
    m_dragMode = kDragIn;
  } else if (PtIn(m_outHandle, x, y)) {
    m_dragMode = kDragOut;
  } else {
    int cx = ClampToTimeArea(x);
    ApplyMarkRule(TimeFromX(cx));
    MovePlayHead(cx, TRUE);
    // Remembered so that OnLButtonUp can tell a plain click, which has already seeked, from a
    // drag.
    m_pressedOnScale = 1;
    m_pressX = x;
    // Outside the time area the mode stays kPressed and the mouse is not captured, so later moves
    // drag nothing.
    if (!PtIn(m_timeArea, x, y)) return m_dragMode;
    m_dragMode = kDragPlay;
  }
  m_lastX = x;
  m_lastY = y;
  if (m_owner) m_owner->CaptureMouse();
  return m_dragMode;
}

// Moves the head by the pointer's step, not to the pointer, and only once the pointer has reached
// the threshold from the side it comes from. With the head at 300 the threshold is 288: a step of
// -3 ending at 295 is ignored, one ending at 288 moves the head to 297. The preview is not seeked
// until release.
void CLayerRulerBar::DragPlayHead(int x, int dx) {
  const int d = m_playX;
  const int threshold = d - kHandleReach;
  int newX;
  if (dx < 0) {
    if (x > threshold) return;
    // Passing a lone in mark stops the head on it and uses the mark up; the branch for moving
    // right does the same with a lone out mark.
    if (HasInMark() && !HasOutMark() && IsVisibleTime(m_inTime) && x < m_inX) {
      newX = m_inX;
      m_inX = m_inTime = -1;
    } else {
      newX = x < m_timeArea.left ? m_timeArea.left : d + dx;
    }
  } else {
    if (x < threshold) return;
    if (HasOutMark() && !HasInMark() && IsVisibleTime(m_outTime) && x > m_outX) {
      newX = m_outX;
      m_outX = m_outTime = -1;
    } else {
      newX = x > m_timeArea.right ? m_timeArea.right : d + dx;
    }
  }
  // A large step can still carry d + dx past an edge although the pointer is inside.
  newX = ClampToTimeArea(newX);
  if (EditorPage* page = m_owner ? m_owner->GetPage() : nullptr) page->EndVoiceOver();
  m_playX = newX;
  m_playTime = TimeFromX(newX);
}

// Without a mark the drag starts from the handle's resting place beside the head, so the first
// accepted step creates the mark. With the head at 300 that place is 288 and the threshold 282; a
// step of -2 ending at 281 sets the mark at 286.
void CLayerRulerBar::DragInMark(int x, int dx) {
  const int d = HasInMark() ? m_inX : m_playX - kHandleReach;
  const int threshold = d - kMarkSlack;
  int newX;
  if (dx < 0) {
    if (x > threshold) return;
    newX = x < m_timeArea.left ? m_timeArea.left : d + dx;
  } else {
    if (x < threshold) return;
    if (!HasOutMark()) {
      if (IsVisibleTime(m_playTime)) {
        // Pulling a lone in mark back to the head gives -1, which SetInMarkX takes as clearing it.
        newX = x > m_playX - kHandleReach ? -1 : d + dx;
      } else {
        newX = x > m_timeArea.right ? m_timeArea.right : d + dx;
      }
    } else {
      // The marks may meet but not cross. An out mark outside the view has a stale x, so the
      // area's edge is the limit instead.
      int limit = IsVisibleTime(m_outTime) ? m_outX : m_timeArea.right;
      newX = x > limit ? limit : d + dx;
    }
  }
  SetInMarkX(newX);
}

// Mirrors DragInMark: the resting place is right of the head, and the in mark or the left edge is
// the limit.
void CLayerRulerBar::DragOutMark(int x, int dx) {
  const int d = HasOutMark() ? m_outX : m_playX + kHandleReach;
  const int threshold = d - kMarkSlack;
  int newX;
  if (dx < 0) {
    if (x > threshold) return;
    if (!HasInMark()) {
      if (IsVisibleTime(m_playTime)) {
        newX = x < m_playX + kHandleReach ? -1 : d + dx;
      } else {
        newX = x < m_timeArea.left ? m_timeArea.left : d + dx;
      }
    } else {
      int limit = IsVisibleTime(m_inTime) ? m_inX : m_timeArea.left;
      newX = x < limit ? limit : d + dx;
    }
  } else {
    if (x < threshold) return;
    newX = x > m_timeArea.right ? m_timeArea.right : d + dx;
  }
  SetOutMarkX(newX);
}

void CLayerRulerBar::OnMouseMove(int x, int y) {
  // Relies on the enum order, in which the three drag modes follow kPressed.
  if (m_dragMode <= kPressed) return;
  const int dx = x - m_lastX;
  if (dx != 0) {
    if (m_dragMode == kDragPlay) {
      DragPlayHead(x, dx);
    } else if (m_dragMode == kDragIn) {
      DragInMark(x, dx);
    } else if (m_dragMode == kDragOut) {
      DragOutMark(x, dx);
    }
  }
  m_lastX = x;
  m_lastY = y;
  Invalidate();
}

void CLayerRulerBar::OnLButtonUp(int x, int) {
  if (m_owner) m_owner->ReleaseMouse();
  // A mark released within reach of the head is removed, matching LayoutHandles, which already
  // shows it docked there during the drag.
  if (m_dragMode == kDragIn && HasInMark() && m_inX >= m_playX - kHandleReach && m_inX <= m_playX) {
    m_inX = m_inTime = -1;
  } else if (m_dragMode == kDragOut && HasOutMark() && m_outX >= m_playX && m_outX <= m_playX + kHandleReach) {
    m_outX = m_outTime = -1;
  } else if (m_dragMode == kDragPlay && !(m_pressedOnScale && x == m_pressX)) {
    // The drag moved the head without seeking, so the preview catches up here, once.
    MovePlayHead(m_playX, TRUE);
  }
  m_dragMode = kIdle;
  Invalidate();
}

void CLayerRulerBar::OnLButtonDblClk(int x, int) {
  LogInfo("高级编辑：双击定位标签");
  if (EditorPage* page = m_owner ? m_owner->GetPage() : nullptr) {
    if (page->IsPreviewPlaying()) page->PausePreview();
  }
  ClearMarks();
  MovePlayHead(ClampToTimeArea(x), TRUE);
}

std::vector<CLayerRulerBar::Tick> CLayerRulerBar::GetTicks() const {
  std::vector<Tick> ticks;
  const ZoomLevel& z = GetZoomLevel();
  const int width = m_timeArea.right - m_timeArea.left;
  const int bottom = m_timeArea.bottom;
  // Pixel distance of the visible start from time 0. Counting from there ties the ticks to times,
  // so they travel with the scale when it scrolls.
  const int64_t o = static_cast<int64_t>(static_cast<double>(m_visibleStart) * z.px / z.span + 0.5);
  for (int i = 0; i <= width + 1; ++i) {
    const int64_t n = i + o;
    if (n % z.px != 0) continue;
    Tick tick{m_timeArea.left + i, bottom - 6, {}};
    // Tested before the medium step, so a tick that fits both is labelled. With span 1000, px 10,
    // labelFactor 5 and a start of 3000, o is 30; i = 20 gives n = 50 and the label for 2000 +
    // 3000, "00:00:05".
    if (n % (static_cast<int64_t>(z.px) * z.labelFactor) == 0) {
      tick.top = bottom - 16;
      tick.label = FormatClockTime(static_cast<int>(static_cast<double>(z.span) * i / z.px + 0.5) + m_visibleStart);
    } else if (n % (static_cast<int64_t>(z.px) * z.mediumFactor) == 0) {
      tick.top = bottom - 11;
    }
    ticks.push_back(std::move(tick));
  }
  return ticks;
}

// The track area is included because the head's line and the marked range are drawn across it.
void CLayerRulerBar::Invalidate() {
  if (!m_owner) return;
  m_owner->InvalidateArea(m_timeArea);
  m_owner->InvalidateArea(RECT{m_timeArea.left, m_tracksTop, m_tracksRight, m_tracksBottom});
}
