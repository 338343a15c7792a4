#include "library/VideoEditWnd.h"

namespace {

AdvancedEditPageFactory& Factory() {
  static AdvancedEditPageFactory factory;
  return factory;
}

}  // namespace

void SetAdvancedEditPageFactory(AdvancedEditPageFactory factory) { Factory() = std::move(factory); }

void CMainEditWnd::OnAdvancedEdit() {
  ++m_advancedEdits;
  if (m_pPages) m_pPages->ShowAdvancedPage(m_selectedPaths);
}

CVideoEditWnd::CVideoEditWnd() : CSolidWnd(RGB(34, 34, 34)) { m_mainEditWnd.m_pPages = this; }

CVideoEditWnd::~CVideoEditWnd() {
  // The page is a child window: it goes before this window's own handle does.
  m_advanceEditWnd.reset();
}

BOOL CVideoEditWnd::Create(CWnd* parent, UINT id) {
  return CreateSolid(0, "CVideoEditWnd", WS_CHILD | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent, id);
}

void CVideoEditWnd::ShowSimpleEditPage(const std::string& folders) {
  BringSimpleEditPage();
  m_mainEditWnd.LoadFolders(folders);
}

void CVideoEditWnd::BringSimpleEditPage() {
  m_mainEditWnd.m_deleting = FALSE;
  m_mainEditWnd.m_visible = TRUE;
  if (CWnd* page = m_advanceEditWnd ? m_advanceEditWnd->PageWindow() : nullptr; page && page->m_hWnd) {
    page->ShowWindow(SW_HIDE);
  }
  m_upVideoWnd.m_visible = FALSE;
}

AdvancedEditPage* CVideoEditWnd::ShowAdvancedPage(const std::vector<std::string>& paths) {
  if (!m_advanceEditWnd && m_hWnd && Factory()) {
    m_advanceEditWnd = Factory()();
    if (m_advanceEditWnd && !m_advanceEditWnd->CreatePage(this, kAdvancedPageId)) m_advanceEditWnd.reset();
  }
  if (!m_advanceEditWnd) return nullptr;
  CWnd* page = m_advanceEditWnd->PageWindow();
  CRect client;
  GetClientRect(&client);
  page->MoveWindow(&client, TRUE);
  m_mainEditWnd.m_visible = FALSE;
  m_upVideoWnd.m_visible = FALSE;
  page->ShowWindow(SW_SHOW);
  m_advanceEditWnd->ImportFiles(paths);
  return m_advanceEditWnd.get();
}

bool CVideoEditWnd::IsAdvancedPageVisible() const {
  CWnd* page = m_advanceEditWnd ? m_advanceEditWnd->PageWindow() : nullptr;
  return page && page->m_hWnd && page->IsWindowVisible();
}

void CVideoEditWnd::OnSize(UINT type, int cx, int cy) {
  CSolidWnd::OnSize(type, cx, cy);
  if (CWnd* page = m_advanceEditWnd ? m_advanceEditWnd->PageWindow() : nullptr; page && page->m_hWnd) {
    page->MoveWindow(0, 0, cx, cy, TRUE);
  }
}

void CVideoEditWnd::OnDestroy() {
  m_advanceEditWnd.reset();
  CSolidWnd::OnDestroy();
}
