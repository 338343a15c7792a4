// Window painting: the surface, the update region, WM_NCPAINT/WM_PAINT and window DCs.
#include <xcb/xcb.h>

#include <QBackingStore>
#include <QCoreApplication>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/ui/window/UiRuntime.h"
#include "platform/ui/gdi/DrawnTextWatch.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Rgn.h"
#include "platform/ui/impl/CaretState.h"
#include "platform/ui/impl/Compositor.h"
#include "platform/ui/impl/DcObject.h"
#include "platform/ui/impl/DeviceScale.h"
#include "platform/ui/impl/Dispatch.h"
#include "platform/ui/impl/FinePixels.h"
#include "platform/ui/impl/LargePixels.h"
#include "platform/ui/impl/NativeShape.h"
#include "platform/ui/impl/VideoWindows.h"
#include "platform/ui/impl/WndInternals.h"
#include "platform/ui/impl/WndWidget.h"

namespace platform::ui::detail {

namespace {

// Surfaces nobody has drawn into yet share one blank picture of their size and colour, until
// the first drawing gives the window its own copy: a start makes and resizes a dozen pages
// of a screen's size that stay hidden, and they then take no memory of their own.
struct Blank {
  QSize size;
  QRgb colour = 0;
  QImage image;
};
std::mutex g_blanksLock;
std::vector<Blank> g_blanks;

QImage BlankSurface(QSize size, QRgb colour) {
  std::lock_guard lock(g_blanksLock);
  // A blank that only this list still holds has no window left to share it.
  std::erase_if(g_blanks, [](const Blank& blank) { return blank.image.isDetached(); });
  for (const Blank& blank : g_blanks) {
    if (blank.size == size && blank.colour == colour) return blank.image;
  }
  QImage image = SurfaceImage(size.width(), size.height(), QImage::Format_ARGB32_Premultiplied);
  // The memory comes zeroed: a transparent blank needs no fill.
  if (colour != 0) image.fill(colour);
  if (!image.isNull()) g_blanks.push_back({size, colour, image});
  return image;
}

// How a row of a picture stands to the key colour.
enum class KeyRow {
  kNone,  // no key pixel
  kSome,  // key pixels among others
  kOnly,  // nothing but key pixels, over logical pixels that are all key too
};

// Row y of `picture` within `area`'s columns; `surface` holds the logical pixels under it, at
// k picture pixels a logical pixel. A key pixel inside a logical pixel that shows takes that
// pixel's colour (MendKeyPixels), so a row is kOnly only where its logical pixels are key
// too. Without `tellOnly` such a row counts as kSome.
KeyRow KindOfRow(const QImage& picture, const QRect& area, int y, QRgb key, const QImage& surface, int k,
                 bool tellOnly) {
  const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
  bool keyed = false, other = false;
  for (int x = area.left(); x <= area.right(); ++x) {
    ((row[x] & 0x00FFFFFFu) == key ? keyed : other) = true;
    if (keyed && (other || !tellOnly)) return KeyRow::kSome;
  }
  if (!keyed) return KeyRow::kNone;
  if (k > 1) {
    const auto* under = reinterpret_cast<const QRgb*>(surface.constScanLine(y / k));
    for (int x = area.left() / k; x <= area.right() / k; ++x) {
      if ((under[x] & 0x00FFFFFFu) != key) return KeyRow::kSome;
    }
  }
  return KeyRow::kOnly;
}

// Calls band(rows, kind) for each run of `area`'s rows of one kind, from the top.
template <typename Band>
void ForEachKeyBand(const QImage& picture, const QRect& area, QRgb key, const QImage& surface, int k, bool tellOnly,
                    Band&& band) {
  const auto kindOf = [&](int y) { return KindOfRow(picture, area, y, key, surface, k, tellOnly); };
  KeyRow kind = kindOf(area.top());
  for (int top = area.top(); top <= area.bottom();) {
    int end = top + 1;
    KeyRow next = kind;
    while (end <= area.bottom() && (next = kindOf(end)) == kind) ++end;
    band(QRect(area.left(), top, area.width(), end - top), kind);
    top = end;
    kind = next;
  }
}

// Whether the toolkit cleared what this paint covers to transparent before it began: it does
// so on a backing store with an alpha channel, a translucent window's.
bool ClearedBeforePaint(QPainter& painter, QWidget* widget) {
  const QPaintEngine* engine = painter.paintEngine();
  QBackingStore* store = widget->backingStore();
  // A store of no size has no device to ask for (a picture taken of a window never painted).
  if (!engine || !store || store->size().isEmpty() || !engine->paintDevice()) return false;
  if (engine->paintDevice() != store->paintDevice()) return false;
  const QPaintDevice* device = engine->paintDevice();
  return device->devType() == QInternal::Image && static_cast<const QImage*>(device)->hasAlphaChannel();
}

// Smaller stores fault in at their first paint in less than a frame's time.
constexpr std::int64_t kStoreAheadBytes = std::int64_t{4} << 20;

// Whether a pixel of a finer picture is key is the logical pixel's to say, as the window's
// shape and its clicks have it: a smooth edge drawn finer over the key colour can leave key
// pixels in a logical pixel that shows, and those take the logical pixel's colour. Key pixels
// of a key logical pixel show nothing when `transparent` (a compositor blends them away).
// `at`: the picture's corner in the finer pixels of the whole surface.
void MendKeyPixels(QImage& picture, QPoint at, const QImage& surface, int k, QRgb key, bool transparent) {
  for (int y = 0; y < picture.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    const auto* under = reinterpret_cast<const QRgb*>(surface.constScanLine((at.y() + y) / k));
    for (int x = 0; x < picture.width(); ++x) {
      if ((row[x] & 0x00FFFFFFu) != key) continue;
      const QRgb logical = under[(at.x() + x) / k];
      if ((logical & 0x00FFFFFFu) != key) row[x] = logical;
      else if (transparent) row[x] = 0;
    }
  }
}

// Whether the surface is still the shared blank of that colour.
bool IsBlank(const QImage& surface, QRgb colour) {
  std::lock_guard lock(g_blanksLock);
  return std::any_of(g_blanks.begin(), g_blanks.end(), [&](const Blank& blank) {
    return blank.colour == colour && blank.image.constBits() == surface.constBits();
  });
}

// Takes the surface's blank off the list when the window is its last user: the window then
// holds the only reference and draws into that memory in place, without a copy.
bool TakeOverBlank(const QImage& surface) {
  std::lock_guard lock(g_blanksLock);
  const auto blank = std::find_if(g_blanks.begin(), g_blanks.end(),
                                  [&](const Blank& b) { return b.image.constBits() == surface.constBits(); });
  if (blank == g_blanks.end()) return false;
  blank->image = QImage();
  if (surface.isDetached()) {
    g_blanks.erase(blank);
    return true;
  }
  blank->image = surface;  // other windows still show it
  return false;
}

}  // namespace

void ResizeSurface(WndState* state, QSize size) {
  if (state->surface.size() == size) return;
  const QRgb colour = state->perPixelAlpha ? 0u : 0xFFFFFFFFu;
  QImage next;
  if (!size.isEmpty() && (state->surface.isNull() || IsBlank(state->surface, colour))) {
    next = BlankSurface(size, colour);
  } else if (!size.isEmpty()) {
    // Its memory comes zeroed: a per-pixel-alpha window starts transparent without a fill.
    next = SurfaceImage(size.width(), size.height(), QImage::Format_ARGB32_Premultiplied);
    if (colour != 0) next.fill(colour);
    {
      const int rows = std::min(size.height(), state->surface.height());
      const int bytes = std::min(size.width(), state->surface.width()) * 4;
      for (int y = 0; y < rows; ++y) std::memcpy(next.scanLine(y), state->surface.constScanLine(y), bytes);
    }
  }
  state->surface = std::move(next);
  state->visibleMask.Crop(QRect(QPoint(0, 0), size));
}

void OwnSurface(WndState* state) {
  if (state->surface.isNull() || state->surface.isDetached() || TakeOverBlank(state->surface)) return;
  const QImage& shared = state->surface;
  QImage own = SurfaceImage(shared.width(), shared.height(), shared.format());
  if (own.isNull()) return;  // the toolkit's copy will do
  const auto bytes = static_cast<std::size_t>(std::min(own.bytesPerLine(), shared.bytesPerLine()));
  for (int y = 0; y < own.height(); ++y) std::memcpy(own.scanLine(y), shared.constScanLine(y), bytes);
  state->surface = std::move(own);
}

void InvalidateClientRegion(WndState* state, const QRegion& clientRegion, bool erase) {
  const QRegion region = clientRegion & QRegion(QRect(QPoint(0, 0), state->client.size()));
  if (region.isEmpty()) return;
  state->updateRegion |= region;
  state->eraseNeeded = state->eraseNeeded || erase;
  if (state->widget) state->widget->update(region.translated(state->client.topLeft()));
}

void InvalidateFrame(WndState* state) {
  state->frameDirty = true;
  if (!state->widget) return;
  const QRegion frame = QRegion(state->WindowRectLocal()) - QRegion(state->client);
  if (!frame.isEmpty()) state->widget->update(frame);
}

void RunPaintMessages(HWND hwnd) {
  WndState* state = StateOf(hwnd);
  if (!state) return;
  if (state->frameDirty) {
    state->frameDirty = false;
    platform::ui::detail::PaintStarted(hwnd, true);
    SendToWindow(state->wnd, WM_NCPAINT, 1, 0);
    platform::ui::detail::PaintEnded(hwnd);
    if (!(state = StateOf(hwnd))) return;
  }
  if (!state->updateRegion.isEmpty()) {
    SendToWindow(state->wnd, WM_PAINT, 0, 0);
    if (!(state = StateOf(hwnd))) return;
    // A handler that did not validate would be asked again and again; once is enough.
    state->updateRegion = QRegion();
    state->eraseNeeded = false;
    // A picture the media engine shows lies over whatever the window painted.
    VideoWindowPainted(hwnd);
  }
}

void SurfaceChanged(WndState* state, const QRect& windowRect) {
  // Drawing over the video picture: from now on the surface shows what the window holds.
  if (!state->videoPicture.isNull()) state->videoPicture = QImage();
  UpdateVisibleMask(state, windowRect);
  if (state->widget && !state->inWidgetPaint && !PresentShaped(state, windowRect)) state->widget->update(windowRect);
}

void FaultInStoreAhead(WndState* state) {
  // The first paint of a window writes the toolkit's store, fresh shared memory, for the first
  // time: at 4K each of its 8 000 pages faulted on the painting thread, a tenth of a start.
  if (!state->widget || state->IsChild() || state->inWidgetPaint || HeadlessPlatform() || !MakingPixelsAhead()) return;
  QWidget* widget = state->widget;
  if (!widget->isVisible()) return;
  const QSize device = widget->size() * RatioOf(widget);
  if (static_cast<std::int64_t>(device.width()) * device.height() * 4 < kStoreAheadBytes) return;
  QBackingStore* store = widget->backingStore();
  if (!store || !store->handle()) return;
  // Not while the toolkit paints into it (a window sized from a paint). A store of no size has
  // no device yet, and asking for it then would not do at a scale.
  if (!store->size().isEmpty()) {
    if (const QPaintDevice* painted = store->paintDevice(); painted && painted->paintingActive()) return;
  }
  if (store->size() != widget->size()) {
    store->resize(widget->size());
    // The toolkit repaints all of a window whose store it finds at another size; finding it
    // made already, it would repaint only what is dirty, on a store of nothing.
    widget->update();
  }
  // An empty paint makes the device the toolkit paints on, the store's own memory at any scale.
  store->beginPaint(QRegion());
  const QPaintDevice* paintDevice = store->paintDevice();
  if (paintDevice && paintDevice->devType() == QInternal::Image) {
    const auto* image = static_cast<const QImage*>(paintDevice);
    FaultInAhead(image->constBits(), static_cast<std::size_t>(image->sizeInBytes()));
  }
  store->endPaint();
}

void WidgetPaint(HWND hwnd, QWidget* widget, QPaintEvent* event) {
  WndState* state = StateOf(hwnd);
  if (!state) return;
  if (state->frameDirty || !state->updateRegion.isEmpty()) {
    state->inWidgetPaint = true;
    RunPaintMessages(hwnd);
    if (!(state = StateOf(hwnd))) return;
    state->inWidgetPaint = false;
  }
  // The pixels about to show need their shape on the server along with them.
  if (!state->IsChild()) FlushNativeShape(state);
  if (state->surface.isNull()) return;
  QPainter painter(widget);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  // Without a compositor the key pixels lie outside the window's shape, where whatever is
  // painted stays unseen: the surface goes out as it is.
  const std::optional<QRgb> windowKey = PresentedKey(state);
  const std::optional<QRgb> key = KeyPixelsOutsideShape(state) ? std::nullopt : windowKey;
  // Rows of key pixels alone show nothing, outside the shape or blended away over a store the
  // toolkit has just cleared, and are not drawn: at 4K a drawing pane's empty canvas is over
  // 20 MB that would be copied, mended and drawn again at each paint.
  const bool keyRowsShowNothing = windowKey && (!key || ClearedBeforePaint(painter, widget));
  // The surface has the window's logical size; it goes out at the window's device pixels,
  // from its finer copy where there is one: as it is at a whole ratio, shrunk at a fractional.
  const double ratio = RatioOf(widget);
  const int fineScale = FineScaleFor(ratio);
  const QImage* fine = AgreedFine(state->fine, state->surface, fineScale);
  for (const QRect& r : event->region()) {
    if (fine) {
      const QRect part = r & state->surface.rect();
      if (part.isEmpty()) continue;
      const QRect from(part.topLeft() * fineScale, part.size() * fineScale);
      if (ratio != fineScale) {
        const QImage* picture = fine;
        QPoint pictureAt;
        QImage mended;
        if (windowKey) {
          mended = fine->copy(from);
          MendKeyPixels(mended, from.topLeft(), state->surface, fineScale, *windowKey, key.has_value());
          picture = &mended;
          pictureAt = part.topLeft();
        }
        QRect device;
        if (const QImage* shown = ShrinkFiner(widget, *picture, fineScale, part, pictureAt, device)) {
          DrawDevicePicture(painter, widget, *shown, device.topLeft(), QRect(QPoint(), device.size()));
        }
        continue;
      }
      if (!windowKey) {
        DrawDevicePicture(painter, widget, *fine, TopLevelDeviceRect(widget, part).topLeft(), from);
        continue;
      }
      // Only the rows that hold key pixels are copied to be mended (a window's corners): at
      // 4K a whole window's copy is 33 MB at every paint. Rows that show nothing are left.
      const QPoint at = TopLevelDeviceRect(widget, part).topLeft();
      ForEachKeyBand(*fine, from, *windowKey, state->surface, fineScale, keyRowsShowNothing,
                     [&](const QRect& band, KeyRow kind) {
                       const QPoint bandAt = at + QPoint(0, band.top() - from.top());
                       if (kind == KeyRow::kNone) {
                         DrawDevicePicture(painter, widget, *fine, bandAt, band);
                       } else if (kind == KeyRow::kSome) {
                         QImage picture = fine->copy(band);
                         MendKeyPixels(picture, band.topLeft(), state->surface, fineScale, *windowKey, key.has_value());
                         DrawDevicePicture(painter, widget, picture, bandAt);
                       }
                     });
      continue;
    }
    if (!key) {
      DrawAtDevicePixels(painter, widget, state->surface, r);
      continue;
    }
    // Key pixels show nothing: a compositor blends them away.
    if (keyRowsShowNothing) {
      const QRect area = r & state->surface.rect();
      if (area.isEmpty()) continue;
      ForEachKeyBand(state->surface, area, *key, state->surface, 1, true, [&](const QRect& band, KeyRow kind) {
        if (kind == KeyRow::kNone) {
          DrawAtDevicePixels(painter, widget, state->surface, band);
        } else if (kind == KeyRow::kSome) {
          QImage part = state->surface.copy(band);
          MendKeyPixels(part, band.topLeft(), state->surface, 1, *key, true);
          DrawAtDevicePixels(painter, widget, part, band, band.topLeft());
        }
      });
      continue;
    }
    QImage part = state->surface.copy(r);
    const int width = part.width();
    for (int y = 0; y < part.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(part.scanLine(y));
      for (int x = 0; x < width; ++x) {
        if ((row[x] & 0x00FFFFFFu) == *key) row[x] = 0;
      }
    }
    DrawAtDevicePixels(painter, widget, part, r, r.topLeft());
  }
  if (!state->videoPicture.isNull()) {
    painter.save();
    painter.setClipRegion(event->region() & QRegion(state->client));
    DrawDevicePicture(painter, widget, state->videoPicture, state->videoAt);
    painter.restore();
  }
  PaintCaretOverlay(hwnd, painter);
}

}  // namespace platform::ui::detail

