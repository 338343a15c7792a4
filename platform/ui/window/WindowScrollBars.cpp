// Windows' own scroll bars, drawn in their non-client area: values per window and bar, the
// parts of a bar (arrows, track, thumb), painting, and following a press until the button
// goes up (the input code hands the mouse here meanwhile; a toolkit timer repeats).
#include <QTimer>
#include <algorithm>
#include <unordered_map>

#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Pen.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/window/ScrollInfo.h"
#include "platform/ui/impl/Dispatch.h"
#include "platform/ui/impl/ScrollBarState.h"
#include "platform/ui/impl/WndInternals.h"

namespace platform::ui::detail {
namespace {

constexpr int kFirstRepeatMs = 400;
constexpr int kRepeatMs = 50;
constexpr int kMinThumb = 8;
constexpr COLORREF kTrack = RGB(240, 240, 240);
constexpr COLORREF kArrowFace = RGB(240, 240, 240);
constexpr COLORREF kArrowPressed = RGB(204, 204, 204);
constexpr COLORREF kGlyph = RGB(96, 96, 96);
constexpr COLORREF kGlyphDisabled = RGB(191, 191, 191);
constexpr COLORREF kThumb = RGB(205, 205, 205);
constexpr COLORREF kThumbPressed = RGB(166, 166, 166);

struct BarValues {
  int min = 0;
  int max = 100;
  UINT page = 0;
  int pos = 0;
  UINT disabledArrows = 0;  // ESB_
};

struct WindowBars {
  BarValues bars[2];  // SB_HORZ, SB_VERT
  bool set[2] = {false, false};
};

std::unordered_map<HWND, WindowBars>& Table() {
  static std::unordered_map<HWND, WindowBars> table;
  return table;
}

int MaxPos(const BarValues& b) { return b.max - std::max(static_cast<int>(b.page) - 1, 0); }
int ClampPos(const BarValues& b, int pos) { return std::clamp(pos, b.min, std::max(b.min, MaxPos(b))); }
bool HasSomethingToScroll(const BarValues& b) { return MaxPos(b) > b.min; }

DWORD StyleBit(int bar) { return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }
UINT MessageOf(int bar) { return bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL; }

// The parts of a bar, along its length.
enum class Part { None, ArrowBack, PageBack, Thumb, PageForward, ArrowForward };

struct Geometry {
  QRect rect;          // window coordinates
  bool vertical = true;
  int length = 0;      // along the bar
  int arrow = 0;       // each arrow's length
  int thumbStart = 0;  // along the bar; thumbLength 0: no thumb
  int thumbLength = 0;
  int TrackStart() const { return arrow; }
  int TrackLength() const { return std::max(length - 2 * arrow, 0); }
  int Along(QPoint windowPoint) const {
    return vertical ? windowPoint.y() - rect.top() : windowPoint.x() - rect.left();
  }
};

QRect BarRect(const WndState* state, int bar) {
  if (!(state->style & StyleBit(bar))) return {};
  const QRect c = state->client;
  if (bar == SB_VERT) return QRect(c.right() + 1, c.top(), GetSystemMetrics(SM_CXVSCROLL), c.height());
  return QRect(c.left(), c.bottom() + 1, c.width(), GetSystemMetrics(SM_CYHSCROLL));
}

Geometry GeometryOf(const WndState* state, int bar, const BarValues& values, int shownPos) {
  Geometry g;
  g.rect = BarRect(state, bar);
  g.vertical = bar == SB_VERT;
  g.length = g.vertical ? g.rect.height() : g.rect.width();
  const int thickness = g.vertical ? g.rect.width() : g.rect.height();
  g.arrow = std::min(thickness, g.length / 2);
  const int track = g.TrackLength();
  if (!HasSomethingToScroll(values) || (values.disabledArrows & ESB_DISABLE_BOTH) == ESB_DISABLE_BOTH) return g;
  const long long range = static_cast<long long>(values.max) - values.min + 1;
  int thumb = values.page ? static_cast<int>(track * static_cast<long long>(values.page) / range) : thickness;
  thumb = std::max(thumb, std::min(kMinThumb, thickness));
  if (thumb > track || track <= 0) return g;
  const long long span = static_cast<long long>(MaxPos(values)) - values.min;
  const long long offset = static_cast<long long>(ClampPos(values, shownPos)) - values.min;
  g.thumbLength = thumb;
  g.thumbStart = g.arrow + static_cast<int>(span > 0 ? (track - thumb) * offset / span : 0);
  return g;
}

Part PartAt(const Geometry& g, int along) {
  if (along < 0 || along >= g.length) return Part::None;
  if (along < g.arrow) return Part::ArrowBack;
  if (along >= g.length - g.arrow) return Part::ArrowForward;
  if (!g.thumbLength) return Part::None;
  if (along < g.thumbStart) return Part::PageBack;
  if (along >= g.thumbStart + g.thumbLength) return Part::PageForward;
  return Part::Thumb;
}

// ---- the press being followed ----

struct Tracking {
  HWND hwnd = nullptr;
  int bar = SB_VERT;
  Part part = Part::None;
  int grab = 0;       // where the thumb was taken, from its start
  int trackPos = 0;   // the thumb's position while dragged
  QPoint mouse;       // screen
  QTimer* timer = nullptr;  // the program's; never deleted
};

Tracking& Track() {
  static Tracking tracking;
  return tracking;
}

BarValues* ValuesOf(HWND hwnd, int bar) {
  auto it = Table().find(hwnd);
  return it == Table().end() ? nullptr : &it->second.bars[bar];
}

BarValues& EnsureValues(HWND hwnd, int bar) {
  WindowBars& bars = Table()[hwnd];
  bars.set[bar] = true;
  return bars.bars[bar];
}

void RepaintBars(HWND hwnd) {
  if (WndState* state = StateOf(hwnd)) InvalidateFrame(state);
}

void Send(HWND hwnd, int bar, UINT code, int pos) {
  SendToWindow(hwnd, MessageOf(bar), MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)), 0);
}

