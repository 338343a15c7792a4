#include "platform/ui/gdi/Brush.h"

#include <array>
#include <mutex>

#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/impl/GdiObjects.h"

using namespace platform::ui::detail;

BOOL CBrush::CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }

BOOL CBrush::CreateHatchBrush(int index, COLORREF color) { return Attach(::CreateHatchBrush(index, color)); }

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) {
  return bitmap ? Attach(::CreatePatternBrush(static_cast<HBITMAP>(bitmap->m_hObject))) : FALSE;
}

BOOL CBrush::CreateSysColorBrush(int index) { return CreateSolidBrush(GetSysColor(index)); }

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* logBrush) { return Attach(::CreateBrushIndirect(logBrush)); }

HBRUSH CreateSolidBrush(COLORREF color) {
  auto brush = std::make_shared<BrushObject>();
  brush->color = color & 0x00FFFFFF;
  return static_cast<HBRUSH>(GdiTable::Instance().Add(std::move(brush)));
}

HBRUSH CreateHatchBrush(int index, COLORREF color) {
  if (index < HS_HORIZONTAL || index > HS_DIAGCROSS) return nullptr;
  auto brush = std::make_shared<BrushObject>();
  brush->style = BS_HATCHED;
  brush->hatch = index;
  brush->color = color & 0x00FFFFFF;
  return static_cast<HBRUSH>(GdiTable::Instance().Add(std::move(brush)));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  auto source = LookupBitmap(bitmap);
  if (!source || source->image.isNull()) return nullptr;
  auto brush = std::make_shared<BrushObject>();
  brush->style = BS_PATTERN;
  brush->pattern = source->image.copy();
  brush->monochrome = source->monochrome;
  return static_cast<HBRUSH>(GdiTable::Instance().Add(std::move(brush)));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* logBrush) {
  if (!logBrush) return nullptr;
  switch (logBrush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(logBrush->lbColor);
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(logBrush->lbHatch), logBrush->lbColor);
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(logBrush->lbHatch));
    case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    default: return nullptr;
  }
}

HBRUSH GetSysColorBrush(int index) {
  static std::mutex lock;
  static std::array<HBRUSH, 31> brushes{};
  if (index < 0 || index >= static_cast<int>(brushes.size())) return nullptr;
  std::lock_guard guard(lock);
  HBRUSH& brush = brushes[static_cast<std::size_t>(index)];
  if (!brush) {
    auto object = std::make_shared<BrushObject>();
    object->color = GetSysColor(index);
    object->stock = true;
    brush = static_cast<HBRUSH>(GdiTable::Instance().Add(std::move(object)));
  }
  return brush;
}
