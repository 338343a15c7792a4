#include "mainwnd/RightWnd.h"

#include "platform/ui/DC.h"

BOOL CRightWnd::Create(CWnd* parent, UINT id) {
  return CreateEx(0, nullptr, "CRightWnd", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent, id);
}

void CRightWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(34, 34, 34));
}
