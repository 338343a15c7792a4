// Pens: cosmetic styles (solid, dash, dot, ...) of width 1 and wide pens with round, square
// or flat ends. Any thread.
#pragma once

#include "platform/ui/gdi/GdiObject.h"

class CPen : public CGdiObject {
 public:
  CPen() = default;
  CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
  static CPen* FromHandle(HPEN pen) { return WrapperFor<CPen>(pen); }
  operator HPEN() const { return static_cast<HPEN>(m_hObject); }
  BOOL CreatePen(int style, int width, COLORREF color);
  BOOL CreatePenIndirect(const LOGPEN* logPen);
  int GetLogPen(LOGPEN* out) const { return GetObject(sizeof(LOGPEN), out); }
};

HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* logPen);
