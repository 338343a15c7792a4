// The whiteboard: its pages, one of which is current. Thread: the UI thread.
#pragma once

#include <memory>
#include <vector>

#include "board/WBContainer.h"
#include "skin/SolidWnd.h"

class CBaiBanWnd : public CSolidWnd {
 public:
  CBaiBanWnd();

  BOOL Create(CWnd* parent, UINT id);

  CWBContainer* GetCurrentPage() { return m_current < m_pages.size() ? m_pages[m_current].get() : nullptr; }
  std::vector<std::unique_ptr<CWBContainer>>& Pages() { return m_pages; }
  void SetCurrentPage(std::size_t index) { m_current = index; }

  // Pauses the videos of every page; with exceptCurrent the current page's videos run.
  void PausePageVideos(BOOL exceptCurrent);
  // Shows or hides the pages' canvases.
  void ShowPages(BOOL show);

 private:
  std::vector<std::unique_ptr<CWBContainer>> m_pages;
  std::size_t m_current = 0;
};
