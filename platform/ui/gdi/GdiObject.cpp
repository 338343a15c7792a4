#include "platform/ui/gdi/GdiObject.h"

#include <cstring>

#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/Font.h"
#include "platform/ui/gdi/Pen.h"
#include "platform/ui/gdi/Rgn.h"
#include "platform/ui/impl/GdiObjects.h"

using namespace platform::ui::detail;

namespace {

std::shared_ptr<GdiObject> MakeStock(int index) {
  auto solidBrush = [](COLORREF c) {
    auto b = std::make_shared<BrushObject>();
    b->color = c;
    return std::static_pointer_cast<GdiObject>(b);
  };
  auto pen = [](int style, COLORREF c) {
    auto p = std::make_shared<PenObject>();
    p->style = style;
    p->color = c;
    return std::static_pointer_cast<GdiObject>(p);
  };
  auto font = [](const char* face, int height) {
    auto f = std::make_shared<FontObject>();
    f->logFont.lfHeight = height;
    std::strncpy(f->logFont.lfFaceName, face, sizeof(f->logFont.lfFaceName) - 1);
    return std::static_pointer_cast<GdiObject>(f);
  };
  switch (index) {
    case WHITE_BRUSH: return solidBrush(RGB(255, 255, 255));
    case LTGRAY_BRUSH: return solidBrush(RGB(192, 192, 192));
    case GRAY_BRUSH: return solidBrush(RGB(128, 128, 128));
    case DKGRAY_BRUSH: return solidBrush(RGB(64, 64, 64));
    case BLACK_BRUSH: return solidBrush(RGB(0, 0, 0));
    case NULL_BRUSH: {
      auto b = std::make_shared<BrushObject>();
      b->style = BS_NULL;
      return b;
    }
    case WHITE_PEN: return pen(PS_SOLID, RGB(255, 255, 255));
    case BLACK_PEN: return pen(PS_SOLID, RGB(0, 0, 0));
    case NULL_PEN: return pen(PS_NULL, 0);
    // The Chinese system's interface font at 9 points. Windows shows 宋体 there from crisp
    // screen bitmaps that read as a plain sans; here the sans CJK face (微软雅黑's) stands in,
    // as 宋体 itself draws in the serif one.
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT:
    case ANSI_VAR_FONT: return font("微软雅黑", -12);
    case ANSI_FIXED_FONT: return font("Courier New", -13);
    default: return nullptr;
  }
}

}  // namespace

template <typename T>
T* CGdiObject::WrapperFor(HGDIOBJ handle) {
  auto object = GdiTable::Instance().Find(handle);
  if (!object) return nullptr;
  if (object->wrapper) return static_cast<T*>(object->wrapper);
  auto made = std::make_unique<T>();
  made->m_hObject = handle;
  made->m_borrowed = true;
  object->wrapper = made.get();
  object->ownedWrapper = std::move(made);
  return static_cast<T*>(object->wrapper);
}

template CPen* CGdiObject::WrapperFor<CPen>(HGDIOBJ);
template CBrush* CGdiObject::WrapperFor<CBrush>(HGDIOBJ);
template CFont* CGdiObject::WrapperFor<CFont>(HGDIOBJ);
template CBitmap* CGdiObject::WrapperFor<CBitmap>(HGDIOBJ);
template CRgn* CGdiObject::WrapperFor<CRgn>(HGDIOBJ);

CGdiObject::~CGdiObject() {
  if (!m_borrowed) DeleteObject();
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ handle) {
  auto object = GdiTable::Instance().Find(handle);
  if (!object) return nullptr;
  switch (object->kind) {
    case GdiKind::Pen: return WrapperFor<CPen>(handle);
    case GdiKind::Brush: return WrapperFor<CBrush>(handle);
    case GdiKind::Font: return WrapperFor<CFont>(handle);
    case GdiKind::Bitmap: return WrapperFor<CBitmap>(handle);
    case GdiKind::Region: return WrapperFor<CRgn>(handle);
    default: return nullptr;
  }
}

