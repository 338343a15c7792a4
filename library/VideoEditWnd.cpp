#include "library/VideoEditWnd.h"

BOOL CVideoEditWnd::Create(CWnd* parent, UINT id) {
  return CreateSolid(0, "CVideoEditWnd", WS_CHILD | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent, id);
}

void CVideoEditWnd::ShowSimpleEditPage(const std::string& folders) {
  m_mainEditWnd.m_deleting = FALSE;
  m_mainEditWnd.m_visible = TRUE;
  m_advanceEditWnd.m_visible = FALSE;
  m_upVideoWnd.m_visible = FALSE;
  m_mainEditWnd.LoadFolders(folders);
}