Geometry TrackedGeometry() {
  const Tracking& t = Track();
  const WndState* state = StateOf(t.hwnd);
  const BarValues* values = ValuesOf(t.hwnd, t.bar);
  if (!state) return {};
  const BarValues none;
  return GeometryOf(state, t.bar, values ? *values : none, t.part == Part::Thumb ? t.trackPos : (values ? values->pos : 0));
}

// The part under the mouse now, for the parts that repeat.
Part PartUnderMouse() {
  const Tracking& t = Track();
  const WndState* state = StateOf(t.hwnd);
  if (!state) return Part::None;
  const Geometry g = TrackedGeometry();
  const QPoint p = t.mouse - WindowOriginOnScreen(state);
  if (!g.rect.contains(p)) return Part::None;
  return PartAt(g, g.Along(p));
}

// One step of the held part: arrows always, the track until the thumb reaches the mouse.
void Step() {
  Tracking& t = Track();
  if (!StateOf(t.hwnd) || t.part == Part::Thumb) return;
  if (PartUnderMouse() != t.part) return;
  const BarValues* values = ValuesOf(t.hwnd, t.bar);
  const int pos = values ? values->pos : 0;
  switch (t.part) {
    case Part::ArrowBack: Send(t.hwnd, t.bar, SB_LINEUP, pos); break;
    case Part::ArrowForward: Send(t.hwnd, t.bar, SB_LINEDOWN, pos); break;
    case Part::PageBack: Send(t.hwnd, t.bar, SB_PAGEUP, pos); break;
    case Part::PageForward: Send(t.hwnd, t.bar, SB_PAGEDOWN, pos); break;
    default: break;
  }
}

void Repeat() {
  Tracking& t = Track();
  if (!t.hwnd) return;
  if (t.timer) t.timer->setInterval(kRepeatMs);
  Step();
}

