#include "board/BaiBanWnd.h"

// An empty board is white.
CBaiBanWnd::CBaiBanWnd() : CSolidWnd(RGB(255, 255, 255)) { m_pages.push_back(std::make_unique<CWBContainer>()); }

BOOL CBaiBanWnd::Create(CWnd* parent, UINT id) {
  return CreateSolid(0, "CBaiBanWnd", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent,
                  id);
}

void CBaiBanWnd::PausePageVideos(BOOL exceptCurrent) {
  for (std::size_t i = 0; i < m_pages.size(); ++i) m_pages[i]->PauseVideos(!(exceptCurrent && i == m_current));
}

void CBaiBanWnd::ShowPages(BOOL show) {
  for (auto& page : m_pages) show ? page->ShowCanvases() : page->HideCanvases();
}
