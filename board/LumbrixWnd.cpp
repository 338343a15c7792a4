#include "board/LumbrixWnd.h"

BOOL CLumbrixWnd::Create(CWnd* parent, UINT id, DWORD style) {
  return CreateSolid(0, "CLumbrixWnd", style, CRect(0, 0, 0, 0), parent, id);
}