void StopTracking(bool notify) {
  Tracking& t = Track();
  const HWND hwnd = t.hwnd;
  const int bar = t.bar;
  const Part part = t.part;
  const int trackPos = t.trackPos;
  t.hwnd = nullptr;
  t.part = Part::None;
  if (t.timer) t.timer->stop();
  if (!StateOf(hwnd)) return;
  RepaintBars(hwnd);
  if (!notify) return;
  if (part == Part::Thumb) Send(hwnd, bar, SB_THUMBPOSITION, trackPos);
  if (!StateOf(hwnd)) return;
  const BarValues* values = ValuesOf(hwnd, bar);
  Send(hwnd, bar, SB_ENDSCROLL, values ? values->pos : 0);
}

// ---- painting ----

void PaintArrow(CDC& dc, QRect r, bool vertical, bool back, bool disabled, bool pressed) {
  dc.FillSolidRect(r.left(), r.top(), r.width(), r.height(), pressed ? kArrowPressed : kArrowFace);
  const int cx = r.left() + r.width() / 2, cy = r.top() + r.height() / 2;
  const int s = std::max(2, std::min(r.width(), r.height()) / 4);
  POINT points[3];
  if (vertical) {
    const int tip = back ? cy - s / 2 - 1 : cy + s / 2 + 1;
    const int base = back ? tip + s : tip - s;
    points[0] = {cx, tip};
    points[1] = {cx - s, base};
    points[2] = {cx + s, base};
  } else {
    const int tip = back ? cx - s / 2 - 1 : cx + s / 2 + 1;
    const int base = back ? tip + s : tip - s;
    points[0] = {tip, cy};
    points[1] = {base, cy - s};
    points[2] = {base, cy + s};
  }
  const COLORREF glyph = disabled ? kGlyphDisabled : kGlyph;
  CBrush brush(glyph);
  CPen pen(PS_SOLID, 1, glyph);
  CBrush* oldBrush = dc.SelectObject(&brush);
  CPen* oldPen = dc.SelectObject(&pen);
  dc.Polygon(points, 3);
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
}

void PaintBar(CDC& dc, const WndState* state, int bar) {
  const HWND hwnd = state->hwnd;
  const BarValues none;
  const BarValues* stored = ValuesOf(hwnd, bar);
  const BarValues& values = stored ? *stored : none;
  const Tracking& t = Track();
  const bool tracked = t.hwnd == hwnd && t.bar == bar;
  const Geometry g = GeometryOf(state, bar, values, tracked && t.part == Part::Thumb ? t.trackPos : values.pos);
  if (g.rect.isEmpty()) return;
  dc.FillSolidRect(g.rect.left(), g.rect.top(), g.rect.width(), g.rect.height(), kTrack);
  const bool nothing = !HasSomethingToScroll(values);
  const auto along = [&](int start, int length) {
    return g.vertical ? QRect(g.rect.left(), g.rect.top() + start, g.rect.width(), length)
                      : QRect(g.rect.left() + start, g.rect.top(), length, g.rect.height());
  };
  PaintArrow(dc, along(0, g.arrow), g.vertical, true, nothing || (values.disabledArrows & ESB_DISABLE_UP),
             tracked && t.part == Part::ArrowBack);
  PaintArrow(dc, along(g.length - g.arrow, g.arrow), g.vertical, false,
             nothing || (values.disabledArrows & ESB_DISABLE_DOWN), tracked && t.part == Part::ArrowForward);
  if (g.thumbLength) {
    QRect thumb = along(g.thumbStart, g.thumbLength);
    thumb = g.vertical ? thumb.adjusted(2, 0, -2, 0) : thumb.adjusted(0, 2, 0, -2);
    dc.FillSolidRect(thumb.left(), thumb.top(), thumb.width(), thumb.height(),
                     tracked && t.part == Part::Thumb ? kThumbPressed : kThumb);
  }
}

