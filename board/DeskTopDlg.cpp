#include "board/DeskTopDlg.h"

#include "platform/ui/DC.h"
#include "platform/ui/SystemMetrics.h"

BOOL CDeskTopDlg::Create() {
  return CreateEx(WS_EX_TOOLWINDOW, nullptr, "CDeskTopDlg", WS_POPUP,
                  CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)), nullptr, 0);
}

void CDeskTopDlg::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(0, 0, 0));
}
