// CDC: making and ending DCs, selecting objects, attributes, clipping and pixels.
#include "platform/ui/gdi/DC.h"

#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/Font.h"
#include "platform/ui/gdi/Pen.h"
#include "platform/ui/gdi/Rgn.h"
#include "platform/ui/window/Wnd.h"
#include "platform/ui/impl/DcObject.h"
#include "platform/ui/impl/DeviceScale.h"
#include "platform/ui/impl/WndInternals.h"
#include "platform/ui/impl/WndWidget.h"

using namespace platform::ui::detail;

namespace platform::ui::detail {

DcObject::~DcObject() {
  if (wrapper && !ownedDcWrapper) wrapper->m_hDC = nullptr;
}

namespace {

QImage* LogicalTarget(const DcObject& dc) {
  if (dc.dcKind == DcKind::Memory) return dc.bitmap && !dc.bitmap->image.isNull() ? &dc.bitmap->image : nullptr;
  WndState* state = StateOf(dc.hwnd);
  return state && !state->surface.isNull() ? &state->surface : nullptr;
}

// The target as drawing wants it: a window's surface its own.
QImage* DrawingTarget(const DcObject& dc) {
  if (dc.dcKind != DcKind::Memory) {
    if (WndState* state = StateOf(dc.hwnd)) OwnSurface(state);
  }
  return LogicalTarget(dc);
}

FinePixels* FineHome(const DcObject& dc) {
  if (dc.dcKind == DcKind::Memory) return dc.bitmap && !dc.bitmap->monochrome && !dc.bitmap->dibSection ? &dc.bitmap->fine : nullptr;
  WndState* state = StateOf(dc.hwnd);
  return state ? &state->fine : nullptr;
}

}  // namespace

int DcObject::FineScale() const {
  if (dcKind == DcKind::Memory) return bitmap && !bitmap->monochrome && !bitmap->dibSection ? bitmap->fine.scale : 0;
  WndState* state = StateOf(hwnd);
  return state && state->widget ? FineScaleFor(RatioOf(state->widget)) : 0;
}

QImage* DcObject::Target() const {
  QImage* image = DrawingTarget(*this);
  if (image) {
    if (FinePixels* fine = FineHome(*this)) AgreedFine(*fine, *image, FineScale());
  }
  return image;
}

QImage* DcObject::TargetAsIs() const { return LogicalTarget(*this); }

QImage* DcObject::TargetToReplace(const QRect& targetRect) const {
  QImage* image = DrawingTarget(*this);
  FinePixels* fine = image ? FineHome(*this) : nullptr;
  if (!fine) return image;
  const bool all = targetRect.contains(image->rect()) && (QRegion(image->rect()) - Clip()).isEmpty();
  AgreedFine(*fine, *image, FineScale(), all ? FineRefill::Overwritten : FineRefill::Enlarged);
  return image;
}

FinePixels* DcObject::Fine() const {
  FinePixels* fine = FineHome(*this);
  const QImage* image = LogicalTarget(*this);
  if (!fine || !image || !fine->Holds(fine->scale) || fine->image.size() != image->size() * fine->scale) return nullptr;
  return fine;
}

void DcObject::Touch(const QRect& targetRect, FineCopy drawn) {
  dirty |= targetRect;
  if (FinePixels* fine = this->Fine()) {
    if (drawn == FineCopy::Drawn) Agree(*fine, *LogicalTarget(*this));
    else FollowLogical(*fine, *LogicalTarget(*this), QRegion(targetRect) & Clip());
  }
  if (dcKind != DcKind::Memory || !bitmap || !bitmap->monochrome) return;
  // Everything drawn here (icons, text, shapes) keeps only what stayed white as 1, as a
  // colour picture put onto a monochrome bitmap against a white background does.
  const QRect area = targetRect.intersected(bitmap->image.rect());
  for (int y = area.top(); y <= area.bottom(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(bitmap->image.scanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) {
      row[x] = (row[x] & 0x00FFFFFFu) == 0x00FFFFFFu ? 0xFFFFFFFFu : 0xFF000000u;
    }
  }
}

QRegion DcObject::Clip() const {
  QRegion clip = baseClip;
  if (attrs.userClip) clip &= attrs.userClip->translated(base);
  return clip;
}

void DcObject::Flush() {
  if (dirty.isEmpty()) return;
  const QRect changed = dirty;
  dirty = QRect();
  if (dcKind == DcKind::Memory) return;
  if (WndState* state = StateOf(hwnd)) {
    if (widgetPaint) UpdateVisibleMask(state, changed);
    else SurfaceChanged(state, changed);
  }
}

std::shared_ptr<DcObject> LookupDc(const void* handle) { return Lookup<DcObject, GdiKind::Dc>(handle); }

HBITMAP DefaultDcBitmap() {
  static HBITMAP bitmap = [] {
    HBITMAP made = ::CreateBitmap(1, 1, 1, 32, nullptr);
    if (auto object = LookupBitmap(made)) object->stock = true;
    return made;
  }();
  return bitmap;
}

std::shared_ptr<DcObject> MakeMemoryDc() {
  auto dc = std::make_shared<DcObject>();
  dc->dcKind = DcKind::Memory;
  dc->bitmap = LookupBitmap(DefaultDcBitmap());
  dc->baseClip = QRegion(0, 0, 1, 1);
  dc->attrs.pen = LookupPen(GetStockObject(BLACK_PEN));
  dc->attrs.brush = LookupBrush(GetStockObject(WHITE_BRUSH));
  dc->attrs.font = LookupFont(GetStockObject(SYSTEM_FONT));
  return dc;
}

HDC MakeWindowDc(HWND hwnd, DcKind kind, const QRegion& paintRegion) {
  WndState* state = StateOf(hwnd);
  if (!state) return nullptr;
  auto dc = MakeMemoryDc();
  dc->dcKind = kind;
  dc->hwnd = hwnd;
  dc->bitmap.reset();
  if (kind == DcKind::Window) {
    dc->base = QPoint(0, 0);
    dc->baseClip = QRegion(state->WindowRectLocal());
  } else {
    dc->base = state->client.topLeft();
    QRegion clip(state->client);
    if (kind == DcKind::Paint) clip &= paintRegion.translated(state->client.topLeft());
    dc->baseClip = clip;
  }
  ++state->openDcs;
  return static_cast<HDC>(GdiTable::Instance().Add(std::move(dc)));
}

}  // namespace platform::ui::detail

namespace {

std::shared_ptr<DcObject> Dc(HDC hdc) { return LookupDc(hdc); }

int RegionKind(const QRegion& region) {
  if (region.isEmpty()) return NULLREGION;
  return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

QRect Ltrb(int l, int t, int r, int b) {
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  return QRect(l, t, r - l, b - t);
}

// The clip region as the DC's device coordinates see it, for changing it.
QRegion CurrentDeviceClip(const DcObject& dc) {
  if (dc.attrs.userClip) return *dc.attrs.userClip;
  return dc.baseClip.translated(-dc.base);
}

}  // namespace

// ---- making and ending ----

CDC::~CDC() {
  if (!m_borrowed && m_hDC) ::DeleteDC(Detach());
}

CDC* CDC::FromHandle(HDC hdc) {
  auto dc = Dc(hdc);
  if (!dc) return nullptr;
  if (!dc->wrapper) {
    dc->ownedDcWrapper = std::make_unique<CDC>();
    dc->ownedDcWrapper->m_hDC = hdc;
    dc->ownedDcWrapper->m_borrowed = true;
    dc->wrapper = dc->ownedDcWrapper.get();
  }
  return dc->wrapper;
}

BOOL CDC::Attach(HDC hdc) {
  auto dc = Dc(hdc);
  if (m_hDC || !dc) return FALSE;
  m_hDC = hdc;
  if (!dc->ownedDcWrapper) dc->wrapper = this;
  return TRUE;
}

HDC CDC::Detach() {
  HDC hdc = m_hDC;
  if (auto dc = Dc(hdc); dc && dc->wrapper == this) dc->wrapper = nullptr;
  m_hDC = nullptr;
  return hdc;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  return ::DeleteDC(Detach());
}

CWnd* CDC::GetWindow() const {
  auto dc = Dc(m_hDC);
  return dc ? CWnd::FromHandle(dc->hwnd) : nullptr;
}

HDC CreateCompatibleDC(HDC) { return static_cast<HDC>(GdiTable::Instance().Add(MakeMemoryDc())); }

BOOL DeleteDC(HDC hdc) {
  auto dc = Dc(hdc);
  if (!dc) return FALSE;
  // A window DC given to DeleteDC is released, so that what was drawn still shows.
  if (dc->dcKind != DcKind::Memory) return ::ReleaseDC(dc->hwnd, hdc) ? TRUE : FALSE;
  return GdiTable::Instance().Remove(hdc) ? TRUE : FALSE;
}

// ---- objects ----

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ handle) {
  auto dc = Dc(hdc);
  auto object = GdiTable::Instance().Find(handle);
  if (!dc || !object) return nullptr;
  DcAttributes& a = dc->attrs;
  switch (object->kind) {
    case GdiKind::Pen: {
      HGDIOBJ old = a.pen ? a.pen->handle : nullptr;
      a.pen = std::static_pointer_cast<PenObject>(object);
      return old;
    }
    case GdiKind::Brush: {
      HGDIOBJ old = a.brush ? a.brush->handle : nullptr;
      a.brush = std::static_pointer_cast<BrushObject>(object);
      return old;
    }
    case GdiKind::Font: {
      HGDIOBJ old = a.font ? a.font->handle : nullptr;
      a.font = std::static_pointer_cast<FontObject>(object);
      return old;
    }
    case GdiKind::Bitmap: {
      if (dc->dcKind != DcKind::Memory) return nullptr;
      HGDIOBJ old = dc->bitmap ? dc->bitmap->handle : nullptr;
      dc->bitmap = std::static_pointer_cast<BitmapObject>(object);
      dc->baseClip = QRegion(dc->bitmap->image.rect());
      return old;
    }
    case GdiKind::Region: {
      // Selecting a region sets the clip region; the result is the region kind.
      a.userClip = static_cast<RegionObject*>(object.get())->region;
      return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(RegionKind(dc->Clip())));
    }
    default: return nullptr;
  }
}