using namespace platform::ui::detail;

namespace {

QRegion ClientRegionOf(const WndState* state, LPCRECT rect) {
  if (!rect) return QRegion(QRect(QPoint(0, 0), state->client.size()));
  const CRect r(*rect);
  return QRegion(QRect(r.left, r.top, r.Width(), r.Height()));
}

}  // namespace

// ---- window DCs ----

namespace {

// The screen DC: for measuring and making compatible objects, and a source that reads the
// screen.
HDC ScreenDc() {
  const HDC hdc = CreateCompatibleDC(nullptr);
  if (auto dc = LookupDc(hdc)) dc->screen = true;
  return hdc;
}

}  // namespace

HDC GetDC(HWND hwnd) {
  if (!hwnd) return ScreenDc();
  return MakeWindowDc(hwnd, DcKind::Client);
}

HDC GetWindowDC(HWND hwnd) {
  if (!hwnd) return ScreenDc();
  return MakeWindowDc(hwnd, DcKind::Window);
}

int ReleaseDC(HWND hwnd, HDC hdc) {
  auto dc = LookupDc(hdc);
  if (!dc || dc->hwnd != hwnd) return 0;
  dc->Flush();
  if (WndState* state = StateOf(hwnd)) --state->openDcs;
  return GdiTable::Instance().Remove(hdc) ? 1 : 0;
}

