// CPJListCtrl: painting the report and icon views through memory bitmaps.
#include <algorithm>
#include <cstdio>

#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/Pen.h"
#include "skin/list/CPJListCtrl.h"

namespace {

constexpr COLORREF kHeaderTextColor = RGB(102, 102, 102);
constexpr COLORREF kCellTextColor = RGB(76, 96, 122);
constexpr COLORREF kDividerLeftColor = RGB(209, 230, 239);
constexpr COLORREF kDividerRightColor = RGB(234, 244, 248);
constexpr COLORREF kGridColor = RGB(218, 229, 235);
constexpr COLORREF kSortArrowColor = RGB(80, 165, 255);
constexpr UINT kCellTextFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

void Line(CDC* dc, COLORREF color, int x1, int y1, int x2, int y2) {
  CPen pen(PS_SOLID, 1, color);
  CPen* old = dc->SelectObject(&pen);
  dc->MoveTo(x1, y1);
  dc->LineTo(x2, y2);
  dc->SelectObject(old);
}

// The rectangle in the fill colour inside a 1-px frame.
void FramedFill(CDC* dc, const CRect& rect, COLORREF frame, COLORREF fill) {
  CPen pen(PS_SOLID, 1, frame);
  CBrush brush(fill);
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&brush);
  dc->Rectangle(&rect);
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}

// A memory DC over a fresh bitmap.
struct Buffer {
  explicit Buffer(CSize size) {
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateBitmap(size.cx, size.cy, 1, 32, nullptr);
    old = dc.SelectObject(&bitmap);
  }
  ~Buffer() { dc.SelectObject(old); }
  CDC dc;
  CBitmap bitmap;
  CBitmap* old = nullptr;
};

}  // namespace

void CPJListCtrl::Paint() {
  PAINTSTRUCT ps;
  CDC* screen = BeginPaint(&ps);
  CRect client;
  GetClientRect(&client);
  if (screen && client.Width() > 0 && client.Height() > 0) {
    if (CDC* dc = BeginBuffer(m_paintBuffer, client.Size())) {
      if (m_viewMode == kReportView) {
        DrawReport(dc);
      } else if (m_viewMode == kIconView) {
        DrawIconView(dc);
      }
      screen->BitBlt(0, 0, client.Width(), client.Height(), dc, 0, 0, SRCCOPY);
      EndBuffer(*m_paintBuffer);
    }
  }
  EndPaint(&ps);
  m_selectionDirty = FALSE;
  if (m_firstPaint) {
    m_firstPaint = FALSE;
    SendMessage(WM_PJLIST_FIRSTPAINT, reinterpret_cast<WPARAM>(GetSafeHwnd()), GetDlgCtrlID());
  }
}

CDC* CPJListCtrl::BeginBuffer(std::unique_ptr<PaintBuffer>& buffer, CSize size) {
  if (!buffer || buffer->size != size) {
    buffer.reset();
    auto made = std::make_unique<PaintBuffer>();
    if (!made->dc.CreateCompatibleDC(nullptr) || !made->bitmap.CreateBitmap(size.cx, size.cy, 1, 32, nullptr)) {
      return nullptr;
    }
    made->old = made->dc.SelectObject(&made->bitmap);
    made->size = size;
    buffer = std::move(made);
  }
  // A hook that leaves a pen, a font or a colour selected changes nothing for the next paint.
  buffer->saved = buffer->dc.SaveDC();
  return &buffer->dc;
}

void CPJListCtrl::EndBuffer(PaintBuffer& buffer) {
  if (buffer.saved > 0) buffer.dc.RestoreDC(buffer.saved);
  buffer.saved = 0;
}

BOOL CPJListCtrl::OnEraseBkgndHook(CDC*) { return TRUE; }

BOOL CPJListCtrl::DrawReport(CDC* dc) {
  if (!DrawReportBackground(dc) || !DrawHeader(dc)) return FALSE;
  CRect client;
  GetClientRect(&client);
  // Rows go into a copy, of which only the part under the header comes back: a row
  // scrolled half under the header never covers it.
  CDC* rows = BeginBuffer(m_itemsBuffer, client.Size());
  if (!rows) return FALSE;
  rows->BitBlt(0, 0, client.Width(), client.Height(), dc, 0, 0, SRCCOPY);
  const int top = std::max(m_headerHeight, 0) + 1;
  const BOOL drawn = DrawReportItems(rows) && DrawRubberBand(rows) &&
                     dc->BitBlt(client.left + 1, top, client.Width() - 2, client.bottom - 1 - top, rows,
                                client.left + 1, top, SRCCOPY);
  EndBuffer(*m_itemsBuffer);
  return drawn;
}

