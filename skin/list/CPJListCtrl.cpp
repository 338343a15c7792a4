// CPJListCtrl: construction, columns, items, cells, states, selection and layout.
#include "skin/list/CPJListCtrl.h"

#include <algorithm>

#include "core/Log.h"
#include "platform/ui/window/WindowClass.h"
#include "skin/FontCache.h"

namespace {

std::string& DefaultFace() {
  static std::string face = "宋体";
  return face;
}

constexpr int kHorizontalBar = 0;
constexpr int kVerticalBar = 1;

}  // namespace

void CPJListCtrl::SetDefaultFontFace(const std::string& face) { DefaultFace() = face; }

CPJListCtrl::CPJListCtrl() {
  if (FontCache* cache = GetFontCache()) {
    m_font = cache->GetFont(FontDesc(DefaultFace(), -12, FW_NORMAL, 0, 0, 0, 0, 0, 0, 134));
    m_boldFont = cache->GetFont(FontDesc(DefaultFace(), -12, FW_BOLD, 0, 0, 0, 0, 0, 0, 134));
  }
}

CPJListCtrl::~CPJListCtrl() {
  ResetSelection();
  while (!m_items.empty()) {
    FreeItemValues(m_items.front());
    m_items.erase(m_items.begin());
  }
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CPJListCtrl::Create(CWnd* parent, const RECT& rect, UINT id, BOOL registerDropTarget, BOOL pressSelect,
                         int viewMode, int) {
  const char* className = AfxRegisterWndClass(CS_DBLCLKS);
  if (!CWnd::Create(className, "CPJListCtrl", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP, rect,
                    parent, id)) {
    LogInfo("CPJListCtrl::Create: the window could not be created");
    return FALSE;
  }
  m_pressSelect = pressSelect;
  SetViewMode(viewMode);
  if (registerDropTarget) m_dropTarget.Register(this);
  SetScrollBar(kHorizontalBar, 0, 0);
  SetScrollBar(kVerticalBar, 0, 0);
  m_bkColor = RGB(246, 249, 250);
  m_headerBkColor = RGB(230, 237, 245);
  m_borderColor = RGB(143, 171, 193);
  EnableToolTips(TRUE);
  return TRUE;
}

// ---- scroll bars ----

void CPJListCtrl::SetScrollBar(int bar, int max, int page) {
  ScrollState& s = bar == kHorizontalBar ? m_hScroll : m_vScroll;
  s.max = std::max(0, max);
  s.page = std::max(0, page);
  SetScrollPosition(bar, s.pos);
}

void CPJListCtrl::SetIconScrollRange(int max, int page) {
  SetScrollBar(kHorizontalBar, 0, 0);
  SetScrollBar(kVerticalBar, max, page);
}

void CPJListCtrl::SetScrollPosition(int bar, int pos) {
  ScrollState& s = bar == kHorizontalBar ? m_hScroll : m_vScroll;
  // As the system clamps: the last position shows the end of the range in the page.
  const int limit = std::max(0, s.max - std::max(s.page, 1) + 1);
  s.pos = std::clamp(pos, 0, limit);
  // The window's own bar shows the same state; it hides while there is nothing to scroll.
  if (!GetSafeHwnd()) return;
  SCROLLINFO info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMax = s.max;
  info.nPage = static_cast<UINT>(s.page);
  info.nPos = s.pos;
  CWnd::SetScrollInfo(bar == kHorizontalBar ? SB_HORZ : SB_VERT, &info, TRUE);
}

int CPJListCtrl::ScrollPosition(int bar) const { return bar == kHorizontalBar ? m_hScroll.pos : m_vScroll.pos; }

// ---- columns ----

int CPJListCtrl::InsertColumn(int index, const std::string& title, int width, int minWidth, UINT textFormat) {
  if (index < 0 || index > static_cast<int>(m_columns.size())) return -1;
  PJLISTCTRL_DATA_COL column;
  column.title = title;
  column.width = width;
  column.initialWidth = width;
  column.minWidth = std::max(minWidth, 0);
  column.textFormat = textFormat;
  column.columnNumber = m_columnCounter++;
  m_columns.insert(m_columns.begin() + index, column);
  RefreshLayout();
  return index;
}

BOOL CPJListCtrl::ResizeColumn(int column, int x) {
  if (column < 0 || column >= static_cast<int>(m_columns.size())) return FALSE;
  PJLISTCTRL_DATA_COL& c = m_columns[column];
  const int edge = c.rightEdge - 1;
  if (x == edge) return FALSE;
  c.width = x > edge ? c.width + (x - edge) : std::max(c.minWidth, c.width - (edge - x));
  RefreshLayout();
  return TRUE;
}

// ---- items ----

int CPJListCtrl::InsertItem(int index, const std::string& text, int height) {
  const int count = static_cast<int>(m_items.size());
  if (m_columns.empty() || index > count) return -1;
  PJLISTCTRL_DATA_ITEM item;
  item.height = height < 1 ? m_rowHeight : height;
  const int at = index < 0 ? count : index;
  m_items.insert(m_items.begin() + at, std::move(item));
  SetItemText(at, 0, text);
  RefreshLayout();
  return at;
}

int CPJListCtrl::AppendItem(const PJLISTCTRL_DATA_ITEM& item) {
  if (m_columns.empty()) return -1;
  m_items.push_back(item);
  return static_cast<int>(m_items.size());
}

int CPJListCtrl::InsertItemSorted(PJLISTCTRL_DATA_ITEM* item) {
  if (m_columns.empty() || !item) return -1;
  const int at = FindSortedPosition(item);
  PJLISTCTRL_DATA_ITEM copy = *item;
  if (copy.height < 0) copy.height = m_rowHeight;
  m_items.insert(m_items.begin() + std::min<int>(at, static_cast<int>(m_items.size())), std::move(copy));
  RefreshLayout();
  return at;
}

int CPJListCtrl::MoveItem(int from, int to) {
  const int count = static_cast<int>(m_items.size());
  if (from < 0 || from >= count) return -1;
  PJLISTCTRL_DATA_ITEM item = std::move(m_items[from]);
  m_items.erase(m_items.begin() + from);
  const int at = to < 0 || to > count - 1 ? count - 1 : to;
  m_items.insert(m_items.begin() + at, std::move(item));
  RefreshLayout();
  EnsureItemVisible(at);
  return at;
}

void CPJListCtrl::FreeItemValues(PJLISTCTRL_DATA_ITEM& item) {
  for (auto& [number, cell] : item.cells) {
    if (cell.value && cell.freeRoutine) cell.freeRoutine(cell.value);
    cell.value = 0;
  }
  if (item.data && item.freeData) item.freeData(item.data);
  item.data = 0;
}

BOOL CPJListCtrl::DeleteItem(int index, BOOL resetSelection) {
  if (index < 0 || index >= static_cast<int>(m_items.size())) {
    LogInfo("CPJListCtrl::DeleteItem: no item %d of %zu", index, m_items.size());
    return FALSE;
  }
  if (resetSelection) ResetSelection();
  FreeItemValues(m_items[index]);
  m_items.erase(m_items.begin() + index);
  m_selectionDirty = TRUE;
  RefreshLayout();
  return TRUE;
}

void CPJListCtrl::DeleteSelectedItems() {
  // A cache left over from before the last state changes would name the wrong items.
  m_selectionDirty = TRUE;
  RefreshSelectionCache();
  const std::vector<UINT> selected = m_selection;
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    const int index = static_cast<int>(*it);
    if (index >= static_cast<int>(m_items.size())) continue;
    FreeItemValues(m_items[index]);
    m_items.erase(m_items.begin() + index);
  }
  ResetSelection();
  m_selectionDirty = TRUE;
  RefreshLayout();
}

