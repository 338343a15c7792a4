#include "platform/ui/window/SplitterWnd.h"

#include <algorithm>

#include "platform/ui/gdi/Brush.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/window/WinStyles.h"
#include "platform/ui/window/WindowClass.h"

namespace {

constexpr char kSplitterClass[] = "VelmarSplitter";
constexpr char kBandClass[] = "VelmarSplitterBand";
// Below the pane ids, so no grid ever reaches it.
constexpr int kBandId = 0xE8FF;

// The band that follows the mouse while a bar is dragged. It is a child laid over the panes,
// so it shows above them without drawing into their pictures.
class TrackingBand : public CWnd {
 protected:
  void OnPaint() override {
    PAINTSTRUCT ps;
    CDC* dc = BeginPaint(&ps);
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, RGB(96, 96, 96));
    EndPaint(&ps);
  }
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void PostNcDestroy() override { delete this; }
};

BOOL RegisterClassOnce(const char* name, const char* cursor) {
  WNDCLASS wc;
  wc.style = CS_DBLCLKS;
  wc.hCursor = LoadCursor(nullptr, cursor);
  wc.lpszClassName = name;
  return AfxRegisterClass(&wc);
}

}  // namespace

CSplitterWnd::CSplitterWnd() = default;

CSplitterWnd::~CSplitterWnd() {
  // The panes go before the splitter's own window: their destruction may still ask it things.
  m_views.clear();
}

BOOL CSplitterWnd::Create(CWnd* parent, int maxRows, int maxCols, SIZE min, CCreateContext* context, DWORD style,
                          UINT id) {
  if (!parent || maxRows < 1 || maxCols < 1 || maxRows > 16 || maxCols > 16) return FALSE;
  m_nMaxRows = maxRows;
  m_nMaxCols = maxCols;
  m_sizeMin = min;
  m_rowInfo.assign(static_cast<std::size_t>(maxRows), RowColInfo{min.cy, 0, 0});
  m_colInfo.assign(static_cast<std::size_t>(maxCols), RowColInfo{min.cx, 0, 0});
  if (context) m_context = *context;
  if (!RegisterClassOnce(kSplitterClass, IDC_ARROW)) return FALSE;
  // The dynamic-split bit means nothing to the window system.
  const DWORD windowStyle = (style & ~SPLS_DYNAMIC_SPLIT) | WS_CHILD | WS_CLIPCHILDREN;
  if (!CWnd::Create(kSplitterClass, "", windowStyle, CRect(0, 0, 0, 0), parent, id)) return FALSE;
  m_nRows = 1;
  m_nCols = 1;
  if (!CreateView(0, 0, m_context.m_pNewViewClass, SIZE{0, 0}, context)) {
    DestroyWindow();
    return FALSE;
  }
  RecalcLayout();
  return TRUE;
}

int CSplitterWnd::OnCreate(LPCREATESTRUCT cs) { return CWnd::OnCreate(cs); }

BOOL CSplitterWnd::CreateView(int row, int col, const CViewClass& viewClass, SIZE initial, CCreateContext* context) {
  (void)context;
  if (row < 0 || col < 0 || row >= m_nMaxRows || col >= m_nMaxCols || !viewClass) return FALSE;
  m_colInfo[static_cast<std::size_t>(col)].nIdealSize = initial.cx;
  m_rowInfo[static_cast<std::size_t>(row)].nIdealSize = initial.cy;
  const int id = IdFromRowCol(row, col);
  std::unique_ptr<CWnd> view = viewClass(this, static_cast<UINT>(id), WS_CHILD | WS_VISIBLE);
  if (!view || !view->m_hWnd) return FALSE;
  m_views[id] = std::move(view);
  return TRUE;
}