void SetStyleBit(HWND hwnd, DWORD bits, bool on) {
  WndState* state = StateOf(hwnd);
  if (!state) return;
  const DWORD style = on ? (state->style | bits) : (state->style & ~bits);
  if (style == state->style) return;
  ::SetWindowLongPtr(hwnd, GWL_STYLE, static_cast<LONG_PTR>(style));
  ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool ValidBar(int bar) { return bar == SB_HORZ || bar == SB_VERT; }

}  // namespace

QMargins ScrollBarInsets(DWORD style) {
  return QMargins(0, 0, (style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0,
                  (style & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0);
}

LRESULT ScrollBarHitTest(const WndState* state, QPoint p) {
  if (BarRect(state, SB_VERT).contains(p)) return HTVSCROLL;
  if (BarRect(state, SB_HORZ).contains(p)) return HTHSCROLL;
  return HTNOWHERE;
}

void PaintScrollBars(WndState* state) {
  if (!(state->style & (WS_HSCROLL | WS_VSCROLL))) return;
  CWindowDC dc(state->wnd);
  PaintBar(dc, state, SB_HORZ);
  PaintBar(dc, state, SB_VERT);
  if ((state->style & WS_HSCROLL) && (state->style & WS_VSCROLL)) {
    const QRect v = BarRect(state, SB_VERT), h = BarRect(state, SB_HORZ);
    dc.FillSolidRect(v.left(), h.top(), v.width(), h.height(), GetSysColor(COLOR_BTNFACE));
  }
}

void StartScrollTracking(HWND hwnd, LRESULT hit, QPoint screen) {
  WndState* state = StateOf(hwnd);
  if (!state || Track().hwnd) return;
  const int bar = hit == HTVSCROLL ? SB_VERT : SB_HORZ;
  const BarValues none;
  const BarValues* stored = ValuesOf(hwnd, bar);
  const BarValues& values = stored ? *stored : none;
  const Geometry g = GeometryOf(state, bar, values, values.pos);
  const QPoint p = screen - WindowOriginOnScreen(state);
  const Part part = PartAt(g, g.Along(p));
  if (part == Part::None || !HasSomethingToScroll(values)) return;
  if (part == Part::ArrowBack && (values.disabledArrows & ESB_DISABLE_UP)) return;
  if (part == Part::ArrowForward && (values.disabledArrows & ESB_DISABLE_DOWN)) return;
  Tracking& t = Track();
  t.hwnd = hwnd;
  t.bar = bar;
  t.part = part;
  t.mouse = screen;
  t.trackPos = values.pos;
  t.grab = g.Along(p) - g.thumbStart;
  RepaintBars(hwnd);
  if (part == Part::Thumb) return;
  if (!t.timer) {
    t.timer = new QTimer();  // the program's; never deleted
    QObject::connect(t.timer, &QTimer::timeout, &Repeat);
  }
  t.timer->start(kFirstRepeatMs);
  Step();
}

bool ScrollTrackingActive() { return Track().hwnd != nullptr; }

void ScrollTrackMouse(QPoint screen, bool released) {
  Tracking& t = Track();
  t.mouse = screen;
  if (!StateOf(t.hwnd)) {
    StopTracking(false);
    return;
  }
  if (t.part == Part::Thumb) {
    const WndState* state = StateOf(t.hwnd);
    const BarValues* values = ValuesOf(t.hwnd, t.bar);
    if (values) {
      const Geometry g = GeometryOf(state, t.bar, *values, values->pos);
      const int span = g.TrackLength() - g.thumbLength;
      const int start = g.Along(screen - WindowOriginOnScreen(state)) - t.grab - g.TrackStart();
      const long long range = static_cast<long long>(MaxPos(*values)) - values->min;
      const int pos = span > 0 ? ClampPos(*values, values->min + static_cast<int>((range * start + span / 2) / span))
                               : values->pos;
      if (pos != t.trackPos) {
        t.trackPos = pos;
        RepaintBars(t.hwnd);
        Send(t.hwnd, t.bar, SB_THUMBTRACK, pos);
      }
    }
  }
  if (released) StopTracking(true);
}

void ForgetScrollBars(HWND hwnd) {
  if (Track().hwnd == hwnd) StopTracking(false);
  Table().erase(hwnd);
}

}  // namespace platform::ui::detail

using namespace platform::ui::detail;

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
  if (!StateOf(hwnd) || !ValidBar(bar) || !info) return 0;
  BarValues& values = EnsureValues(hwnd, bar);
  if (info->fMask & SIF_RANGE) {
    values.min = info->nMin;
    values.max = std::max(info->nMin, info->nMax);
  }
  if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
    const long long range = static_cast<long long>(values.max) - values.min + 1;
    if (info->fMask & SIF_PAGE) values.page = info->nPage;
    values.page = static_cast<UINT>(std::min<long long>(values.page, range));
  }
  if (info->fMask & SIF_POS) values.pos = info->nPos;
  values.pos = ClampPos(values, values.pos);
  const int pos = values.pos;
  if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
    // A bar with nothing to scroll hides, unless it is to show disabled.
    SetStyleBit(hwnd, StyleBit(bar), HasSomethingToScroll(values) || (info->fMask & SIF_DISABLENOSCROLL));
  }
  if (redraw) RepaintBars(hwnd);
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
  const WndState* state = StateOf(hwnd);
  if (!state || !ValidBar(bar) || !info) return FALSE;
  auto it = Table().find(hwnd);
  const bool set = it != Table().end() && it->second.set[bar];
  if (!set && !(state->style & StyleBit(bar))) return FALSE;
  const BarValues none;
  const BarValues& values = set ? it->second.bars[bar] : none;
  if (info->fMask & SIF_RANGE) {
    info->nMin = values.min;
    info->nMax = values.max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = values.page;
  if (info->fMask & SIF_POS) info->nPos = values.pos;
  if (info->fMask & SIF_TRACKPOS) {
    const Tracking& t = Track();
    info->nTrackPos = t.hwnd == hwnd && t.bar == bar && t.part == Part::Thumb ? t.trackPos : values.pos;
  }
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  if (!StateOf(hwnd) || !ValidBar(bar)) return 0;
  BarValues& values = EnsureValues(hwnd, bar);
  const int previous = values.pos;
  values.pos = ClampPos(values, pos);
  if (redraw) RepaintBars(hwnd);
  return previous;
}

