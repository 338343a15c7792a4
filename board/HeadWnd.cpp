#include "board/HeadWnd.h"

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 180;
constexpr int kMargin = 10;

}  // namespace

BOOL CHeadWnd::Create(CWnd* owner) {
  return CreateSolid(WS_EX_TOOLWINDOW, "CHeadWnd", WS_POPUP | WS_CLIPCHILDREN, CRect(0, 0, kWidth, kHeight), owner, 0);
}

void CHeadWnd::PlaceByMargins() {
  ++m_placements;
  CWnd* owner = GetOwner();
  if (!m_hWnd || !owner) return;
  CRect area;
  owner->GetWindowRect(&area);
  SetWindowPos(nullptr, area.right - kWidth - kMargin, area.bottom - kHeight - kMargin, kWidth, kHeight,
               SWP_NOZORDER | SWP_NOACTIVATE);
}