BOOL CPJListCtrl::DeleteAllItems() {
  ResetSelection();
  while (!m_items.empty()) {
    FreeItemValues(m_items.front());
    m_items.erase(m_items.begin());
  }
  m_selectionDirty = TRUE;
  RefreshLayout();
  return TRUE;
}

BOOL CPJListCtrl::SetItemData(int index, ULONG_PTR data, PJLIST_FREE_ROUTINE freeRoutine) {
  if (index < 0 || index >= static_cast<int>(m_items.size())) return FALSE;
  // The previous data is not freed: callers may still hold it.
  m_items[index].data = data;
  m_items[index].freeData = freeRoutine;
  return TRUE;
}

// ---- cells ----

PJLISTCTRL_DATA_SUBITEM CPJListCtrl::GetSubItem(int item, int column) const {
  if (item < 0 || item >= static_cast<int>(m_items.size())) {
    LogInfo("CPJListCtrl::GetSubItem: no item %d of %zu", item, m_items.size());
    return {};
  }
  if (column < 0 || column >= static_cast<int>(m_columns.size())) return {};
  const auto& cells = m_items[item].cells;
  const auto found = cells.find(m_columns[column].columnNumber);
  return found == cells.end() ? PJLISTCTRL_DATA_SUBITEM{} : found->second;
}

std::string CPJListCtrl::GetItemText(int item, int column) const {
  if (item < 0 || item >= static_cast<int>(m_items.size())) return {};
  return GetSubItem(item, column).text;
}

BOOL CPJListCtrl::SetItemText(int item, int column, const std::string& text) {
  if (item < 0 || item >= static_cast<int>(m_items.size())) return FALSE;
  if (GetItemText(item, column) == text) return TRUE;
  if (column < 0 || column >= static_cast<int>(m_columns.size())) return FALSE;
  m_items[item].cells[m_columns[column].columnNumber].text = text;
  if (GetSafeHwnd()) Repaint();
  return TRUE;
}

