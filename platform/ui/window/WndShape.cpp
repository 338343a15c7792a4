// Window regions, layered windows and what the mouse sees at a point.
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Rgn.h"
#include "platform/ui/impl/DcObject.h"
#include "platform/ui/impl/NativeShape.h"
#include "platform/ui/impl/WindowRegistry.h"
#include "platform/ui/impl/WndInternals.h"
#include "platform/ui/impl/WndWidget.h"

namespace platform::ui::detail {
namespace {

bool UsesPixelMask(const WndState* state) {
  return state->IsLayered() &&
         (state->perPixelAlpha || (state->hasLayeredAttributes && (state->layeredFlags & LWA_COLORKEY)));
}

// Whether the window takes the mouse at a point (window coordinates): inside its region and
// on a pixel that a layered window shows.
bool TakesPoint(const WndState* state, QPoint p) {
  if (!state->WindowRectLocal().contains(p)) return false;
  if (state->windowRegion && !state->windowRegion->contains(p)) return false;
  if (state->IsLayered() && (state->exStyle & WS_EX_TRANSPARENT)) return false;
  if (UsesPixelMask(state) && !state->visibleMask.Contains(p)) return false;
  return true;
}

HWND DeepestChildAt(HWND hwnd, QPoint screen) {
  for (HWND child : ChildrenOf(hwnd)) {
    const WndState* c = StateOf(child);
    if (!c || !(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
    if (TakesPoint(c, screen - WindowOriginOnScreen(c))) return DeepestChildAt(child, screen);
  }
  return hwnd;
}

}  // namespace

std::optional<QRegion> ShapeOf(const WndState* state) {
  std::optional<QRegion> shape = state->windowRegion;
  if (UsesPixelMask(state)) {
    const QRegion shown = state->visibleMask.Whole();
    shape = shape ? (*shape & shown) : shown;
  }
  return shape;
}

void ApplyShape(WndState* state) {
  if (!state->widget) return;
  if (!state->IsChild()) {
    // The X server shapes top-level windows; the test platform cannot, and the layer's own
    // hit testing follows the shape there.
    SetNativeShape(state);
    return;
  }
  const std::optional<QRegion> shape = ShapeOf(state);
  if (!shape) {
    state->widget->clearMask();
  } else if (shape->isEmpty()) {
    // An empty mask would mean "no mask"; a pixel outside the window hides all of it.
    state->widget->setMask(QRegion(-1, -1, 1, 1));
  } else {
    state->widget->setMask(*shape);
  }
}

namespace {

// The colour key of a window's layered top-level, if it has one: children are keyed with it.
std::optional<QRgb> KeyOf(const WndState* state) {
  while (state && state->IsChild()) state = StateOf(state->parent);
  if (!state || !state->IsLayered() || !state->hasLayeredAttributes || !(state->layeredFlags & LWA_COLORKEY)) {
    return std::nullopt;
  }
  return OpaqueRgb(state->colorKey) & 0x00FFFFFFu;
}

// The pixels of one surface inside area (window coordinates) that the key and the alpha leave
// shown. Rows whose spans match the row above lengthen its rectangles, as region operations
// would: a region of one rectangle per row and span costs every later operation on it, here
// and on the X server, several times over.
QRegion ShownSpans(const WndState* state, const QRect& area, std::optional<QRgb> key, bool alpha) {
  std::vector<QRect> spans;
  std::vector<QRect> row;
  std::size_t above = 0;  // where the band the row may join starts in spans
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* pixels = reinterpret_cast<const QRgb*>(state->surface.constScanLine(y));
    row.clear();
    int start = -1;
    for (int x = area.left(); x <= area.right() + 1; ++x) {
      bool shown = false;
      if (x <= area.right()) {
        const QRgb p = pixels[x];
        shown = (!key || (p & 0x00FFFFFFu) != *key) && (!alpha || qAlpha(p) != 0);
      }
      if (shown && start < 0) start = x;
      if (!shown && start >= 0) {
        row.emplace_back(start, y, x - start, 1);
        start = -1;
      }
    }
    const bool joins = !row.empty() && spans.size() - above == row.size() && spans[above].bottom() == y - 1 &&
                       std::equal(row.begin(), row.end(), spans.begin() + static_cast<std::ptrdiff_t>(above),
                                  [](const QRect& a, const QRect& b) { return a.left() == b.left() && a.right() == b.right(); });
    if (joins) {
      for (std::size_t i = above; i < spans.size(); ++i) spans[i].setBottom(y);
    } else if (!row.empty()) {
      above = spans.size();
      spans.insert(spans.end(), row.begin(), row.end());
    }
  }
  QRegion shown;
  if (!spans.empty()) shown.setRects(spans.data(), static_cast<int>(spans.size()));
  return shown;
}

// What a window and its visible children show inside area (window coordinates): a child
// over key pixels shows what it draws itself, as the key test of a layered window looks at
// the finished picture with its children on it.
QRegion ComposedShown(const WndState* state, const QRect& area, std::optional<QRgb> key, bool alpha) {
  QRegion shown = ShownSpans(state, area.intersected(state->surface.rect()), key, alpha);
  const std::vector<HWND> children = ChildrenOf(state->hwnd);
  // Bottom first, so that a child above another wins where they overlap.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    const WndState* child = StateOf(*it);
    if (!child || !(child->style & WS_VISIBLE) || child->surface.isNull()) continue;
    const QPoint origin = child->rect.topLeft() + state->client.topLeft();
    const QRect part = QRect(origin, child->rect.size()).intersected(state->client).intersected(area);
    if (part.isEmpty()) continue;
    shown -= QRegion(part);
    shown |= ComposedShown(child, part.translated(-origin), key, false).translated(origin) & QRegion(part);
  }
  return shown;
}

}  // namespace

std::optional<QRgb> PresentedKey(const WndState* state) { return KeyOf(state); }

void ChildPlaceChanged(WndState* child, const QRect& oldRect) {
  if (!child->IsChild() || !KeyOf(child)) return;
  WndState* top = StateOf(TopLevelOf(child->hwnd));
  if (!top) return;
  // Where the parent's client area lies in the top-level window.
  const QPoint parentClient = WindowOriginOnScreen(child) - child->rect.topLeft() - WindowOriginOnScreen(top);
  UpdateVisibleMask(top, oldRect.translated(parentClient) | child->rect.translated(parentClient));
}

void UpdateVisibleMask(WndState* state, const QRect& windowRect) {
  if (state->IsChild()) {
    // A child changes what its keyed top-level shows.
    if (!KeyOf(state)) return;
    WndState* top = StateOf(TopLevelOf(state->hwnd));
    if (!top || !UsesPixelMask(top)) return;
    UpdateVisibleMask(top, windowRect.translated(WindowOriginOnScreen(state) - WindowOriginOnScreen(top)));
    return;
  }
  if (!UsesPixelMask(state) || state->surface.isNull()) return;
  const QRect area = windowRect.intersected(state->surface.rect());
  if (area.isEmpty()) return;
  const QRegion old = state->visibleMask.Within(area);
  const QRegion shown = ComposedShown(state, area, KeyOf(state), state->perPixelAlpha);
  // The two are built differently (rows of spans here, bands there), so == would tell apart
  // equal regions: only their differences say whether anything changed.
  const QRegion added = shown - old;
  const QRegion removed = old - shown;
  if (added.isEmpty() && removed.isEmpty()) return;
  state->visibleMask.Replace(area, shown);
  // Only what changed goes to the window system: a stroke segment must not cost the
  // whole region of a busy canvas.
  if (state->widget) ChangeNativeShape(state, added, removed);
}

}  // namespace platform::ui::detail