CPen* CDC::SelectObject(CPen* pen) { return CPen::FromHandle(static_cast<HPEN>(SelectObject(pen ? pen->m_hObject : nullptr))); }
CBrush* CDC::SelectObject(CBrush* brush) {
  return CBrush::FromHandle(static_cast<HBRUSH>(SelectObject(brush ? brush->m_hObject : nullptr)));
}
CFont* CDC::SelectObject(CFont* font) {
  return CFont::FromHandle(static_cast<HFONT>(SelectObject(font ? font->m_hObject : nullptr)));
}
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  return CBitmap::FromHandle(static_cast<HBITMAP>(SelectObject(bitmap ? bitmap->m_hObject : nullptr)));
}
int CDC::SelectObject(CRgn* region) { return SelectClipRgn(region); }
CGdiObject* CDC::SelectObject(CGdiObject* object) {
  return CGdiObject::FromHandle(SelectObject(object ? object->m_hObject : nullptr));
}
HGDIOBJ CDC::SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
CGdiObject* CDC::SelectStockObject(int index) { return CGdiObject::FromHandle(SelectObject(GetStockObject(index))); }

CPen* CDC::GetCurrentPen() const {
  auto dc = Dc(m_hDC);
  return dc && dc->attrs.pen ? CPen::FromHandle(static_cast<HPEN>(dc->attrs.pen->handle)) : nullptr;
}
CBrush* CDC::GetCurrentBrush() const {
  auto dc = Dc(m_hDC);
  return dc && dc->attrs.brush ? CBrush::FromHandle(static_cast<HBRUSH>(dc->attrs.brush->handle)) : nullptr;
}
CFont* CDC::GetCurrentFont() const {
  auto dc = Dc(m_hDC);
  return dc && dc->attrs.font ? CFont::FromHandle(static_cast<HFONT>(dc->attrs.font->handle)) : nullptr;
}
CBitmap* CDC::GetCurrentBitmap() const {
  auto dc = Dc(m_hDC);
  return dc && dc->bitmap ? CBitmap::FromHandle(static_cast<HBITMAP>(dc->bitmap->handle)) : nullptr;
}