int GetScrollPos(HWND hwnd, int bar) {
  const BarValues* values = ValidBar(bar) ? ValuesOf(hwnd, bar) : nullptr;
  return values ? values->pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  SCROLLINFO info;
  info.fMask = SIF_RANGE;
  info.nMin = minPos;
  info.nMax = maxPos;
  if (!StateOf(hwnd) || !ValidBar(bar)) return FALSE;
  SetScrollInfo(hwnd, bar, &info, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
  SCROLLINFO info;
  info.fMask = SIF_RANGE;
  if (!GetScrollInfo(hwnd, bar, &info)) return FALSE;
  if (minPos) *minPos = info.nMin;
  if (maxPos) *maxPos = info.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (!StateOf(hwnd)) return FALSE;
  DWORD bits = 0;
  if (bar == SB_HORZ || bar == SB_BOTH) bits |= WS_HSCROLL;
  if (bar == SB_VERT || bar == SB_BOTH) bits |= WS_VSCROLL;
  if (!bits) return FALSE;
  SetStyleBit(hwnd, bits, show != FALSE);
  return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  if (!StateOf(hwnd)) return FALSE;
  bool changed = false;
  for (int b : {SB_HORZ, SB_VERT}) {
    if (static_cast<int>(bar) != b && static_cast<int>(bar) != SB_BOTH) continue;
    BarValues& values = EnsureValues(hwnd, b);
    changed |= values.disabledArrows != (arrows & ESB_DISABLE_BOTH);
    values.disabledArrows = arrows & ESB_DISABLE_BOTH;
  }
  if (changed) RepaintBars(hwnd);
  return changed ? TRUE : FALSE;
}