void CSplitterWnd::DeleteView(int row, int col) {
  CWnd* pane = GetPane(row, col);
  if (!pane) return;
  if (pane == GetActivePane()) {
    for (int r = 0; r < m_nRows; ++r) {
      for (int c = 0; c < m_nCols; ++c) {
        CWnd* next = GetPane(r, c);
        if (next && next != pane) {
          next->SetFocus();
          r = m_nRows;
          break;
        }
      }
    }
  }
  const int id = IdFromRowCol(row, col);
  auto owned = m_views.find(id);
  if (owned != m_views.end()) {
    m_views.erase(owned);
  } else {
    pane->DestroyWindow();
  }
}

BOOL CSplitterWnd::SplitColumn(int cxBefore) {
  if (m_nCols >= m_nMaxCols || !m_hWnd) return FALSE;
  RowColInfo& last = m_colInfo[static_cast<std::size_t>(m_nCols - 1)];
  cxBefore = std::max(cxBefore, 0);
  const int cxNew = std::max(last.nCurSize - cxBefore - m_cxSplitterGap, 0);
  last.nIdealSize = cxBefore;
  const int col = m_nCols++;
  for (int row = 0; row < m_nRows; ++row) {
    if (!CreateView(row, col, m_context.m_pNewViewClass, SIZE{cxNew, m_rowInfo[static_cast<std::size_t>(row)].nCurSize},
                    nullptr)) {
      // The smaller grid stays: the panes made for the new column go again.
      for (int made = 0; made < row; ++made) DeleteView(made, col);
      --m_nCols;
      RecalcLayout();
      return FALSE;
    }
  }
  RecalcLayout();
  return TRUE;
}

BOOL CSplitterWnd::SplitRow(int cyBefore) {
  if (m_nRows >= m_nMaxRows || !m_hWnd) return FALSE;
  RowColInfo& last = m_rowInfo[static_cast<std::size_t>(m_nRows - 1)];
  cyBefore = std::max(cyBefore, 0);
  const int cyNew = std::max(last.nCurSize - cyBefore - m_cySplitterGap, 0);
  last.nIdealSize = cyBefore;
  const int row = m_nRows++;
  for (int col = 0; col < m_nCols; ++col) {
    if (!CreateView(row, col, m_context.m_pNewViewClass, SIZE{m_colInfo[static_cast<std::size_t>(col)].nCurSize, cyNew},
                    nullptr)) {
      for (int made = 0; made < col; ++made) DeleteView(row, made);
      --m_nRows;
      RecalcLayout();
      return FALSE;
    }
  }
  RecalcLayout();
  return TRUE;
}

void CSplitterWnd::DeleteColumn(int col) {
  if (m_nCols < 2 || col < 0 || col >= m_nCols) return;
  for (int row = 0; row < m_nRows; ++row) DeleteView(row, col);
  // The columns after it move one place to the left, ids and all.
  for (int c = col + 1; c < m_nCols; ++c) {
    for (int row = 0; row < m_nRows; ++row) {
      if (CWnd* pane = GetPane(row, c)) pane->SetDlgCtrlID(IdFromRowCol(row, c - 1));
      auto owned = m_views.find(IdFromRowCol(row, c));
      if (owned != m_views.end()) {
        m_views[IdFromRowCol(row, c - 1)] = std::move(owned->second);
        m_views.erase(owned);
      }
    }
    m_colInfo[static_cast<std::size_t>(c - 1)] = m_colInfo[static_cast<std::size_t>(c)];
  }
  --m_nCols;
  RecalcLayout();
}

void CSplitterWnd::DeleteRow(int row) {
  if (m_nRows < 2 || row < 0 || row >= m_nRows) return;
  for (int col = 0; col < m_nCols; ++col) DeleteView(row, col);
  for (int r = row + 1; r < m_nRows; ++r) {
    for (int col = 0; col < m_nCols; ++col) {
      if (CWnd* pane = GetPane(r, col)) pane->SetDlgCtrlID(IdFromRowCol(r - 1, col));
      auto owned = m_views.find(IdFromRowCol(r, col));
      if (owned != m_views.end()) {
        m_views[IdFromRowCol(r - 1, col)] = std::move(owned->second);
        m_views.erase(owned);
      }
    }
    m_rowInfo[static_cast<std::size_t>(r - 1)] = m_rowInfo[static_cast<std::size_t>(r)];
  }
  --m_nRows;
  RecalcLayout();
}

