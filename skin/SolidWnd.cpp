#include "skin/SolidWnd.h"

#include "platform/ui/gdi/DC.h"

BOOL CSolidWnd::CreateSolid(DWORD exStyle, const char* name, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(exStyle, nullptr, name, style, rect, parent, id);
}

void CSolidWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, m_color);
}
