#include "board/ParaTips.h"

BOOL CParaTipStrip::Create(CWnd* parent, UINT id) {
  return CreateSolid(0, nullptr, WS_CHILD | WS_CLIPSIBLINGS, CRect(0, 0, 0, 0), parent, id);
}