CWnd* CSplitterWnd::GetPane(int row, int col) const {
  if (!m_hWnd || row < 0 || col < 0 || row >= m_nMaxRows || col >= m_nMaxCols) return nullptr;
  return GetDlgItem(IdFromRowCol(row, col));
}

BOOL CSplitterWnd::IsChildPane(CWnd* wnd, int* row, int* col) const {
  if (!wnd || !m_hWnd) return FALSE;
  for (int r = 0; r < m_nRows; ++r) {
    for (int c = 0; c < m_nCols; ++c) {
      CWnd* pane = GetPane(r, c);
      if (pane && pane->m_hWnd == wnd->m_hWnd) {
        if (row) *row = r;
        if (col) *col = c;
        return TRUE;
      }
    }
  }
  return FALSE;
}

void CSplitterWnd::SetRowInfo(int row, int ideal, int min) {
  if (row < 0 || row >= m_nMaxRows) return;
  m_rowInfo[static_cast<std::size_t>(row)].nIdealSize = ideal;
  m_rowInfo[static_cast<std::size_t>(row)].nMinSize = min;
}

void CSplitterWnd::SetColumnInfo(int col, int ideal, int min) {
  if (col < 0 || col >= m_nMaxCols) return;
  m_colInfo[static_cast<std::size_t>(col)].nIdealSize = ideal;
  m_colInfo[static_cast<std::size_t>(col)].nMinSize = min;
}

void CSplitterWnd::GetRowInfo(int row, int& current, int& min) const {
  current = min = 0;
  if (row < 0 || row >= m_nMaxRows) return;
  current = m_rowInfo[static_cast<std::size_t>(row)].nCurSize;
  min = m_rowInfo[static_cast<std::size_t>(row)].nMinSize;
}

void CSplitterWnd::GetColumnInfo(int col, int& current, int& min) const {
  current = min = 0;
  if (col < 0 || col >= m_nMaxCols) return;
  current = m_colInfo[static_cast<std::size_t>(col)].nCurSize;
  min = m_colInfo[static_cast<std::size_t>(col)].nMinSize;
}

void CSplitterWnd::Layout(std::vector<RowColInfo>& info, int count, int available, int gap) {
  int pos = 0;
  for (int i = 0; i < count; ++i) {
    RowColInfo& slot = info[static_cast<std::size_t>(i)];
    const int room = std::max(available - pos, 0);
    if (i == count - 1) {
      slot.nCurSize = room;
    } else {
      // A pane smaller than its minimum would be unusable; it takes the minimum while there
      // is room and gives way to the last one otherwise.
      int size = std::max(slot.nIdealSize, slot.nMinSize);
      size = std::min(size, std::max(room - gap, 0));
      slot.nCurSize = size;
    }
    pos += slot.nCurSize + gap;
  }
}

void CSplitterWnd::RecalcLayout() {
  if (!m_hWnd || m_nRows < 1 || m_nCols < 1) return;
  CRect client;
  GetClientRect(&client);
  Layout(m_colInfo, m_nCols, client.Width() - 2 * m_cxBorder, m_cxSplitterGap);
  Layout(m_rowInfo, m_nRows, client.Height() - 2 * m_cyBorder, m_cySplitterGap);
  int y = m_cyBorder;
  for (int row = 0; row < m_nRows; ++row) {
    const int cy = m_rowInfo[static_cast<std::size_t>(row)].nCurSize;
    int x = m_cxBorder;
    for (int col = 0; col < m_nCols; ++col) {
      const int cx = m_colInfo[static_cast<std::size_t>(col)].nCurSize;
      if (CWnd* pane = GetPane(row, col)) {
        CRect now;
        pane->GetWindowRect(&now);
        ScreenToClient(&now);
        if (now != CRect(x, y, x + cx, y + cy)) pane->MoveWindow(x, y, cx, cy, TRUE);
      }
      x += cx + m_cxSplitterGap;
    }
    y += cy + m_cySplitterGap;
  }
  Invalidate(FALSE);
}

