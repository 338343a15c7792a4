#include "library/VideoEditWnd.h"

#include "platform/ui/DC.h"

BOOL CVideoEditWnd::Create(CWnd* parent, UINT id) {
  return CreateEx(0, nullptr, "CVideoEditWnd", WS_CHILD | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent, id);
}

void CVideoEditWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(34, 34, 34));
}