BOOL CPJListCtrl::SetCellData(int item, int, ULONG_PTR value, PJLIST_FREE_ROUTINE freeRoutine) {
  if (item < 0 || item >= static_cast<int>(m_items.size())) return FALSE;
  if (!m_columns.empty()) {
    auto& cells = m_items[item].cells;
    const auto found = cells.find(m_columns[0].columnNumber);
    if (found != cells.end() && found->second.value && found->second.freeRoutine) {
      found->second.freeRoutine(found->second.value);
      found->second.value = 0;
    }
  }
  if (m_columns.empty()) return FALSE;
  PJLISTCTRL_DATA_SUBITEM& cell = m_items[item].cells[m_columns[0].columnNumber];
  cell.value = value;
  cell.freeRoutine = freeRoutine;
  return TRUE;
}

// ---- states and selection ----

BOOL CPJListCtrl::SetItemState(int index, UINT state) {
  if (index < 0 || index >= static_cast<int>(m_items.size()) || m_items[index].state == state) return FALSE;
  m_items[index].state = state;
  m_selectionDirty = TRUE;
  if ((state & PJLIST_STATE_FOCUSED) && index != m_focusedItem) {
    m_focusedItem = index;
    if (m_leftButtonDown) {
      // The parent hears of it once the button is up, when the selection has settled.
      m_deferredNotify = TRUE;
      OnFocusItemChanged();
    } else {
      NotifySelectionChanged();
      OnFocusItemChanged();
    }
  }
  return TRUE;
}

BOOL CPJListCtrl::SetItemStateBits(int index, UINT bits) {
  if (index < 0 || index >= static_cast<int>(m_items.size())) return FALSE;
  return SetItemState(index, m_items[index].state | bits);
}

BOOL CPJListCtrl::ClearItemStates(UINT bits, int exceptIndex) {
  BOOL changed = FALSE;
  for (int i = static_cast<int>(m_items.size()) - 1; i >= 0; --i) {
    if (i == exceptIndex) continue;
    if (SetItemState(i, m_items[i].state & ~bits)) changed = TRUE;
  }
  return changed;
}

void CPJListCtrl::SelectItem(int index) {
  if (index < 0 || index >= static_cast<int>(m_items.size())) return;
  BOOL changed = SetItemState(index, PJLIST_STATE_FOCUSED | PJLIST_STATE_SELECTED);
  if (ClearItemStates(PJLIST_STATE_FOCUSED | PJLIST_STATE_SELECTED, index)) changed = TRUE;
  if (changed && GetSafeHwnd()) Repaint();
}

void CPJListCtrl::ResetSelection() {
  m_firstVisibleItem = m_lastVisibleItem = m_focusedItem = -1;
  m_hitItem = m_hitColumn = -1;
  m_clickedItem = m_clickedColumn = -1;
  m_hotItem = m_hotColumn = -1;
  m_selection.clear();
  m_leftButtonDown = FALSE;
}

void CPJListCtrl::RefreshSelectionCache() {
  if (!m_selectionDirty) return;
  m_selection.clear();
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    if (m_items[i].state & PJLIST_STATE_FOCUSED) m_focusedItem = static_cast<int>(i);
    if (m_items[i].state & PJLIST_STATE_SELECTED) m_selection.push_back(static_cast<UINT>(i));
  }
  m_selectionDirty = FALSE;
}

void CPJListCtrl::NotifySelectionChanged() {
  CWnd* parent = GetParent();
  if (!parent || !GetSafeHwnd()) return;
  NMLISTVIEW notify;
  notify.hdr.hwndFrom = GetSafeHwnd();
  notify.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  notify.hdr.code = LVN_ITEMCHANGED;
  notify.iItem = -1;
  notify.iSubItem = 0;
  notify.uNewState = 3;
  notify.uOldState = 0;
  notify.uChanged = LVIF_STATE;
  parent->SendMessage(WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&notify));
}

void CPJListCtrl::SetSortColumn(int column, BOOL ascending) {
  m_sortColumn = column;
  m_sortAscending = ascending;
}

std::string CPJListCtrl::GetCellText(int item, int column, CPoint) { return GetItemText(item, column); }

// ---- view and layout ----

void CPJListCtrl::SetViewMode(int mode) {
  m_viewMode = mode;
  if (m_iconHeight <= 0) {
    m_iconHeight = 128;
    m_iconSpacingX = m_iconSpacingY = 10;
  }
  if (m_iconWidth <= 0) {
    m_iconWidth = 128;
    m_iconSpacingX = m_iconSpacingY = 10;
  }
  RefreshLayout();
  if (GetSafeHwnd()) Repaint();
}

