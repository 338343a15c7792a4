// A splitter: a child window whose client area is a grid of up to m_nMaxRows x m_nMaxCols
// pane windows separated by bars the user drags. Pane (row, column) is the child with id
// kFirstPaneId + 16 * row + column; the splitter owns the pane windows it creates. Rows and
// columns are added by SplitRow/SplitColumn (which create the new panes through the create
// context's view factory) and removed by DeleteRow/DeleteColumn (which delete the panes
// through DeleteView, so a derived splitter may keep them). Thread: the UI thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/window/Wnd.h"

// Sent to a view the splitter made or found again without a create context, once it is a pane.
constexpr UINT WM_INITIALUPDATE = 0x0364;

// The dynamic-split style bit of a splitter.
constexpr DWORD SPLS_DYNAMIC_SPLIT = 0x0001;

// A creatable view class: makes a pane window as a child of `parent` with `id` and `style`,
// or returns null when it could not.
using CViewClass = std::function<std::unique_ptr<CWnd>(CWnd* parent, UINT id, DWORD style)>;

struct CCreateContext {
  CViewClass m_pNewViewClass;
  // The view the new one follows (the active pane when a split builds the context).
  CWnd* m_pLastView = nullptr;
};

class CSplitterWnd : public CWnd {
 public:
  static constexpr UINT kFirstPaneId = 0xE900;
  enum ESplitType { splitBox = 0, splitBar = 1, splitIntersection = 2, splitBorder = 3 };

  CSplitterWnd();
  ~CSplitterWnd() override;

  // Creates the splitter with one pane (made from the context's view class).
  virtual BOOL Create(CWnd* parent, int maxRows, int maxCols, SIZE min, CCreateContext* context,
                      DWORD style = WS_CHILD | WS_VISIBLE | SPLS_DYNAMIC_SPLIT, UINT id = kFirstPaneId);

  virtual BOOL CreateView(int row, int col, const CViewClass& viewClass, SIZE initial, CCreateContext* context);
  virtual void DeleteView(int row, int col);
  // A new column (row) after the first, the first keeping `before` pixels.
  virtual BOOL SplitColumn(int cxBefore);
  virtual BOOL SplitRow(int cyBefore);
  virtual void DeleteColumn(int col);
  virtual void DeleteRow(int row);

  int GetRowCount() const { return m_nRows; }
  int GetColumnCount() const { return m_nCols; }
  int GetMaxRowCount() const { return m_nMaxRows; }
  int GetMaxColumnCount() const { return m_nMaxCols; }
  int IdFromRowCol(int row, int col) const { return static_cast<int>(kFirstPaneId) + 16 * row + col; }
  CWnd* GetPane(int row, int col) const;
  // TRUE when `wnd` is a pane of the current grid, with its place.
  BOOL IsChildPane(CWnd* wnd, int* row, int* col) const;

  void SetRowInfo(int row, int ideal, int min);
  void SetColumnInfo(int col, int ideal, int min);
  void GetRowInfo(int row, int& current, int& min) const;
  void GetColumnInfo(int col, int& current, int& min) const;

  // Places every pane of the grid: each row and column but the last gets its ideal size, the
  // last the rest; a bar of m_cxSplitterGap (m_cySplitterGap) lies between them.
  virtual void RecalcLayout();

  // The pane with the focus, or null.
  virtual CWnd* GetActivePane(int* row = nullptr, int* col = nullptr);
  virtual void SetActivePane(int row, int col, CWnd* wnd = nullptr);

  // Draws one part of the splitter; without a DC the part is only invalidated.
  virtual void OnDrawSplitter(CDC* dc, ESplitType type, const CRect& rect);

  // The bar the user is dragging: 0 none, else 1 + index of a vertical (column) bar or
  // -(1 + index) of a horizontal (row) bar.
  int TrackingBar() const { return m_tracking; }

 protected:
  struct RowColInfo {
    int nMinSize = 0;
    int nIdealSize = 0;
    int nCurSize = 0;
  };

  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnCaptureChanged(CWnd* wnd) override;

  // The bar under a client point (see TrackingBar for the encoding), 0 none.
  int HitBar(CPoint point) const;
  CRect BarRect(int bar) const;
  // Creates pane windows from m_pContext for every slot of the grid that has none.
  BOOL CreateMissingViews(int fromRow, int fromCol);

  int m_nMaxRows = 1;
  int m_nMaxCols = 1;
  int m_nRows = 0;
  int m_nCols = 0;
  SIZE m_sizeMin{1, 1};
  int m_cxSplitter = 7;
  int m_cySplitter = 7;
  int m_cxSplitterGap = 7;
  int m_cySplitterGap = 7;
  int m_cxBorder = 2;
  int m_cyBorder = 2;
  std::vector<RowColInfo> m_rowInfo;
  std::vector<RowColInfo> m_colInfo;
  CCreateContext m_context;
  // The pane windows this splitter made, by id; a derived splitter may keep them hidden.
  std::map<int, std::unique_ptr<CWnd>> m_views;

 private:
  void DrawTrackingBand();
  static void Layout(std::vector<RowColInfo>& info, int count, int available, int gap);

  int m_tracking = 0;
  CRect m_band;
  int m_trackOffset = 0;
};