BOOL CGdiObject::Attach(HGDIOBJ handle) {
  if (m_hObject || !handle) return FALSE;
  auto object = GdiTable::Instance().Find(handle);
  if (!object) return FALSE;
  m_hObject = handle;
  m_borrowed = false;
  if (!object->ownedWrapper) object->wrapper = this;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ handle = m_hObject;
  if (auto object = GdiTable::Instance().Find(handle); object && object->wrapper == this) object->wrapper = nullptr;
  m_hObject = nullptr;
  return handle;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  return ::DeleteObject(Detach());
}

int CGdiObject::GetObject(int size, void* out) const { return ::GetObject(m_hObject, size, out); }

UINT CGdiObject::GetObjectType() const { return ::GetObjectType(m_hObject); }

BOOL CGdiObject::CreateStockObject(int index) { return Attach(::GetStockObject(index)); }

HGDIOBJ GetStockObject(int index) {
  static std::mutex lock;
  static std::unordered_map<int, void*> made;
  std::lock_guard guard(lock);
  if (auto it = made.find(index); it != made.end()) return it->second;
  auto object = MakeStock(index);
  if (!object) return nullptr;
  object->stock = true;
  void* handle = GdiTable::Instance().Add(std::move(object));
  made.emplace(index, handle);
  return handle;
}

BOOL DeleteObject(HGDIOBJ handle) {
  auto object = GdiTable::Instance().Find(handle);
  if (!object || object->kind == GdiKind::Dc) return FALSE;
  if (object->stock) return TRUE;
  // A borrowed wrapper goes with its object; a caller's wrapper just forgets the handle.
  if (object->wrapper && !object->ownedWrapper) object->wrapper->m_hObject = nullptr;
  object->wrapper = nullptr;
  return GdiTable::Instance().Remove(handle) ? TRUE : FALSE;
}

int GetObject(HGDIOBJ handle, int size, void* out) {
  auto object = GdiTable::Instance().Find(handle);
  if (!object) return 0;
  auto copy = [&](const auto& value) {
    const int need = static_cast<int>(sizeof(value));
    if (!out) return need;
    if (size < need) return 0;
    std::memcpy(out, &value, sizeof(value));
    return need;
  };
  switch (object->kind) {
    case GdiKind::Pen: {
      auto* pen = static_cast<PenObject*>(object.get());
      LOGPEN lp;
      lp.lopnStyle = static_cast<UINT>(pen->style);
      lp.lopnWidth = POINT{pen->width, 0};
      lp.lopnColor = pen->color;
      return copy(lp);
    }
    case GdiKind::Brush: {
      auto* brush = static_cast<BrushObject*>(object.get());
      LOGBRUSH lb;
      lb.lbStyle = brush->style;
      lb.lbColor = brush->color;
      lb.lbHatch = static_cast<ULONG_PTR>(brush->hatch);
      return copy(lb);
    }
    case GdiKind::Font: return copy(static_cast<FontObject*>(object.get())->logFont);
    case GdiKind::Bitmap: {
      auto* bitmap = static_cast<BitmapObject*>(object.get());
      BITMAP bm;
      bm.bmWidth = bitmap->image.width();
      bm.bmHeight = bitmap->image.height();
      // Monochrome rows are padded to 16 bits.
      bm.bmWidthBytes = bitmap->monochrome ? (bitmap->image.width() + 15) / 16 * 2
                                           : static_cast<LONG>(bitmap->image.bytesPerLine());
      bm.bmBitsPixel = bitmap->monochrome ? 1 : 32;
      bm.bmBits = bitmap->dibSection ? bitmap->image.bits() : nullptr;
      return copy(bm);
    }
    default: return 0;
  }
}

DWORD GetObjectType(HGDIOBJ handle) {
  auto object = GdiTable::Instance().Find(handle);
  if (!object) return 0;
  switch (object->kind) {
    case GdiKind::Pen: return OBJ_PEN;
    case GdiKind::Brush: return OBJ_BRUSH;
    case GdiKind::Font: return OBJ_FONT;
    case GdiKind::Bitmap: return OBJ_BITMAP;
    case GdiKind::Region: return OBJ_REGION;
    case GdiKind::Dc: return OBJ_DC;
    default: return 0;
  }
}

std::size_t GetLiveGdiObjectCount() { return GdiTable::Instance().Count(); }
