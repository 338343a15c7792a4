#include "platform/ui/gdi/Pen.h"

#include "platform/ui/impl/GdiObjects.h"

BOOL CPen::CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }

BOOL CPen::CreatePenIndirect(const LOGPEN* logPen) { return Attach(::CreatePenIndirect(logPen)); }

HPEN CreatePen(int style, int width, COLORREF color) {
  const int kind = style & PS_STYLE_MASK;
  if (kind > PS_INSIDEFRAME) return nullptr;
  auto pen = std::make_shared<platform::ui::detail::PenObject>();
  pen->style = style;
  // Width 0 is a one-pixel pen; patterned styles are always one pixel wide on Windows.
  pen->width = std::max(width, 1);
  if (kind >= PS_DASH && kind <= PS_DASHDOTDOT) pen->width = 1;
  pen->color = color;
  return static_cast<HPEN>(platform::ui::detail::GdiTable::Instance().Add(std::move(pen)));
}

HPEN CreatePenIndirect(const LOGPEN* logPen) {
  if (!logPen) return nullptr;
  return CreatePen(static_cast<int>(logPen->lopnStyle), logPen->lopnWidth.x, logPen->lopnColor);
}
