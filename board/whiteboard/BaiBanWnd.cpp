#include "board/whiteboard/BaiBanWnd.h"

#include "board/BoardHost.h"
#include "board/camera/CameraPicture.h"
#include "board/camera/LumbrixWnd.h"
#include "core/Log.h"
#include "platform/ui/window/WinStyles.h"

// An empty board is white.
CBaiBanWnd::CBaiBanWnd() : CSolidWnd(RGB(255, 255, 255)) {}

CBaiBanWnd::~CBaiBanWnd() {
  // The pages are children: they go while their parent still exists.
  m_curPage = nullptr;
  m_pages.clear();
}

BOOL CBaiBanWnd::Create(CWnd* parent, UINT id) {
  return CreateSolid(0, "CBaiBanWnd", WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(0, 0, 0, 0),
                     parent, id);
}

std::unique_ptr<CWBContainer> CBaiBanWnd::MakePage() {
  auto page = std::make_unique<CWBContainer>();
  if (!page->Create(this, static_cast<UINT>(m_pages.size() + 1))) return nullptr;
  return page;
}

int CBaiBanWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CSolidWnd::OnCreate(cs) == -1) return -1;
  std::unique_ptr<CWBContainer> first = MakePage();
  if (!first) return -1;
  m_pages.push_back(std::move(first));
  m_curPage = m_pages.back().get();
  ResetPageSettings();
  ShowPage(0);
  return 0;
}

int CBaiBanWnd::GetCurrentIndex() const {
  for (std::size_t i = 0; i < m_pages.size(); ++i) {
    if (m_pages[i].get() == m_curPage) return static_cast<int>(i);
  }
  return -1;
}

void CBaiBanWnd::ShowPage(int index) {
  for (std::size_t i = 0; i < m_pages.size(); ++i) {
    CWBContainer* page = m_pages[i].get();
    const bool shown = static_cast<int>(i) == index;
    if (shown) m_curPage = page;
    if (page->m_hWnd) page->ShowWindow(shown ? SW_SHOW : SW_HIDE);
    page->PauseVideos(shown ? FALSE : TRUE);
  }
  ShowPages(SW_SHOWNORMAL);
  if (!m_curPage || !m_curPage->m_syncPane) return;
  // The page follows the camera: the live picture comes along into its pane.
  if (BoardHost* host = GetBoardHost()) {
    CCameraPicture& live = host->GetLivePicture();
    live.AttachToView(m_curPage->m_syncPane);
    live.Relayout(m_curPage->m_syncPane);
  }
}

void CBaiBanWnd::ShowPages(int nCmdShow) {
  if (m_curPage) m_curPage->ShowPanes(nCmdShow);
  BoardHost* host = GetBoardHost();
  const bool whiteboard = host && host->GetWorkMode() == kWhiteboardMode;
  for (auto& page : m_pages) {
    if (whiteboard && page.get() == m_curPage) {
      page->ShowPanes(SW_SHOWNORMAL);
      page->Refresh(TRUE);
    } else {
      page->ShowPanes(SW_HIDE);
    }
  }
}

CWBContainer* CBaiBanWnd::NextPage() {
  const int i = GetCurrentIndex();
  if (i == -1) return nullptr;
  if (static_cast<std::size_t>(i + 1) >= m_pages.size()) {
    std::unique_ptr<CWBContainer> page = MakePage();
    if (!page) return nullptr;
    page->m_pageTool.flash = m_curPage->m_pageTool.flash;
    page->m_pageTool.kind = m_curPage->m_pageTool.kind;
    page->ApplyTool(TRUE);
    m_pages.push_back(std::move(page));
  }
  m_curPage = m_pages[static_cast<std::size_t>(i + 1)].get();
  ResetPageSettings();
  ShowPage(i + 1);
  LayoutPages();
  return m_curPage;
}

BOOL CBaiBanWnd::PreviousPage() {
  const int i = GetCurrentIndex();
  if (i < 1) return FALSE;
  m_curPage = m_pages[static_cast<std::size_t>(i - 1)].get();
  ResetPageSettings();
  ShowPage(i - 1);
  LayoutPages();
  return TRUE;
}

void CBaiBanWnd::LayoutPages() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  for (auto& page : m_pages) {
    if (!page->m_hWnd) continue;
    page->MoveWindow(&client, TRUE);
    page->PlaceCanvases();
  }
}

void CBaiBanWnd::SetFlashPen(BOOL flash) {
  for (auto& page : m_pages) {
    page->m_pageTool.flash = flash ? 1 : 0;
    // The flash pen only draws lines and strokes.
    if (page->m_pageTool.kind < DRAWKIND_LINE || page->m_pageTool.kind > DRAWKIND_WAVE) {
      page->m_pageTool.kind = DRAWKIND_PEN;
    }
    page->ApplyTool(TRUE);
  }
}

void CBaiBanWnd::SetToolKind(int kind) {
  for (auto& page : m_pages) {
    page->m_pageTool.kind = kind;
    page->ApplyTool(TRUE);
  }
}

void CBaiBanWnd::SetTableSize(int rows, int cols) {
  for (auto& page : m_pages) {
    if (tagDrawSettings* settings = page->m_pageTool.settings) {
      settings->tableRows = rows;
      settings->tableCols = cols;
    }
  }
}

void CBaiBanWnd::ClearCurrentCanvas() {
  CDrawWnd* canvas = m_curPage ? m_curPage->m_pageTool.canvas : nullptr;
  if (!canvas) return;
  if (canvas->m_backColor == 0xFFFFFF) {
    canvas->m_smoothing = 1;
    if (canvas->m_hWnd) canvas->Invalidate(FALSE);
  }
  canvas->ClearAll();
}

void CBaiBanWnd::ResetPageSettings() {
  for (auto& page : m_pages) {
    page->m_pageTool.settings = CLumbrixWnd::s_sharedSettings;
    page->ApplyTool(FALSE);
    if (CDrawWnd* canvas = page->m_pageTool.canvas; canvas && canvas->m_hWnd) canvas->Invalidate(FALSE);
  }
}

void CBaiBanWnd::PausePageVideos(BOOL exceptCurrent) {
  for (auto& page : m_pages) page->PauseVideos(!(exceptCurrent && page.get() == m_curPage));
}

void CBaiBanWnd::OnSize(UINT type, int cx, int cy) {
  CSolidWnd::OnSize(type, cx, cy);
  LayoutPages();
}

void CBaiBanWnd::OnShowWindow(BOOL show, UINT status) {
  CSolidWnd::OnShowWindow(show, status);
  if (!show && m_curPage) m_curPage->PauseVideos(TRUE);
}