BOOL CPJListCtrl::DrawReportBackground(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  FramedFill(dc, client, m_borderColor, m_bkColor);
  if (m_headerHeight > 0) {
    dc->FillSolidRect(client.left, client.top, client.Width(), m_headerHeight + 2, m_headerBkColor);
    Line(dc, m_borderColor, client.left, m_headerHeight + 1, client.right, m_headerHeight + 1);
  }
  return TRUE;
}

BOOL CPJListCtrl::DrawHeader(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  int x = 1 - m_hScroll.pos;
  for (int i = 0; i < static_cast<int>(m_columns.size()); ++i) {
    PJLISTCTRL_DATA_COL& c = m_columns[i];
    if (!c.visible) continue;
    c.bestWidth = 0;
    const int left = x;
    x += std::max(c.width, 2);
    c.rightEdge = x;
    c.drawn = 0;
    if (m_headerHeight > 0 && x > 0 && left < client.right - 1) {
      if (!DrawHeaderColumn(dc, i, RECT{left, 1, x, m_headerHeight + 1}, c)) return FALSE;
      c.drawn = 1;
    }
    if (x > 0 && x < client.right - 1) {
      const int bottom = m_fullHeightDividers ? client.bottom - 1 : m_headerHeight - 1;
      Line(dc, kDividerLeftColor, x - 1, client.top + 1, x - 1, bottom);
      Line(dc, kDividerRightColor, x, client.top + 1, x, bottom);
    }
    x += 1;
  }
  return TRUE;
}

BOOL CPJListCtrl::DrawHeaderColumn(CDC* dc, int column, const RECT& rect, const PJLISTCTRL_DATA_COL& record) {
  if (!DrawSortArrow(dc, column, rect)) return FALSE;
  CFont* old = m_font ? dc->SelectObject(m_font) : nullptr;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColor = dc->SetTextColor(kHeaderTextColor);
  RECT text{rect.left + 10, rect.top, rect.right - 4, rect.bottom};
  dc->DrawText(record.title, &text, record.textFormat);
  const int width = record.title.empty() ? 0 : dc->GetTextExtent(record.title).cx;
  dc->SetTextColor(oldColor);
  dc->SetBkMode(oldMode);
  if (old) dc->SelectObject(old);
  UpdateBestColumnWidth(column, width + 14);
  return TRUE;
}

BOOL CPJListCtrl::DrawSortArrow(CDC* dc, int column, const RECT& rect) {
  if (column != m_sortColumn) return TRUE;
  const int m = (rect.top + rect.bottom - 5) / 2;
  const int r = rect.right;
  const POINT up[] = {{r - 14, m}, {r - 18, m + 5}, {r - 10, m + 5}};
  const POINT down[] = {{r - 14, m + 6}, {r - 17, m + 2}, {r - 10, m + 2}};
  CPen pen(PS_SOLID, 1, kSortArrowColor);
  CBrush brush(kSortArrowColor);
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&brush);
  dc->Polygon(m_sortAscending ? up : down, 3);
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
  return TRUE;
}

BOOL CPJListCtrl::DrawEmpty(CDC*) { return FALSE; }

BOOL CPJListCtrl::DrawReportItems(CDC* dc) {
  if (m_items.empty() && DrawEmpty(dc)) return TRUE;
  CRect client;
  GetClientRect(&client);
  const int headerBottom = m_headerHeight > 0 ? m_headerHeight + 1 : 1;
  int y = headerBottom - m_vScroll.pos;
  m_firstVisibleItem = m_lastVisibleItem = m_focusedItem = -1;
  m_selection.clear();
  bool stopped = false;
  for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
    PJLISTCTRL_DATA_ITEM& item = m_items[i];
    item.visible = 0;
    if ((item.state & PJLIST_STATE_FOCUSED) && m_focusedItem < 0) m_focusedItem = i;
    if (item.state & PJLIST_STATE_SELECTED) m_selection.push_back(static_cast<UINT>(i));
    if (stopped) continue;
    const int top = y;
    const int bottom = y + GetItemHeight(i);
    item.rect.top = top;
    item.rect.bottom = bottom;
    if (bottom < client.bottom) {
      if (bottom > headerBottom) {
        if (m_firstVisibleItem < 0) m_firstVisibleItem = i;
        m_lastVisibleItem = i;
        item.visible = 1;
        if (!DrawReportItem(dc, i, top, bottom)) return FALSE;
        if (m_gridLines) Line(dc, kGridColor, 3, bottom, client.right - 3, bottom);
        Line(dc, RGB(255, 255, 255), 3, bottom + 1, client.right - 3, bottom + 1);
      }
      y = bottom + Gap();
    } else if (top >= client.bottom) {
      stopped = true;
    } else {
      if (m_firstVisibleItem < 0) m_firstVisibleItem = i;
      m_lastVisibleItem = i;
      item.visible = 1;
      if (!DrawReportItem(dc, i, top, bottom)) return FALSE;
      stopped = true;
    }
  }
  if (!stopped && m_gridLines && m_gridBelowLastRow) {
    while (true) {
      y += m_rowHeight;
      if (y >= client.bottom) break;
      if (y > headerBottom) {
        Line(dc, kGridColor, 3, y, client.right - 3, y);
        Line(dc, RGB(255, 255, 255), 3, y + 1, client.right - 3, y + 1);
      }
      y += 2;
    }
  }
  return TRUE;
}