BOOL GdiFlush() {
  if (!platform::ui::IsUiThread()) return FALSE;
  // Drawing through a window DC asks the toolkit for a paint of the top-level window; the
  // paint sends the window's pixels to the display server.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  // A reply to a request sent after them comes once the server has handled them.
  if (xcb_connection_t* connection = platform::ui::detail::XConnection())
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));  // allocated by xcb
  return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  WndState* state = StateOf(hwnd);
  if (!state || !paint) return nullptr;
  const QRegion region = state->updateRegion & QRegion(QRect(QPoint(0, 0), state->client.size()));
  const bool erase = state->eraseNeeded;
  state->updateRegion = QRegion();
  state->eraseNeeded = false;
  HDC hdc = MakeWindowDc(hwnd, DcKind::Paint, region);
  if (auto dc = LookupDc(hdc)) dc->widgetPaint = state->inWidgetPaint;
  *paint = PAINTSTRUCT{};
  paint->hdc = hdc;
  const QRect box = region.boundingRect();
  paint->rcPaint = region.isEmpty() ? RECT{} : RECT{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
  platform::ui::detail::PaintStarted(hwnd);
  if (erase) paint->fErase = SendToWindow(state->wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
  return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (!paint) return FALSE;
  platform::ui::detail::PaintEnded(hwnd);
  ReleaseDC(hwnd, paint->hdc);
  return TRUE;
}

CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }

CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }

int CWnd::ReleaseDC(CDC* dc) { return dc ? ::ReleaseDC(m_hWnd, dc->m_hDC) : 0; }

CDC* CWnd::BeginPaint(PAINTSTRUCT* paint) { return CDC::FromHandle(::BeginPaint(m_hWnd, paint)); }

void CWnd::EndPaint(const PAINTSTRUCT* paint) { ::EndPaint(m_hWnd, paint); }

// ---- invalidation ----

BOOL InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase) {
  WndState* state = StateOf(hwnd);
  if (!state) return FALSE;
  InvalidateClientRegion(state, ClientRegionOf(state, rect), erase != FALSE);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, LPCRECT rect) {
  WndState* state = StateOf(hwnd);
  if (!state) return FALSE;
  state->updateRegion -= ClientRegionOf(state, rect);
  if (state->updateRegion.isEmpty()) state->eraseNeeded = false;
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  WndState* state = StateOf(hwnd);
  if (!state) return FALSE;
  if (IsWindowVisible(hwnd)) RunPaintMessages(hwnd);
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, LPCRECT rect, HRGN region, UINT flags) {
  WndState* state = StateOf(hwnd);
  if (!state) return FALSE;
  QRegion area = ClientRegionOf(state, rect);
  if (region) {
    auto object = LookupRegion(region);
    if (!object) return FALSE;
    area = object->region;
  }
  if (flags & RDW_INVALIDATE) InvalidateClientRegion(state, area, (flags & RDW_ERASE) != 0);
  if (flags & RDW_VALIDATE) state->updateRegion -= area;
  if ((flags & RDW_FRAME) && (flags & RDW_INVALIDATE)) InvalidateFrame(state);
  if (flags & RDW_ALLCHILDREN) {
    for (HWND child : ChildrenOf(hwnd)) RedrawWindow(child, nullptr, nullptr, flags & ~RDW_UPDATENOW);
  }
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
    UpdateWindow(hwnd);
    if (flags & RDW_ALLCHILDREN) {
      for (HWND child : ChildrenOf(hwnd)) UpdateWindow(child);
    }
  }
  return TRUE;
}