// ---- attributes ----

#define DC_ATTRIBUTE(Type, Set, Get, field, fail)  \
  Type CDC::Set(Type value) {                      \
    auto dc = Dc(m_hDC);                           \
    if (!dc) return fail;                          \
    Type old = static_cast<Type>(dc->attrs.field); \
    dc->attrs.field = value;                       \
    return old;                                    \
  }                                                \
  Type CDC::Get() const {                          \
    auto dc = Dc(m_hDC);                           \
    return dc ? static_cast<Type>(dc->attrs.field) : fail; \
  }

DC_ATTRIBUTE(COLORREF, SetTextColor, GetTextColor, textColor, CLR_INVALID)
DC_ATTRIBUTE(COLORREF, SetBkColor, GetBkColor, bkColor, CLR_INVALID)
DC_ATTRIBUTE(int, SetBkMode, GetBkMode, bkMode, 0)
DC_ATTRIBUTE(int, SetROP2, GetROP2, rop2, 0)
DC_ATTRIBUTE(int, SetStretchBltMode, GetStretchBltMode, stretchMode, 0)
DC_ATTRIBUTE(int, SetPolyFillMode, GetPolyFillMode, polyFillMode, 0)
DC_ATTRIBUTE(UINT, SetTextAlign, GetTextAlign, textAlign, 0)
#undef DC_ATTRIBUTE

