#include "board/whiteboard/SplitterWndExEx.h"

#include "board/camera/LumbrixWnd.h"
#include "courseware/WBOfficeWnd.h"
#include "platform/ui/gdi/Pen.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/window/WinStyles.h"

CSplitterWndExEx::CSplitterWndExEx() {
  m_cxSplitter = m_cySplitter = 2;
  m_cxSplitterGap = m_cySplitterGap = 2;
  m_cxBorder = m_cyBorder = 0;
}

BOOL CSplitterWndExEx::Create(CWnd* parent, int maxRows, int maxCols, SIZE min, CCreateContext* context,
                              DWORD style, UINT id) {
  m_minSize = min;
  return CSplitterWnd::Create(parent, maxRows, maxCols, SIZE{1, 1}, context, style, id);
}

BOOL CSplitterWndExEx::CreateView(int row, int col, const CViewClass& viewClass, SIZE initial,
                                  CCreateContext* context) {
  if (row < 0 || col < 0 || row >= m_nMaxRows || col >= m_nMaxCols) return FALSE;
  SetColumnInfo(col, initial.cx, 1);
  SetRowInfo(row, initial.cy, 1);
  CCreateContext made;
  if (!context) {
    made.m_pNewViewClass = viewClass;
    made.m_pLastView = GetActivePane();
  }
  const int id = IdFromRowCol(row, col);
  if (CWnd* kept = GetDlgItem(id)) {
    // A pane that went with its row or column comes back as it was.
    if (!context) kept->SendMessage(WM_INITIALUPDATE);
    return TRUE;
  }
  if (!CSplitterWnd::CreateView(row, col, viewClass, initial, context ? context : &made)) return FALSE;
  if (!context) GetDlgItem(id)->SendMessage(WM_INITIALUPDATE);
  return TRUE;
}

void CSplitterWndExEx::DeleteView(int row, int col) {
  CWnd* pane = GetPane(row, col);
  if (!pane) return;
  if (pane == GetActivePane()) {
    // The next pane in the grid takes the focus; the pane itself stays, hidden by its page.
    const int count = m_nRows * m_nCols;
    const int at = row * m_nCols + col;
    for (int step = 1; step < count; ++step) {
      const int next = (at + step) % count;
      CWnd* other = GetPane(next / m_nCols, next % m_nCols);
      if (other && other != pane) {
        other->SetFocus();
        break;
      }
    }
  }
}

void CSplitterWndExEx::OnDrawSplitter(CDC* dc, ESplitType type, const CRect& rect) {
  if (!dc) {
    RedrawWindow(&rect, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
    return;
  }
  if (type != splitBar && type != splitBorder) {
    CSplitterWnd::OnDrawSplitter(dc, type, rect);
    return;
  }
  CPen black(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* old = dc->SelectObject(&black);
  dc->Rectangle(&rect);
  dc->SelectObject(old);
}

void CSplitterWndExEx::RefreshPanes() {
  for (int row = 0; row < m_nMaxRows; ++row) {
    for (int col = 0; col < m_nMaxCols; ++col) {
      auto* pane = dynamic_cast<CLumbrixWnd*>(GetDlgItem(IdFromRowCol(row, col)));
      if (!pane) continue;
      pane->Invalidate(FALSE);
      if (pane->m_pOfficeWnd && pane->m_pOfficeWnd->m_hWnd) pane->m_pOfficeWnd->RecalcLayout();
      CPlayCtrlWnd& render = pane->m_picture.GetRenderWnd();
      if (render.m_hWnd) render.Invalidate(FALSE);
    }
  }
}

void CSplitterWndExEx::OnLButtonUp(UINT flags, CPoint point) {
  CSplitterWnd::OnLButtonUp(flags, point);
  RefreshPanes();
}

void CSplitterWndExEx::OnTimer(UINT_PTR id) {
  if (id != kRefreshTimer) {
    CSplitterWnd::OnTimer(id);
    return;
  }
  KillTimer(id);
  RefreshPanes();
}