void CPJListCtrl::RefreshLayout() {
  if (m_viewMode == kReportView) {
    UpdateReportLayout();
  } else if (m_viewMode == kIconView) {
    UpdateIconLayout();
  }
}

int CPJListCtrl::GetItemHeight(int index) {
  if (index >= 0 && index < static_cast<int>(m_items.size()) && m_items[index].height > 0) return m_items[index].height;
  if (index == -1) return std::max(0, m_headerHeight);
  return m_rowHeight;
}

int CPJListCtrl::ItemsExtent(int last) {
  int extent = 0;
  for (int i = 0; i <= last && i < static_cast<int>(m_items.size()); ++i) {
    if (i > 0) extent += Gap();
    extent += GetItemHeight(i);
  }
  return extent;
}

void CPJListCtrl::UpdateReportLayout() {
  if (m_layoutSuspended > 0 || !GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  CRect list = client;
  list.DeflateRect(1, 1);
  if (client.Width() < 12 || list.Height() < 10) return;
  m_listRect = list;
  if (m_headerHeight > 0) m_listRect.top = client.top + 1 + m_headerHeight;
  int width = 0;
  for (const auto& c : m_columns) {
    if (c.visible) width += std::max(c.width, 2);
  }
  SetScrollBar(kHorizontalBar, width, m_listRect.Width());
  SetScrollBar(kVerticalBar, ItemsExtent(static_cast<int>(m_items.size()) - 1), m_listRect.Height());
}

void CPJListCtrl::UpdateIconLayout() {
  if (m_iconWidth > 0 && GetSafeHwnd()) {
    CRect client;
    GetClientRect(&client);
    m_listRect = client;
    m_listRect.DeflateRect(1, 1);
    m_iconsPerRow = m_iconWidth >= m_listRect.Width() ? 1 : std::max(1, m_listRect.Width() / (m_iconWidth + m_iconSpacingX));
    const int count = static_cast<int>(m_items.size());
    m_iconRows = (count + m_iconsPerRow - 1) / m_iconsPerRow;
  }
  SetScrollBar(kHorizontalBar, m_iconsPerRow * m_iconWidth + std::max(0, m_iconsPerRow - 1) * m_iconSpacingX,
               m_listRect.Width());
  SetScrollBar(kVerticalBar, m_iconRows * m_iconHeight + (m_iconRows + 1) * m_iconSpacingY, m_listRect.Height());
}

void CPJListCtrl::EnsureItemVisible(int index) {
  if (index < 0 || index >= static_cast<int>(m_items.size())) return;
  if (m_vScroll.page >= m_vScroll.max) return;
  if (index > m_firstVisibleItem && index < m_lastVisibleItem) return;
  if (index > m_firstVisibleItem) {
    SetScrollPosition(kVerticalBar, ItemsExtent(index) - m_listRect.Height());
  } else {
    SetScrollPosition(kVerticalBar, index > 0 ? ItemsExtent(index - 1) : 0);
  }
  if (GetSafeHwnd()) Repaint();
}

void CPJListCtrl::EnsureColumnVisible(int column) {
  if (column < 0 || column >= static_cast<int>(m_columns.size()) || m_hScroll.page >= m_hScroll.max) return;
  int firstDrawn = -1, lastDrawn = -1;
  for (int i = 0; i < static_cast<int>(m_columns.size()); ++i) {
    if (!m_columns[i].drawn) continue;
    if (firstDrawn < 0) firstDrawn = i;
    lastDrawn = i;
  }
  const auto widthsBefore = [&](int end) {
    int sum = 0;
    for (int i = 0; i < end; ++i) {
      if (m_columns[i].visible) sum += std::max(m_columns[i].width, 2);
    }
    return sum;
  };
  if (column <= firstDrawn) {
    SetScrollPosition(kHorizontalBar, widthsBefore(column));
  } else if (column >= lastDrawn) {
    SetScrollPosition(kHorizontalBar, widthsBefore(column + 1) - m_listRect.Width());
  } else {
    return;
  }
  if (GetSafeHwnd()) Repaint();
}

void CPJListCtrl::EnsureCellVisible(int item, int column) {
  if (item < 0 || item >= static_cast<int>(m_items.size())) return;
  ++m_layoutSuspended;
  EnsureItemVisible(item);
  EnsureColumnVisible(column);
  --m_layoutSuspended;
  RefreshLayout();
  if (GetSafeHwnd()) Repaint();
}

BOOL CPJListCtrl::IsItemVisible(int index) const {
  if (index < 0 || index >= static_cast<int>(m_items.size())) return FALSE;
  const RECT& r = m_items[index].rect;
  if (r.bottom <= m_listRect.top || r.top >= m_listRect.bottom) return FALSE;
  if (m_viewMode == kIconView && (r.right <= m_listRect.left || r.left >= m_listRect.right)) return FALSE;
  return TRUE;
}