#define DC_POINT(Set, Offset, Get, field)                                   \
  CPoint CDC::Set(int x, int y) {                                           \
    auto dc = Dc(m_hDC);                                                    \
    if (!dc) return CPoint();                                               \
    const QPoint old = dc->attrs.field;                                     \
    dc->attrs.field = QPoint(x, y);                                         \
    return CPoint(old.x(), old.y());                                        \
  }                                                                         \
  CPoint CDC::Offset(int dx, int dy) {                                      \
    const CPoint old = Get();                                               \
    Set(old.x + dx, old.y + dy);                                            \
    return old;                                                             \
  }                                                                         \
  CPoint CDC::Get() const {                                                 \
    auto dc = Dc(m_hDC);                                                    \
    return dc ? CPoint(dc->attrs.field.x(), dc->attrs.field.y()) : CPoint(); \
  }

DC_POINT(SetWindowOrg, OffsetWindowOrg, GetWindowOrg, windowOrigin)
DC_POINT(SetViewportOrg, OffsetViewportOrg, GetViewportOrg, viewportOrigin)
#undef DC_POINT

CPoint CDC::SetBrushOrg(int x, int y) {
  auto dc = Dc(m_hDC);
  if (!dc) return CPoint();
  const QPoint old = dc->attrs.brushOrigin;
  dc->attrs.brushOrigin = QPoint(x, y);
  return CPoint(old.x(), old.y());
}

CPoint CDC::GetBrushOrg() const {
  auto dc = Dc(m_hDC);
  return dc ? CPoint(dc->attrs.brushOrigin.x(), dc->attrs.brushOrigin.y()) : CPoint();
}

void CDC::LPtoDP(LPPOINT points, int count) const {
  auto dc = Dc(m_hDC);
  if (!dc || !points) return;
  const QPoint d = dc->attrs.viewportOrigin - dc->attrs.windowOrigin;
  for (int i = 0; i < count; ++i) points[i] = POINT{points[i].x + d.x(), points[i].y + d.y()};
}

void CDC::DPtoLP(LPPOINT points, int count) const {
  auto dc = Dc(m_hDC);
  if (!dc || !points) return;
  const QPoint d = dc->attrs.viewportOrigin - dc->attrs.windowOrigin;
  for (int i = 0; i < count; ++i) points[i] = POINT{points[i].x - d.x(), points[i].y - d.y()};
}

int CDC::SaveDC() {
  auto dc = Dc(m_hDC);
  if (!dc) return 0;
  dc->saved.push_back(dc->attrs);
  return static_cast<int>(dc->saved.size());
}

BOOL CDC::RestoreDC(int saved) {
  auto dc = Dc(m_hDC);
  if (!dc || dc->saved.empty()) return FALSE;
  const int count = static_cast<int>(dc->saved.size());
  const int target = saved < 0 ? count + saved + 1 : saved;
  if (target < 1 || target > count) return FALSE;
  dc->attrs = dc->saved[static_cast<std::size_t>(target - 1)];
  dc->saved.resize(static_cast<std::size_t>(target - 1));
  return TRUE;
}

// ---- clipping ----

int CDC::SelectClipRgn(CRgn* region) {
  auto dc = Dc(m_hDC);
  if (!dc) return RGN_ERROR;
  if (!region) {
    dc->attrs.userClip.reset();
  } else {
    auto object = LookupRegion(region->m_hObject);
    if (!object) return RGN_ERROR;
    dc->attrs.userClip = object->region;
  }
  return RegionKind(dc->Clip());
}