using namespace platform::ui::detail;

int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
  WndState* state = StateOf(hwnd);
  if (!state) return 0;
  if (region) {
    auto object = LookupRegion(region);
    if (!object) return 0;
    state->windowRegion = object->region;
    // The window owns the region now: the caller's handle is gone.
    DeleteObject(region);
  } else {
    state->windowRegion.reset();
  }
  ApplyShape(state);
  if (redraw) {
    InvalidateClientRegion(state, QRegion(QRect(QPoint(0, 0), state->client.size())), true);
    InvalidateFrame(state);
  }
  return 1;
}

int GetWindowRgn(HWND hwnd, HRGN region) {
  WndState* state = StateOf(hwnd);
  auto object = LookupRegion(region);
  if (!state || !object || !state->windowRegion) return RGN_ERROR;
  object->region = *state->windowRegion;
  if (object->region.isEmpty()) return NULLREGION;
  return object->region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
  WndState* state = StateOf(hwnd);
  if (!state || !state->IsLayered()) return FALSE;
  state->hasLayeredAttributes = true;
  state->perPixelAlpha = false;
  state->colorKey = key & 0x00FFFFFF;
  state->alpha = alpha;
  state->layeredFlags = flags;
  if (state->widget && !state->IsChild()) state->widget->setWindowOpacity((flags & LWA_ALPHA) ? alpha / 255.0 : 1.0);
  state->visibleMask.Clear();
  if (flags & LWA_COLORKEY) UpdateVisibleMask(state, state->WindowRectLocal());
  ApplyShape(state);
  if (state->widget) state->widget->update();
  return TRUE;
}

