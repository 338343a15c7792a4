#include "library/VideoEditWnd.h"

BOOL CVideoEditWnd::Create(CWnd* parent, UINT id) {
  return CreateSolid(0, "CVideoEditWnd", WS_CHILD | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent, id);
}
