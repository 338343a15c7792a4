#include "record/VirtualTip.h"

#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Rgn.h"
#include "platform/ui/window/WindowClass.h"
#include "skin/controls/ZBToolBar.h"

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

void CVirtualTip::LayOutBar(ZBToolBar& bar, std::initializer_list<CWnd*> controls) {
  CRect client;
  GetClientRect(&client);
  if (!bar.m_hWnd || client.IsRectEmpty()) return;
  CRect area = client;
  area.DeflateRect(1, 1);
  bar.MoveWindow(&area, TRUE);
  CRect barClient;
  bar.GetClientRect(&barClient);
  // The controls show through holes of the skinned bar, 1 px wider than each of them.
  CRgn shape;
  shape.CreateRectRgnIndirect(&barClient);
  for (CWnd* control : controls) {
    if (!control->m_hWnd) continue;
    CRect r;
    control->GetWindowRect(&r);
    ScreenToClient(&r);
    const int top = barClient.top + (barClient.bottom - barClient.top) / 2 - r.Height() / 2;
    control->SetWindowPos(nullptr, r.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    control->GetWindowRect(&r);
    ScreenToClient(&r);
    r.left -= 2;
    r.top -= 2;
    CRgn hole;
    hole.CreateRectRgnIndirect(&r);
    shape.CombineRgn(&shape, &hole, RGN_DIFF);
  }
  bar.SetWindowRgn(static_cast<HRGN>(shape.Detach()), TRUE);
}

void CVirtualTip::PaintAroundBar(ZBToolBar& bar) {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CRect barClient;
  if (bar.m_hWnd) bar.GetClientRect(&barClient);
  CRgn rest, covered;
  rest.CreateRectRgnIndirect(&client);
  covered.CreateRectRgn(0, 0, barClient.Width(), barClient.Height());
  rest.CombineRgn(&rest, &covered, RGN_DIFF);
  dc.SelectObject(&rest);
  dc.FillSolidRect(&client, RGB(0, 0, 0));
}