CRect CSplitterWnd::BarRect(int bar) const {
  CRect client;
  GetClientRect(&client);
  if (bar > 0) {
    int x = m_cxBorder;
    for (int i = 0; i < bar; ++i) x += m_colInfo[static_cast<std::size_t>(i)].nCurSize + (i + 1 < bar ? m_cxSplitterGap : 0);
    return CRect(x, client.top + m_cyBorder, x + m_cxSplitterGap, client.bottom - m_cyBorder);
  }
  if (bar < 0) {
    int y = m_cyBorder;
    for (int i = 0; i < -bar; ++i) y += m_rowInfo[static_cast<std::size_t>(i)].nCurSize + (i + 1 < -bar ? m_cySplitterGap : 0);
    return CRect(client.left + m_cxBorder, y, client.right - m_cxBorder, y + m_cySplitterGap);
  }
  return CRect();
}

int CSplitterWnd::HitBar(CPoint point) const {
  // Bars of a few pixels are hard to hit; the grip reaches a little either side.
  constexpr int kSlop = 2;
  for (int i = 1; i < m_nCols; ++i) {
    CRect r = BarRect(i);
    r.InflateRect(kSlop, 0);
    if (r.PtInRect(point)) return i;
  }
  for (int i = 1; i < m_nRows; ++i) {
    CRect r = BarRect(-i);
    r.InflateRect(0, kSlop);
    if (r.PtInRect(point)) return -i;
  }
  return 0;
}

CWnd* CSplitterWnd::GetActivePane(int* row, int* col) {
  CWnd* focus = CWnd::GetFocus();
  return focus && IsChildPane(focus, row, col) ? focus : nullptr;
}

void CSplitterWnd::SetActivePane(int row, int col, CWnd* wnd) {
  CWnd* pane = wnd ? wnd : GetPane(row, col);
  if (pane) pane->SetFocus();
}

void CSplitterWnd::OnDrawSplitter(CDC* dc, ESplitType type, const CRect& rect) {
  if (!dc) {
    RedrawWindow(&rect, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
    return;
  }
  switch (type) {
    case splitBorder:
      dc->Draw3dRect(&rect, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHILIGHT));
      break;
    default:
      dc->FillSolidRect(&rect, GetSysColor(COLOR_3DFACE));
      break;
  }
}

void CSplitterWnd::OnPaint() {
  PAINTSTRUCT ps;
  CDC* dc = BeginPaint(&ps);
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, GetSysColor(COLOR_3DFACE));
  for (int i = 1; i < m_nCols; ++i) OnDrawSplitter(dc, splitBar, BarRect(i));
  for (int i = 1; i < m_nRows; ++i) OnDrawSplitter(dc, splitBar, BarRect(-i));
  if (m_cxBorder > 0 || m_cyBorder > 0) OnDrawSplitter(dc, splitBorder, client);
  EndPaint(&ps);
}

void CSplitterWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (type != SIZE_MINIMIZED) RecalcLayout();
}

BOOL CSplitterWnd::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  if (wnd == this && hitTest == HTCLIENT) {
    CPoint point;
    GetCursorPos(&point);
    ScreenToClient(&point);
    const int bar = m_tracking ? m_tracking : HitBar(point);
    if (bar != 0) {
      SetCursor(LoadCursor(nullptr, bar > 0 ? IDC_SIZEWE : IDC_SIZENS));
      return TRUE;
    }
  }
  return CWnd::OnSetCursor(wnd, hitTest, message);
}

