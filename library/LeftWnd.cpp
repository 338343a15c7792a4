#include "library/LeftWnd.h"

BOOL CLeftWnd::Create(CWnd* parent, UINT id) {
  return CreateSolid(0, "CLeftWnd", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent, id);
}
