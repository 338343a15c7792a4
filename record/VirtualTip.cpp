#include "record/VirtualTip.h"

#include "platform/ui/DC.h"
#include "platform/ui/WindowClass.h"

namespace {

// The pop-ups' background, "bottom_isack" of the skin.
constexpr COLORREF kTipBackground = RGB(34, 34, 34);

}  // namespace

BOOL CVirtualTip::CreateTip(const char* name, const RECT* rect, CWnd* parent, UINT id) {
  const char* cls = AfxRegisterWndClass(CS_DBLCLKS);
  const RECT area = rect ? *rect : RECT{};
  return CWnd::Create(cls, name, WS_CHILD | WS_VISIBLE | WS_TABSTOP, area, parent, id);
}

BOOL CVirtualTip::OnEraseBkgnd(CDC*) { return TRUE; }

void CVirtualTip::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, kTipBackground);
}
