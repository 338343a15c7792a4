#include "courseware/OfficeContainer.h"

#include "platform/ui/DC.h"

BOOL COfficeContainer::Create(CWnd* parent, UINT id) {
  return CreateEx(0, nullptr, "COfficeContainer", WS_CHILD | WS_CLIPCHILDREN | WS_TABSTOP, CRect(0, 0, 0, 0), parent,
                  id);
}

void COfficeContainer::OnTimer(UINT_PTR id) {
  if (id != kRefitTimer) return CWnd::OnTimer(id);
  KillTimer(kRefitTimer);
  ++m_refits;
  RecalcLayout();
}

void COfficeContainer::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(40, 40, 40));
}

BOOL CKeJianParaTip::Create(CWnd* parent, UINT id) {
  return CreateEx(0, nullptr, nullptr, WS_CHILD | WS_CLIPSIBLINGS, CRect(0, 0, 0, 0), parent, id);
}

void CKeJianParaTip::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(34, 34, 34));
}
