#include "board/ParaTips.h"

#include "platform/ui/DC.h"

BOOL CParaTipStrip::Create(CWnd* parent, UINT id) {
  return CreateEx(0, nullptr, nullptr, WS_CHILD | WS_CLIPSIBLINGS, CRect(0, 0, 0, 0), parent, id);
}

void CParaTipStrip::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(34, 34, 34));
}