void CSplitterWnd::DrawTrackingBand() {
  CWnd* shown = GetDlgItem(kBandId);
  if (!m_tracking) {
    if (shown) shown->DestroyWindow();
    return;
  }
  if (!shown) {
    if (!RegisterClassOnce(kBandClass, m_tracking > 0 ? IDC_SIZEWE : IDC_SIZENS)) return;
    auto* made = new TrackingBand;  // owned by its window: it deletes itself in PostNcDestroy
    if (!made->Create(kBandClass, "", WS_CHILD, m_band, this, kBandId)) {
      delete made;
      return;
    }
    shown = made;
  }
  shown->SetWindowPos(&CWnd::wndTop, m_band.left, m_band.top, m_band.Width(), m_band.Height(),
                      SWP_SHOWWINDOW | SWP_NOACTIVATE);
  shown->UpdateWindow();
}

void CSplitterWnd::OnLButtonDown(UINT flags, CPoint point) {
  const int bar = HitBar(point);
  if (bar == 0) {
    CWnd::OnLButtonDown(flags, point);
    return;
  }
  m_tracking = bar;
  m_band = BarRect(bar);
  m_trackOffset = bar > 0 ? point.x - m_band.left : point.y - m_band.top;
  SetCapture();
  DrawTrackingBand();
}

void CSplitterWnd::OnMouseMove(UINT flags, CPoint point) {
  if (!m_tracking) {
    CWnd::OnMouseMove(flags, point);
    return;
  }
  CRect client;
  GetClientRect(&client);
  if (m_tracking > 0) {
    // The band stays between the neighbouring panes' minimum sizes.
    const int i = m_tracking - 1;
    const CRect bar = BarRect(m_tracking);
    const int lo = bar.left - m_colInfo[static_cast<std::size_t>(i)].nCurSize + m_colInfo[static_cast<std::size_t>(i)].nMinSize;
    const int hi = bar.right + m_colInfo[static_cast<std::size_t>(i + 1)].nCurSize -
                   m_colInfo[static_cast<std::size_t>(i + 1)].nMinSize - m_cxSplitterGap;
    const int left = std::clamp(static_cast<int>(point.x) - m_trackOffset, lo, std::max(lo, hi));
    m_band.OffsetRect(left - m_band.left, 0);
  } else {
    const int i = -m_tracking - 1;
    const CRect bar = BarRect(m_tracking);
    const int lo = bar.top - m_rowInfo[static_cast<std::size_t>(i)].nCurSize + m_rowInfo[static_cast<std::size_t>(i)].nMinSize;
    const int hi = bar.bottom + m_rowInfo[static_cast<std::size_t>(i + 1)].nCurSize -
                   m_rowInfo[static_cast<std::size_t>(i + 1)].nMinSize - m_cySplitterGap;
    const int top = std::clamp(static_cast<int>(point.y) - m_trackOffset, lo, std::max(lo, hi));
    m_band.OffsetRect(0, top - m_band.top);
  }
  DrawTrackingBand();
}

void CSplitterWnd::OnLButtonUp(UINT flags, CPoint point) {
  if (!m_tracking) {
    CWnd::OnLButtonUp(flags, point);
    return;
  }
  const int bar = m_tracking;
  const CRect was = BarRect(bar);
  m_tracking = 0;
  DrawTrackingBand();
  if (bar > 0) {
    RowColInfo& before = m_colInfo[static_cast<std::size_t>(bar - 1)];
    before.nIdealSize = std::max(before.nCurSize + m_band.left - was.left, 0);
  } else {
    RowColInfo& before = m_rowInfo[static_cast<std::size_t>(-bar - 1)];
    before.nIdealSize = std::max(before.nCurSize + m_band.top - was.top, 0);
  }
  ReleaseCapture();
  RecalcLayout();
}

void CSplitterWnd::OnCaptureChanged(CWnd* wnd) {
  // Capture taken away mid-drag: the drag is abandoned, the layout stays as it was.
  if (m_tracking && wnd != this) {
    m_tracking = 0;
    DrawTrackingBand();
  }
  CWnd::OnCaptureChanged(wnd);
}
