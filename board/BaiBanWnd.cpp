#include "board/BaiBanWnd.h"

#include "platform/ui/DC.h"

CBaiBanWnd::CBaiBanWnd() { m_pages.push_back(std::make_unique<CWBContainer>()); }

BOOL CBaiBanWnd::Create(CWnd* parent, UINT id) {
  return CreateEx(0, nullptr, "CBaiBanWnd", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent,
                  id);
}

void CBaiBanWnd::PausePageVideos(BOOL exceptCurrent) {
  for (std::size_t i = 0; i < m_pages.size(); ++i) m_pages[i]->PauseVideos(!(exceptCurrent && i == m_current));
}

void CBaiBanWnd::ShowPages(BOOL show) {
  for (auto& page : m_pages) show ? page->ShowCanvases() : page->HideCanvases();
}

void CBaiBanWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(255, 255, 255));  // the empty board
}
