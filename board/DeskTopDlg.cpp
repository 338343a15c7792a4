#include "board/DeskTopDlg.h"

#include "platform/ui/SystemMetrics.h"

BOOL CDeskTopDlg::Create() {
  return CreateSolid(0, "CDeskTopDlg", WS_POPUP,
                     CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)), nullptr, 0);
}