void CWnd::Invalidate(BOOL erase) { ::InvalidateRect(m_hWnd, nullptr, erase); }
void CWnd::InvalidateRect(LPCRECT rect, BOOL erase) { ::InvalidateRect(m_hWnd, rect, erase); }

void CWnd::InvalidateRgn(CRgn* region, BOOL erase) {
  WndState* state = StateOf(this);
  if (!state) return;
  if (!region) {
    Invalidate(erase);
    return;
  }
  if (auto object = LookupRegion(region->m_hObject)) InvalidateClientRegion(state, object->region, erase != FALSE);
}

void CWnd::ValidateRect(LPCRECT rect) { ::ValidateRect(m_hWnd, rect); }

void CWnd::ValidateRgn(CRgn* region) {
  WndState* state = StateOf(this);
  if (!state) return;
  if (!region) {
    ValidateRect(nullptr);
    return;
  }
  if (auto object = LookupRegion(region->m_hObject)) state->updateRegion -= object->region;
}

void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }

BOOL CWnd::RedrawWindow(LPCRECT rect, CRgn* region, UINT flags) {
  return ::RedrawWindow(m_hWnd, rect, region ? static_cast<HRGN>(region->m_hObject) : nullptr, flags);
}

BOOL CWnd::GetUpdateRect(LPRECT rect, BOOL) {
  WndState* state = StateOf(this);
  if (!state) return FALSE;
  const QRect box = state->updateRegion.boundingRect();
  if (rect) {
    *rect = state->updateRegion.isEmpty()
                ? RECT{}
                : RECT{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
  }
  return state->updateRegion.isEmpty() ? FALSE : TRUE;
}

int CWnd::GetUpdateRgn(CRgn* region, BOOL) {
  WndState* state = StateOf(this);
  auto object = region ? LookupRegion(region->m_hObject) : nullptr;
  if (!state || !object) return RGN_ERROR;
  object->region = state->updateRegion;
  if (object->region.isEmpty()) return NULLREGION;
  return object->region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