BOOL CPJListCtrl::DrawReportItem(CDC* dc, int index, int top, int bottom) {
  if (!DrawItemBackground(dc, index, RECT{m_listRect.left, top, m_listRect.right, bottom})) return FALSE;
  for (int c = 0; c < static_cast<int>(m_columns.size()); ++c) {
    const PJLISTCTRL_DATA_COL& column = m_columns[c];
    if (!column.visible || !column.drawn) continue;
    RECT cell{column.rightEdge - std::max(column.width, 2), top, column.rightEdge + (m_fullHeightDividers ? 0 : 1),
              bottom};
    if (!DrawCell(dc, index, c, cell, GetSubItem(index, c).text, m_items[index].data)) return FALSE;
  }
  return TRUE;
}

BOOL CPJListCtrl::DrawItemBackground(CDC* dc, int index, const RECT& rect) {
  if (index < 0 || index >= static_cast<int>(m_items.size())) return FALSE;
  const UINT state = m_items[index].state;
  COLORREF fill;
  if (state & PJLIST_STATE_SELECTED) {
    fill = m_selectFillColor;
  } else if (index == m_hotItem && m_hotColumn >= 0) {
    fill = m_hotFillColor;
  } else if (state & PJLIST_STATE_FOCUSED) {
    fill = m_bkColor;
  } else {
    return TRUE;
  }
  CPen pen(PS_SOLID, 1, m_itemFrameColor);
  CBrush brush(fill);
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&brush);
  dc->RoundRect(rect.left, rect.top, rect.right, rect.bottom, 5, 5);
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
  return TRUE;
}

BOOL CPJListCtrl::DrawCell(CDC* dc, int item, int, const RECT& rect, const std::string& text, ULONG_PTR) {
  if (item >= 0 && item < static_cast<int>(m_items.size()) && (m_items[item].state & PJLIST_STATE_SELECTED)) {
    const COLORREF background = dc->GetBkColor();
    dc->FillSolidRect(&rect, m_selectFillColor);
    dc->SetBkColor(background);
  }
  if (text.empty()) return TRUE;
  CFont* old = m_font ? dc->SelectObject(m_font) : nullptr;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColor = dc->SetTextColor(kCellTextColor);
  RECT r = rect;
  dc->DrawText(text, &r, kCellTextFormat);
  dc->SetTextColor(oldColor);
  dc->SetBkMode(oldMode);
  if (old) dc->SelectObject(old);
  return TRUE;
}

BOOL CPJListCtrl::DrawRubberBand(CDC* dc) {
  if (m_captureMode != kCaptureRubberBand) return TRUE;
  const CRect band = m_rubberBand;
  if (band.Width() <= 0 || band.Height() <= 0) return TRUE;
  Buffer picture(band.Size());
  CPen pen(PS_SOLID, 1, m_bandFrameColor);
  CPen* oldPen = picture.dc.SelectObject(&pen);
  picture.dc.SelectStockObject(NULL_BRUSH);
  picture.dc.Rectangle(0, 0, band.Width(), band.Height());
  picture.dc.SelectObject(oldPen);
  picture.dc.FillSolidRect(1, 1, band.Width() - 2, band.Height() - 2, m_bandFillColor);
  BLENDFUNCTION blend;
  blend.SourceConstantAlpha = 100;
  return dc->AlphaBlend(band.left, band.top, band.Width(), band.Height(), &picture.dc, 0, 0, band.Width(),
                        band.Height(), blend);
}

