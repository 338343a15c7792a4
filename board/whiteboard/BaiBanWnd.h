// The whiteboard: its pages, one of which is shown and current. Pages are only ever added at
// the end (paging forward from the last page) and live, with their annotations, as long as
// the whiteboard. Thread: the UI thread.
#pragma once

#include <memory>
#include <vector>

#include "board/whiteboard/WBContainer.h"
#include "skin/SolidWnd.h"

class CBaiBanWnd : public CSolidWnd {
 public:
  // The work mode in which the whiteboard shows.
  static constexpr int kWhiteboardMode = 2;

  CBaiBanWnd();
  ~CBaiBanWnd() override;

  // Hidden until the whiteboard mode shows it; it makes its first page.
  BOOL Create(CWnd* parent, UINT id);

  CWBContainer* GetCurrentPage() { return m_curPage; }
  std::vector<std::unique_ptr<CWBContainer>>& Pages() { return m_pages; }
  void SetCurrentPage(std::size_t index) { m_curPage = index < m_pages.size() ? m_pages[index].get() : nullptr; }
  // -1 without a current page.
  int GetCurrentIndex() const;

  void ShowPage(int index);
  // The current page's panes; then, in the whiteboard mode, the current page shown (with a
  // delayed refresh) and the others hidden, in any other mode every page hidden.
  void ShowPages(int nCmdShow);
  // The next page, made (with the current page's kind and flash pen) when it does not exist
  // yet; null when there is no current page or the new one could not be made.
  CWBContainer* NextPage();
  // The page before the current one; FALSE on the first page.
  BOOL PreviousPage();
  void LayoutPages();

  // The tool of every page (the tool bars and the right-hand panel).
  void SetFlashPen(BOOL flash);
  void SetToolKind(int kind);
  void SetTableSize(int rows, int cols);
  void ClearCurrentCanvas();
  void ResetPageSettings();
  // Pauses the videos of every page; with exceptCurrent the current page's videos run.
  void PausePageVideos(BOOL exceptCurrent);

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnShowWindow(BOOL show, UINT status) override;

 private:
  // A hidden page with the next id; null when it could not be made.
  std::unique_ptr<CWBContainer> MakePage();

  std::vector<std::unique_ptr<CWBContainer>> m_pages;
  CWBContainer* m_curPage = nullptr;
};
