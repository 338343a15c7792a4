// The splitter of a whiteboard page: thin black bars, no border, and panes that are only
// hidden when their row or column goes, so that splitting again brings them back with their
// pictures and annotations. Thread: the UI thread.
#pragma once

#include "platform/ui/window/SplitterWnd.h"

class CSplitterWndExEx : public CSplitterWnd {
 public:
  // The delayed repaint of every pane after a layout change.
  static constexpr UINT_PTR kRefreshTimer = 1;

  CSplitterWndExEx();

  BOOL Create(CWnd* parent, int maxRows, int maxCols, SIZE min, CCreateContext* context,
              DWORD style = WS_CHILD | WS_VISIBLE | SPLS_DYNAMIC_SPLIT, UINT id = kFirstPaneId) override;
  BOOL CreateView(int row, int col, const CViewClass& viewClass, SIZE initial, CCreateContext* context) override;
  void DeleteView(int row, int col) override;
  void OnDrawSplitter(CDC* dc, ESplitType type, const CRect& rect) override;

  // Every pane that exists, in the grid or not: repainted, its document relaid out, its
  // picture's render window repainted.
  void RefreshPanes();

  // The minimum pane size the page asked for; the base splitter works with 1 x 1.
  SIZE m_minSize{0, 0};

 protected:
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT, CPoint) override {}
  void OnTimer(UINT_PTR id) override;
};