int CDC::SelectClipRgn(CRgn* region, int mode) {
  auto dc = Dc(m_hDC);
  if (!dc) return RGN_ERROR;
  if (mode == RGN_COPY) return SelectClipRgn(region);
  auto object = region ? LookupRegion(region->m_hObject) : nullptr;
  if (!object) return RGN_ERROR;
  const QRegion current = CurrentDeviceClip(*dc);
  switch (mode) {
    case RGN_AND: dc->attrs.userClip = current & object->region; break;
    case RGN_OR: dc->attrs.userClip = current | object->region; break;
    case RGN_XOR: dc->attrs.userClip = current ^ object->region; break;
    case RGN_DIFF: dc->attrs.userClip = current - object->region; break;
    default: return RGN_ERROR;
  }
  return RegionKind(dc->Clip());
}

int CDC::ExcludeClipRect(int l, int t, int r, int b) {
  auto dc = Dc(m_hDC);
  if (!dc) return RGN_ERROR;
  const QPoint d = dc->attrs.viewportOrigin - dc->attrs.windowOrigin;
  dc->attrs.userClip = CurrentDeviceClip(*dc) - QRegion(Ltrb(l, t, r, b).translated(d));
  return RegionKind(dc->Clip());
}

int CDC::ExcludeClipRect(LPCRECT rect) {
  return rect ? ExcludeClipRect(rect->left, rect->top, rect->right, rect->bottom) : RGN_ERROR;
}

int CDC::IntersectClipRect(int l, int t, int r, int b) {
  auto dc = Dc(m_hDC);
  if (!dc) return RGN_ERROR;
  const QPoint d = dc->attrs.viewportOrigin - dc->attrs.windowOrigin;
  dc->attrs.userClip = CurrentDeviceClip(*dc) & QRegion(Ltrb(l, t, r, b).translated(d));
  return RegionKind(dc->Clip());
}

int CDC::IntersectClipRect(LPCRECT rect) {
  return rect ? IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom) : RGN_ERROR;
}

int CDC::OffsetClipRgn(int dx, int dy) {
  auto dc = Dc(m_hDC);
  if (!dc) return RGN_ERROR;
  if (dc->attrs.userClip) dc->attrs.userClip->translate(dx, dy);
  return RegionKind(dc->Clip());
}

int CDC::GetClipBox(LPRECT rect) const {
  auto dc = Dc(m_hDC);
  if (!dc || !rect) return RGN_ERROR;
  const QRegion clip = dc->Clip();
  const QRect box = clip.boundingRect().translated(-dc->Offset());
  *rect = clip.isEmpty() ? RECT{} : RECT{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
  return RegionKind(clip);
}

BOOL CDC::PtVisible(int x, int y) const {
  auto dc = Dc(m_hDC);
  return dc && dc->Clip().contains(dc->ToTarget(x, y)) ? TRUE : FALSE;
}

// ---- pixels ----

COLORREF CDC::GetPixel(int x, int y) const {
  auto dc = Dc(m_hDC);
  if (!dc) return CLR_INVALID;
  QImage* target = dc->Target();
  const QPoint p = dc->ToTarget(x, y);
  if (!target || !target->rect().contains(p) || !dc->baseClip.contains(p)) return CLR_INVALID;
  return ToColorRef(qUnpremultiply(reinterpret_cast<const QRgb*>(target->constScanLine(p.y()))[p.x()]));
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
  return SetPixelV(x, y, color) ? (color & 0x00FFFFFF) : CLR_INVALID;
}

BOOL CDC::SetPixelV(int x, int y, COLORREF color) {
  auto dc = Dc(m_hDC);
  if (!dc) return FALSE;
  QImage* target = dc->Target();
  const QPoint p = dc->ToTarget(x, y);
  if (!target || !target->rect().contains(p) || !dc->Clip().contains(p)) return FALSE;
  reinterpret_cast<QRgb*>(target->scanLine(p.y()))[p.x()] = OpaqueRgb(color);
  dc->Touch(QRect(p, QSize(1, 1)));
  return TRUE;
}

// ---- the window DC classes ----

CPaintDC::CPaintDC(CWnd* window) : m_hWnd(window ? window->m_hWnd : nullptr) {
  Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC() {
  Detach();
  ::EndPaint(m_hWnd, &m_ps);
}

CClientDC::CClientDC(CWnd* window) : m_hWnd(window ? window->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }

CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd* window) : m_hWnd(window ? window->m_hWnd : nullptr) { Attach(::GetWindowDC(m_hWnd)); }

CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }
