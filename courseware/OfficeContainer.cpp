#include "courseware/OfficeContainer.h"

BOOL COfficeContainer::Create(CWnd* parent, UINT id) {
  return CreateSolid(0, "COfficeContainer", WS_CHILD | WS_CLIPCHILDREN | WS_TABSTOP, CRect(0, 0, 0, 0), parent, id);
}

void COfficeContainer::OnTimer(UINT_PTR id) {
  if (id != kRefitTimer) return CWnd::OnTimer(id);
  KillTimer(kRefitTimer);
  ++m_refits;
  RecalcLayout();
}

BOOL CKeJianParaTip::Create(CWnd* parent, UINT id) {
  return CreateSolid(0, nullptr, WS_CHILD | WS_CLIPSIBLINGS, CRect(0, 0, 0, 0), parent, id);
}