BOOL CPJListCtrl::DrawIconView(CDC* dc) {
  if (!DrawIconBackground(dc)) return FALSE;
  CRect client;
  GetClientRect(&client);
  CDC* cells = BeginBuffer(m_itemsBuffer, client.Size());
  if (!cells) return FALSE;
  cells->BitBlt(0, 0, client.Width(), client.Height(), dc, 0, 0, SRCCOPY);
  const BOOL drawn = DrawIconItems(cells) && DrawRubberBand(cells) &&
                     dc->BitBlt(m_listRect.left, m_listRect.top, m_listRect.Width(), m_listRect.Height(), cells,
                                m_listRect.left, m_listRect.top, SRCCOPY);
  EndBuffer(*m_itemsBuffer);
  return drawn;
}

BOOL CPJListCtrl::DrawIconBackground(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  FramedFill(dc, client, m_borderColor, m_bkColor);
  return TRUE;
}

BOOL CPJListCtrl::DrawIconItems(CDC* dc) {
  if (m_items.empty() && DrawEmpty(dc)) return TRUE;
  const int originY = m_listRect.top - m_vScroll.pos;
  const int originX = m_listRect.left - m_hScroll.pos;
  m_firstVisibleItem = m_lastVisibleItem = m_focusedItem = -1;
  m_selection.clear();
  if (m_iconsPerRow == 0) return TRUE;
  for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
    PJLISTCTRL_DATA_ITEM& item = m_items[i];
    const int row = i / m_iconsPerRow;
    const int column = i % m_iconsPerRow;
    item.rect.top = originY + m_iconSpacingY + row * (m_iconHeight + m_iconSpacingY);
    item.rect.bottom = item.rect.top + m_iconHeight;
    item.rect.left = originX + m_iconSpacingX + column * (m_iconWidth + m_iconSpacingX);
    item.rect.right = item.rect.left + m_iconWidth;
    item.visible = 0;
    if ((item.state & PJLIST_STATE_FOCUSED) && m_focusedItem < 0) m_focusedItem = i;
    if (item.state & PJLIST_STATE_SELECTED) m_selection.push_back(static_cast<UINT>(i));
    if (IsItemVisible(i)) {
      if (m_firstVisibleItem < 0) m_firstVisibleItem = i;
      m_lastVisibleItem = i;
      item.visible = 1;
      if (!DrawIconItem(dc, i)) return FALSE;
    }
  }
  return TRUE;
}

BOOL CPJListCtrl::DrawIconItem(CDC* dc, int index) {
  if (index < 0 || index >= static_cast<int>(m_items.size())) return FALSE;
  if (!DrawIconItemFrame(dc, index)) return FALSE;
  char text[16];
  std::snprintf(text, sizeof text, "%d", index);
  CFont* old = m_font ? dc->SelectObject(m_font) : nullptr;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColor = dc->SetTextColor(kCellTextColor);
  RECT r = m_items[index].rect;
  dc->DrawText(text, &r, kCellTextFormat);
  dc->SetTextColor(oldColor);
  dc->SetBkMode(oldMode);
  if (old) dc->SelectObject(old);
  return TRUE;
}

BOOL CPJListCtrl::DrawIconItemFrame(CDC* dc, int index) {
  if (index < 0 || index >= static_cast<int>(m_items.size())) return FALSE;
  return DrawItemBackground(dc, index, m_items[index].rect);
}

void CPJListCtrl::DrawCornerFrame(CDC* dc, const RECT& rect, COLORREF color, int, int w, int g) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width < 2 * (w + g) || height < 2 * (w + g)) return;
  CPen pen(PS_SOLID, w, color);
  CPen* old = dc->SelectObject(&pen);
  const auto line = [&](int x1, int y1, int x2, int y2) {
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
  };
  line(rect.left + g, rect.top, rect.right - w - g, rect.top);
  line(rect.left + g, rect.bottom - w, rect.right - w - g, rect.bottom - w);
  line(rect.left, rect.top + g, rect.left, rect.bottom - w - g);
  line(rect.right - w, rect.top + g, rect.right - w, rect.bottom - w - g);
  dc->SelectObject(old);
}

void CPJListCtrl::UpdateBestColumnWidth(int column, int width) {
  if (column < 0 || column >= static_cast<int>(m_columns.size())) return;
  m_columns[column].bestWidth = std::max(m_columns[column].bestWidth, width);
}

int CPJListCtrl::GetBestColumnWidth(int column) {
  if (column < 0 || column >= static_cast<int>(m_columns.size())) return -1;
  return m_columns[column].bestWidth > 0 ? m_columns[column].bestWidth : m_columns[column].minWidth;
}

void CPJListCtrl::OnFirstPaint() {}