BOOL UpdateLayeredWindow(HWND hwnd, HDC, POINT* position, SIZE* size, HDC src, POINT* srcPosition, COLORREF key,
                         BLENDFUNCTION* blend, DWORD flags) {
  WndState* state = StateOf(hwnd);
  if (!state || !state->IsLayered()) return FALSE;
  if (position || size) {
    const int x = position ? position->x : state->rect.x();
    const int y = position ? position->y : state->rect.y();
    const int cx = size ? size->cx : state->rect.width();
    const int cy = size ? size->cy : state->rect.height();
    UINT swp = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
    if (!position) swp |= SWP_NOMOVE;
    if (!size) swp |= SWP_NOSIZE;
    if (!SetWindowPosImpl(state, nullptr, x, y, cx, cy, swp) || !(state = StateOf(hwnd))) return FALSE;
  }
  if (src) {
    auto dc = LookupDc(src);
    QImage* image = dc ? dc->Target() : nullptr;
    if (!image) return FALSE;
    const QPoint from = (srcPosition ? QPoint(srcPosition->x, srcPosition->y) : QPoint()) + dc->Offset();
    state->surface.fill(0u);
    const QRect area = QRect(from, state->surface.size()).intersected(image->rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
      auto* out = reinterpret_cast<QRgb*>(state->surface.scanLine(y - from.y()));
      const auto* in = reinterpret_cast<const QRgb*>(image->constScanLine(y));
      std::memcpy(out + (area.left() - from.x()), in + area.left(), static_cast<std::size_t>(area.width()) * 4);
      if (flags & ULW_OPAQUE) {
        for (int x = 0; x < state->surface.width(); ++x) out[x] |= 0xFF000000u;
      }
    }
    state->perPixelAlpha = (flags & ULW_ALPHA) && blend && (blend->AlphaFormat & AC_SRC_ALPHA);
  }
  state->hasLayeredAttributes = (flags & ULW_COLORKEY) != 0;
  if (flags & ULW_COLORKEY) {
    state->colorKey = key & 0x00FFFFFF;
    state->layeredFlags = LWA_COLORKEY;
  }
  if (blend) {
    state->alpha = blend->SourceConstantAlpha;
    if (state->widget && !state->IsChild()) state->widget->setWindowOpacity(blend->SourceConstantAlpha / 255.0);
  }
  // A layered window drawn this way is not asked to paint; the picture given is what shows.
  state->updateRegion = QRegion();
  state->frameDirty = false;
  state->visibleMask.Clear();
  UpdateVisibleMask(state, state->WindowRectLocal());
  ApplyShape(state);
  if (state->widget) state->widget->update();
  return TRUE;
}

HWND WindowFromPoint(POINT screenPoint) {
  const QPoint screen(screenPoint.x, screenPoint.y);
  const auto& tops = WindowRegistry::Instance().TopLevels();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    const WndState* state = StateOf(*it);
    if (!state || !(state->style & WS_VISIBLE) || (state->style & WS_MINIMIZE)) continue;
    if (TakesPoint(state, screen - WindowOriginOnScreen(state))) return DeepestChildAt(*it, screen);
  }
  return nullptr;
}

int CWnd::SetWindowRgn(HRGN region, BOOL redraw) { return ::SetWindowRgn(m_hWnd, region, redraw); }

int CWnd::GetWindowRgn(HRGN region) const { return ::GetWindowRgn(m_hWnd, region); }

BOOL CWnd::SetLayeredWindowAttributes(COLORREF key, BYTE alpha, DWORD flags) {
  return ::SetLayeredWindowAttributes(m_hWnd, key, alpha, flags);
}

BOOL CWnd::GetLayeredWindowAttributes(COLORREF* key, BYTE* alpha, DWORD* flags) const {
  const WndState* state = StateOf(this);
  if (!state || !state->hasLayeredAttributes) return FALSE;
  if (key) *key = state->colorKey;
  if (alpha) *alpha = state->alpha;
  if (flags) *flags = state->layeredFlags;
  return TRUE;
}

BOOL CWnd::UpdateLayeredWindow(CDC* dst, POINT* position, SIZE* size, CDC* src, POINT* srcPosition, COLORREF key,
                               BLENDFUNCTION* blend, DWORD flags) {
  return ::UpdateLayeredWindow(m_hWnd, dst ? dst->m_hDC : nullptr, position, size, src ? src->m_hDC : nullptr,
                               srcPosition, key, blend, flags);
}
