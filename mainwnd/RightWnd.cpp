#include "mainwnd/RightWnd.h"

BOOL CRightWnd::Create(CWnd* parent, UINT id) {
  return CreateSolid(0, "CRightWnd", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent, id);
}
