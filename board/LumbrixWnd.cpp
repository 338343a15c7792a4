#include "board/LumbrixWnd.h"

#include "platform/ui/DC.h"

BOOL CLumbrixWnd::Create(CWnd* parent, UINT id, DWORD style) {
  return CreateEx(0, nullptr, "CLumbrixWnd", style, CRect(0, 0, 0, 0), parent, id);
}

void CLumbrixWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  // The camera's picture area stays dark until a picture arrives.
  dc.FillSolidRect(&client, RGB(16, 16, 16));
}
