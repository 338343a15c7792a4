#include "courseware/WBOfficeWnd.h"

namespace {

constexpr int kInset = 3;

CRect HostArea(CWnd* host) {
  CRect area;
  host->GetClientRect(&area);
  area.DeflateRect(kInset, kInset);
  return area;
}

}  // namespace

BOOL CWBOfficeWnd::CreateViewer(CWnd* host) {
  if (!host || !host->m_hWnd) return FALSE;
  return CreateSolid(0, "CWBOfficeWnd", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, HostArea(host), host, 0);
}

void CWBOfficeWnd::RecalcLayout() {
  CWnd* host = GetParent();
  if (!m_hWnd || !host) return;
  const CRect area = HostArea(host);
  MoveWindow(&area, TRUE);
}
