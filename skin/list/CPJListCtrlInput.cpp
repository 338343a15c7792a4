// CPJListCtrl: messages, hit tests, mouse and keyboard, sorting, scrolling, the clipboard and
// drag and drop.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <numeric>

#include "core/Log.h"
#include "platform/base/Utf.h"
#include "platform/ui/shell/Clipboard.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/input/KeyboardState.h"
#include "platform/ui/shell/TextCompare.h"
#include "platform/ui/controls/ToolTipCtrl.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/dnd/DropFiles.h"
#include "platform/ui/dnd/GlobalMemory.h"
#include "skin/ClipboardFormats.h"
#include "skin/list/CPJListCtrl.h"

namespace {

// Scroll requests (WM_HSCROLL, WM_VSCROLL low word).
constexpr UINT kLineUp = 0;
constexpr UINT kLineDown = 1;
constexpr UINT kPageUp = 2;
constexpr UINT kPageDown = 3;
constexpr UINT kThumbPosition = 4;
constexpr UINT kThumbTrack = 5;
constexpr int kHorizontalBar = 0;
constexpr int kVerticalBar = 1;
constexpr int kLineStep = 50;
constexpr int kWheelStep = 100;

bool KeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

}  // namespace

// ---- messages ----

BOOL CPJListCtrl::PreTranslateMessage(MSG* msg) {
  if (PreTranslateKey(msg)) return TRUE;
  return CWnd::PreTranslateMessage(msg);
}

LRESULT CPJListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const int x = GET_X_LPARAM(lParam);
  const int y = GET_Y_LPARAM(lParam);
  const UINT flags = static_cast<UINT>(wParam);
  switch (message) {
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return OnEraseBkgndHook(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
    case WM_LBUTTONDOWN:
      m_pressPoint = CPoint(x, y);
      m_pendingCaptureMode = kCaptureNone;
      m_hitItem = -2;
      m_hitColumn = -1;
      m_leftButtonDown = TRUE;
      m_ctrlAtPress = KeyDown(VK_CONTROL);
      m_shiftAtPress = KeyDown(VK_SHIFT);
      OnLButtonDownHook(flags, x, y);
      // An armed drag holds the mouse from the press: a pointer that has left the list by its
      // first reported move (a quick hand, or moves merged while the press repainted) still
      // starts the drag, and the release comes back here.
      if (m_pendingCaptureMode == kCaptureDrag && GetCapture() != this) SetCapture();
      return 0;
    case WM_LBUTTONUP:
      if (m_leftButtonDown) {
        if (GetFocus() != this) SetFocus();
        OnLButtonUpHook(flags, x, y);
        m_leftButtonDown = FALSE;
      }
      if (m_captureMode == kCaptureNone && GetCapture() == this) ReleaseCapture();
      return 0;
    case WM_LBUTTONDBLCLK: {
      m_leftButtonDown = FALSE;
      int item = -2, column = -1;
      const BOOL divider = HitTest(x, y, &item, &column);
      if (divider && column >= 0) {
        const int best = GetBestColumnWidth(column);
        if (best > 0 && best != m_columns[column].width) {
          m_columns[column].width = best;
          RefreshLayout();
          m_hitItem = -2;
          Repaint();
        }
      } else if (item >= 0 && item < static_cast<int>(m_items.size())) {
        m_items[item].mark = 1;
        Repaint();
      }
      OnLButtonDblClkHook(flags, x, y);
      return 0;
    }
    case WM_RBUTTONDOWN: {
      SetCaptureMode(kCaptureNone);
      int item = -2, column = -1;
      HitTest(x, y, &item, &column);
      if (item < 0 || item >= static_cast<int>(m_items.size())) {
        if (ClearItemStates(PJLIST_STATE_SELECTED, -1)) Repaint();
      } else {
        if (!(m_items[item].state & PJLIST_STATE_SELECTED)) {
          SetItemState(item, PJLIST_STATE_FOCUSED | PJLIST_STATE_SELECTED);
          ClearItemStates(PJLIST_STATE_FOCUSED | PJLIST_STATE_SELECTED, item);
        }
        m_items[item].mark = 1;
        ClearItemStates(PJLIST_STATE_FOCUSED, item);
        SetItemStateBits(item, PJLIST_STATE_FOCUSED);
        Repaint();
      }
      OnRButtonDownHook(flags, x, y);
      return 0;
    }
    case WM_RBUTTONUP: OnRButtonUpHook(flags, x, y); return 0;
    case WM_MOUSEMOVE: OnMouseMoveHook(flags, x, y); return 0;
    case WM_MOUSEWHEEL:
      OnBeforeScroll();
      return OnMouseWheelHook(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), CPoint(x, y));
    case WM_HSCROLL:
      OnBeforeScroll();
      OnHScrollHook(LOWORD(wParam), HIWORD(wParam), nullptr);
      return 0;
    case WM_VSCROLL:
      OnBeforeScroll();
      OnVScrollHook(LOWORD(wParam), HIWORD(wParam), nullptr);
      return 0;
    case WM_SIZE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      RefreshLayout();
      return result;
    }
    case WM_KEYDOWN: OnKeyDownHook(flags, LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_SETCURSOR: return FALSE;
    case WM_DESTROY:
      EnableToolTips(FALSE);
      DeleteAllItems();
      OnDestroyHook();
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_PJLIST_SELECTITEM:
      if (static_cast<int>(wParam) >= 0) SetItemStateBits(static_cast<int>(wParam), PJLIST_STATE_SELECTED);
      return 1;
    case WM_PJLIST_FIRSTPAINT: OnFirstPaint(); return 0;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header && header->code == TTN_NEEDTEXT) {
        LRESULT result = 0;
        GetToolTipText(header, &result);
        return result;
      }
      return CWnd::WindowProc(message, wParam, lParam);
    }
    default: return CWnd::WindowProc(message, wParam, lParam);
  }
}

INT_PTR CPJListCtrl::OnToolHitTest(CPoint point, TOOLINFO* info) const {
  // Asked on every move without a button: the pointer passing over a cell only hovers it.
  auto* self = const_cast<CPJListCtrl*>(this);
  int item = -2, column = -1;
  if (m_viewMode != kReportView && m_viewMode != kIconView) return -1;
  self->HitTestQuiet(point.x, point.y, &item, &column);
  if (column == -1 || item < 0) return -1;
  const INT_PTR id = static_cast<INT_PTR>(item) * 100 + column + 1;
  if (info) {
    info->hwnd = GetSafeHwnd();
    info->uId = static_cast<UINT_PTR>(id);
    info->lpszText = LPSTR_TEXTCALLBACK;
    info->rect = m_listRect;
  }
  return id;
}

BOOL CPJListCtrl::GetToolTipText(NMHDR* header, LRESULT* result) {
  if (!header || header->idFrom == 0) return TRUE;
  if (result) *result = 0;
  if (m_viewMode != kReportView && m_viewMode != kIconView) return FALSE;
  CPoint point;
  GetCursorPos(&point);
  ScreenToClient(&point);
  int item = -2, column = -1;
  HitTestQuiet(point.x, point.y, &item, &column);
  if (item < 0) return FALSE;
  std::string text = column >= 0 ? GetCellText(item, column, point) : std::string();
  if (!m_toolTipsOn) text.clear();
  if (text.empty()) return FALSE;
  // Both buffers get the same text, cut on a character boundary to fit with its zero.
  const std::string_view fitted = platform::Utf8Prefix(text, sizeof m_tipText - 1);
  std::memset(m_tipText, 0, sizeof m_tipText);
  std::memset(m_tipTextWide, 0, sizeof m_tipTextWide);
  std::memcpy(m_tipText, fitted.data(), fitted.size());
  std::memcpy(m_tipTextWide, fitted.data(), fitted.size());
  reinterpret_cast<NMTTDISPINFO*>(header)->lpszText = header->code == TTN_NEEDTEXT ? m_tipTextWide : m_tipText;
  return FALSE;
}

void CPJListCtrl::OnDestroyHook() {}
void CPJListCtrl::OnFilesDropped(DROPFILES*, int, int) {}
int CPJListCtrl::OnLButtonDblClkHook(UINT, int, int) { return 0; }
void CPJListCtrl::OnRButtonDownHook(UINT, int, int) {}
void CPJListCtrl::OnRButtonUpHook(UINT, int, int) {}
void CPJListCtrl::OnKeyDownHook(UINT, UINT, UINT) {}
void CPJListCtrl::OnFocusItemChanged() {}
void CPJListCtrl::OnBeforeScroll() {}
void CPJListCtrl::OnDragLeave(CWnd*) {}
BOOL CPJListCtrl::OnCut() { return FALSE; }
BOOL CPJListCtrl::OnPaste() { return FALSE; }
void CPJListCtrl::GetDragFiles(std::list<std::string>*, int*) {}
int CPJListCtrl::OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint) { return 1; }

// ---- hit tests ----

BOOL CPJListCtrl::HitTest(int x, int y, int* item, int* column) {
  if (m_viewMode == kReportView) return HitTestReport(item, column, x, y);
  if (m_viewMode == kIconView) return HitTestIcon(item, column, x, y);
  return FALSE;
}

BOOL CPJListCtrl::HitTestQuiet(int x, int y, int* item, int* column) {
  const BOOL wasQuiet = m_quietHitTest;
  m_quietHitTest = TRUE;
  const BOOL divider = HitTest(x, y, item, column);
  m_quietHitTest = wasQuiet;
  return divider;
}

BOOL CPJListCtrl::HitTestReport(int* item, int* column, int x, int y) {
  *item = -3;
  *column = -1;
  CRect client;
  GetClientRect(&client);
  if (m_layoutSuspended > 0 || !client.PtInRect(CPoint(x, y))) return FALSE;
  *item = -2;
  if (m_headerHeight > 0 && y >= 2 && y <= m_headerHeight) {
    *item = -1;
    for (int i = 0; i < static_cast<int>(m_columns.size()); ++i) {
      if (!m_columns[i].visible) continue;
      const int edge = m_columns[i].rightEdge;
      if (x <= edge - 3) {
        *column = i;
        return FALSE;
      }
      if (x <= edge + 3) {
        *column = i;
        return TRUE;
      }
    }
    return FALSE;
  }
  for (int i = m_firstVisibleItem; i >= 0 && i <= m_lastVisibleItem && i < static_cast<int>(m_items.size()); ++i) {
    if (m_items[i].rect.top <= y && y <= m_items[i].rect.bottom) {
      *item = i;
      break;
    }
  }
  if (*item < 0) return FALSE;
  for (int i = 0; i < static_cast<int>(m_columns.size()); ++i) {
    if (m_columns[i].rightEdge >= x) {
      *column = i;
      break;
    }
  }
  return FALSE;
}

BOOL CPJListCtrl::HitTestIcon(int* item, int* column, int x, int y) {
  *item = -2;
  *column = 0;
  if (m_layoutSuspended > 0 || !m_listRect.PtInRect(CPoint(x, y))) return FALSE;
  for (int i = m_firstVisibleItem; i >= 0 && i <= m_lastVisibleItem && i < static_cast<int>(m_items.size()); ++i) {
    if (CRect(m_items[i].rect).PtInRect(CPoint(x, y))) {
      *item = i;
      if (m_selectOnIconHitTest && !m_quietHitTest) PostMessage(WM_PJLIST_SELECTITEM, static_cast<WPARAM>(i), 0);
      break;
    }
  }
  return FALSE;
}

// ---- left button ----

void CPJListCtrl::OnLButtonDownHook(UINT, int x, int y) {
  m_pendingCaptureMode = HitTest(x, y, &m_hitItem, &m_hitColumn) ? kCaptureResize : kCaptureNone;
  int action = kCaptureNone;
  bool repaint = false;
  const int item = m_hitItem;
  if (item == -2 || item == -3) {
    if (!m_ctrlAtPress && ClearItemStates(PJLIST_STATE_SELECTED, -1)) repaint = true;
    action = kCaptureRubberBand;
  } else if (item == -1) {
    action = kCaptureNone;
  } else if (m_hitColumn < 0) {
    action = kCaptureRubberBand;
  } else {
    if (KeyDown(VK_CONTROL)) {
      m_items[item].mark = !m_items[item].mark;
    } else {
      for (auto& it : m_items) it.mark = 0;
      m_items[item].mark = 1;
    }
    const bool selected = (m_items[item].state & PJLIST_STATE_SELECTED) != 0;
    if (m_multiSelect && !selected) {
      action = kCaptureRubberBand;
    } else if (m_pressSelect) {
      ClearItemStates(PJLIST_STATE_FOCUSED | PJLIST_STATE_SELECTED, item);
      SetItemStateBits(item, PJLIST_STATE_FOCUSED | PJLIST_STATE_SELECTED);
      action = kCaptureDrag;
    }
    repaint = true;
    if (m_multiSelect && (!m_shiftAtPress || m_focusedItem < 0)) {
      ClearItemStates(PJLIST_STATE_FOCUSED, item);
      SetItemStateBits(item, PJLIST_STATE_FOCUSED);
    }
    if (!(m_items[item].state & PJLIST_STATE_SELECTED)) {
      ClearItemStates(PJLIST_STATE_FOCUSED | PJLIST_STATE_SELECTED, item);
      SetItemState(item, PJLIST_STATE_FOCUSED | PJLIST_STATE_SELECTED);
    } else {
      ClearItemStates(PJLIST_STATE_FOCUSED, item);
      SetItemStateBits(item, PJLIST_STATE_FOCUSED);
    }
  }
  if (m_pendingCaptureMode == kCaptureNone) m_pendingCaptureMode = action;
  if (repaint) Repaint();
}

void CPJListCtrl::OnLButtonUpHook(UINT flags, int x, int y) {
  m_clickedItem = m_clickedColumn = -1;
  bool repaint = false;
  switch (m_captureMode) {
    case kCaptureRubberBand:
      repaint = UpdateRubberBand(flags, x, y) != FALSE;
      SetCaptureMode(kCaptureNone);
      break;
    case kCaptureResize:
      repaint = ResizeColumn(m_hitColumn, x) != FALSE;
      SetCaptureMode(kCaptureNone);
      break;
    case kCaptureDrag: break;
    default:
      if (m_ctrlAtPress && m_hitItem >= 0 && m_hitItem < static_cast<int>(m_items.size())) {
        SetItemState(m_hitItem, m_items[m_hitItem].state ^ PJLIST_STATE_SELECTED);
        repaint = true;
      } else if (!m_shiftAtPress) {
        if (m_hitItem != -1 && ClearItemStates(PJLIST_STATE_SELECTED, m_hitItem)) repaint = true;
        m_clickedItem = m_hitItem;
        m_clickedColumn = m_hitColumn;
        if (m_hitItem == -1 && m_pendingCaptureMode != kCaptureResize && m_clickedColumn >= 0) {
          SortByColumn(m_clickedColumn);
        }
      }
      break;
  }
  m_pendingCaptureMode = kCaptureNone;
  if (repaint) Repaint();
  if (m_deferredNotify) {
    m_deferredNotify = FALSE;
    NotifySelectionChanged();
  }
}

BOOL CPJListCtrl::SetCaptureMode(int mode) {
  if (mode == m_captureMode) return FALSE;
  if (mode == kCaptureNone) {
    if (GetCapture() == this) ReleaseCapture();
  } else if (mode == kCaptureResize || mode == kCaptureRubberBand) {
    if (GetCapture() != this) SetCapture();
  }
  m_captureMode = mode;
  return TRUE;
}

void CPJListCtrl::OnMouseMoveHook(UINT flags, int x, int y) {
  if (!(flags & MK_LBUTTON)) return;
  const bool atPress = CPoint(x, y) == m_pressPoint;
  if (m_leftButtonDown && !atPress && m_pendingCaptureMode != kCaptureNone) SetCaptureMode(m_pendingCaptureMode);
  if (!atPress || !m_leftButtonDown) {
    if (m_captureMode == kCaptureRubberBand) {
      ClearItemStates(PJLIST_STATE_SELECTED, -1);
      if (UpdateRubberBand(flags, x, y)) Repaint();
    } else if (m_captureMode != kCaptureResize) {
      if (m_captureMode == kCaptureDrag) BeginDrag(flags, x, y);
      int item = -2, column = -1;
      HitTest(x, y, &item, &column);
      if (item != m_hotItem || column != m_hotColumn) {
        m_hotItem = item;
        m_hotColumn = column;
        if (GetFocus() != this) SetFocus();
        Repaint();
      }
    }
  }
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

BOOL CPJListCtrl::UpdateRubberBand(UINT flags, int x, int y) {
  if (m_viewMode == kReportView) return RubberBandSelectReport(flags, x, y);
  if (m_viewMode == kIconView) return RubberBandSelectIcon(flags, x, y);
  return FALSE;
}

BOOL CPJListCtrl::RubberBandSelectReport(UINT, int x, int y) {
  if (m_firstVisibleItem < 0) return FALSE;
  m_rubberBand = CRect(std::min(m_pressPoint.x, x), std::min(m_pressPoint.y, y), std::max(m_pressPoint.x, x),
                       std::max(m_pressPoint.y, y));
  const int lastRight = m_columns.empty() ? 0 : m_columns.back().rightEdge;
  for (int i = m_firstVisibleItem; i <= m_lastVisibleItem && i < static_cast<int>(m_items.size()); ++i) {
    if (lastRight < m_rubberBand.left || m_rubberBand.bottom < m_items[i].rect.top) break;
    if (m_items[i].rect.bottom >= m_rubberBand.top && m_items[i].rect.top <= m_rubberBand.bottom) {
      SetItemStateBits(i, PJLIST_STATE_SELECTED);
    }
  }
  return TRUE;
}

BOOL CPJListCtrl::RubberBandSelectIcon(UINT, int x, int y) {
  if (m_firstVisibleItem < 0) return FALSE;
  m_rubberBand = CRect(std::min(m_pressPoint.x, x), std::min(m_pressPoint.y, y), std::max(m_pressPoint.x, x),
                       std::max(m_pressPoint.y, y));
  for (int i = m_firstVisibleItem; i <= m_lastVisibleItem && i < static_cast<int>(m_items.size()); ++i) {
    CRect overlap;
    if (overlap.IntersectRect(m_rubberBand, m_items[i].rect)) SetItemStateBits(i, PJLIST_STATE_SELECTED);
  }
  return TRUE;
}

// ---- sorting ----

int CPJListCtrl::CompareItems(const PJLISTCTRL_DATA_ITEM& a, const PJLISTCTRL_DATA_ITEM& b, int column,
                              BOOL ascending) {
  if (column < 0) column = 0;
  if (column >= static_cast<int>(m_columns.size()) || m_columns[column].columnNumber < 0) return 0;
  const int number = m_columns[column].columnNumber;
  const auto textOf = [number](const PJLISTCTRL_DATA_ITEM& item) -> std::string_view {
    const auto found = item.cells.find(number);
    return found == item.cells.end() ? std::string_view() : std::string_view(found->second.text);
  };
  const int result = lstrcmpiW(textOf(a), textOf(b));
  return ascending ? result : -result;
}

void CPJListCtrl::QuickSortItems(int first, int last, int column, BOOL ascending) {
  if (first < 0 || last >= static_cast<int>(m_items.size()) || first >= last) return;
  // A stable sort of positions: O(n log n) also on sorted input, and a comparison that is
  // no strict order cannot make it read outside the array. Items then move once.
  std::vector<int> order(static_cast<std::size_t>(last - first + 1));
  std::iota(order.begin(), order.end(), first);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return CompareItems(m_items[a], m_items[b], column, ascending) < 0; });
  std::vector<PJLISTCTRL_DATA_ITEM> sorted;
  sorted.reserve(order.size());
  for (int index : order) sorted.push_back(std::move(m_items[index]));
  std::move(sorted.begin(), sorted.end(), m_items.begin() + first);
}

void CPJListCtrl::SortByColumn(int column) {
  m_sortAscending = column != m_sortColumn ? TRUE : !m_sortAscending;
  SortAll(column, m_sortAscending);
  m_sortColumn = column;
}

void CPJListCtrl::Resort() {
  // With no sort column yet the items go by column 0, ascending.
  SortAll(std::max(m_sortColumn, 0), m_sortColumn < 0 ? TRUE : m_sortAscending);
}

void CPJListCtrl::SortAll(int column, BOOL ascending) {
  ++m_layoutSuspended;
  QuickSortItems(0, static_cast<int>(m_items.size()) - 1, column, ascending);
  m_selectionDirty = TRUE;
  for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
    if (m_items[i].state & PJLIST_STATE_FOCUSED) {
      EnsureItemVisible(i);
      break;
    }
  }
  --m_layoutSuspended;
  RefreshLayout();
  if (GetSafeHwnd()) Repaint();
}

int CPJListCtrl::FindSortedPosition(const PJLISTCTRL_DATA_ITEM* item) {
  if (m_items.empty() || !item) return 0;
  int lo = 0, hi = static_cast<int>(m_items.size()) - 1;
  while (true) {
    const int mid = (lo + hi) / 2;
    const int r = CompareItems(*item, m_items[mid], m_sortColumn, m_sortAscending);
    if (r == 0) return mid;
    if (r < 0) {
      hi = mid - 1;
      if (hi < lo) return mid;
    } else {
      lo = mid + 1;
      if (hi < lo) return lo;
    }
  }
}

// ---- keyboard ----

int CPJListCtrl::FirstFullyVisibleItem() const {
  for (int i = m_firstVisibleItem; i >= 0 && i <= m_lastVisibleItem; ++i) {
    if (m_items[i].rect.top >= m_listRect.top) return i;
  }
  return m_firstVisibleItem;
}

int CPJListCtrl::LastFullyVisibleItem() const {
  for (int i = m_lastVisibleItem; i >= 0 && i >= m_firstVisibleItem; --i) {
    if (m_items[i].rect.bottom <= m_listRect.bottom) return i;
  }
  return m_firstVisibleItem;
}

int CPJListCtrl::PageUpTarget(int first) {
  int total = GetItemHeight(first);
  int target = first - 1;
  for (int r = first - 1; r >= 0; --r) {
    total += GetItemHeight(r) + 1;
    if (total > m_listRect.Height()) break;
    target = r;
  }
  return std::max(target, 0);
}

int CPJListCtrl::PageDownTarget(int last) {
  int total = GetItemHeight(last);
  int target = last;
  for (int r = last + 1; r < static_cast<int>(m_items.size()); ++r) {
    total += GetItemHeight(r) + 1;
    if (total > m_listRect.Height()) break;
    target = r;
  }
  return target;
}

BOOL CPJListCtrl::PreTranslateKey(MSG* msg) {
  if (!msg || !IsWindowVisible() || msg->message != WM_KEYDOWN) return FALSE;
  const int count = static_cast<int>(m_items.size());
  const auto selectVisible = [&](int index) {
    EnsureItemVisible(index);
    SelectItem(index);
  };
  switch (static_cast<int>(msg->wParam)) {
    case VK_TAB: {
      RefreshSelectionCache();
      int next = m_focusedItem + 1;
      if (next < 0 || next >= count) next = 0;
      if (count > 0) selectVisible(next);
      return TRUE;
    }
    case VK_UP: {
      RefreshSelectionCache();
      if (count == 0) return TRUE;
      int target = m_focusedItem < 0 ? 0 : (m_focusedItem == 0 ? count - 1 : m_focusedItem - 1);
      selectVisible(target);
      return TRUE;
    }
    case VK_DOWN: {
      RefreshSelectionCache();
      if (count == 0) return TRUE;
      const int target = m_focusedItem < 0 || m_focusedItem >= count - 1 ? 0 : m_focusedItem + 1;
      selectVisible(target);
      return TRUE;
    }
    case VK_HOME:
      EnsureItemVisible(0);
      if (count > 0) SelectItem(0);
      return TRUE;
    case VK_END:
      if (count < 2) break;
      selectVisible(count - 1);
      return TRUE;
    case VK_PRIOR: {
      const int first = FirstFullyVisibleItem();
      if (first < 0) return TRUE;
      if (first == 0) {
        SelectItem(0);
        return TRUE;
      }
      const int target = PageUpTarget(first);
      SetScrollPosition(kVerticalBar, target > 0 ? ItemsExtent(target - 1) : 0);
      SelectItem(target);
      return TRUE;
    }
    case VK_NEXT: {
      const int last = LastFullyVisibleItem();
      if (last < 0) return TRUE;
      if (last == count - 1) {
        SelectItem(last);
        return TRUE;
      }
      const int target = PageDownTarget(last);
      SetScrollPosition(kVerticalBar, ItemsExtent(target) - m_listRect.Height());
      SelectItem(target);
      return TRUE;
    }
    default: break;
  }
  return OnCtrlKey(msg);
}

BOOL CPJListCtrl::OnCtrlKey(MSG* msg) {
  if (!msg || !KeyDown(VK_CONTROL)) return FALSE;
  switch (static_cast<int>(msg->wParam)) {
    case 'A': return OnSelectAll();
    case 'C': return OnCopy();
    case 'V': return OnPaste();
    case 'X': return OnCut();
    default: return FALSE;
  }
}

BOOL CPJListCtrl::OnCopy() {
  if (m_hitItem < 0 || m_hitColumn < 0) return FALSE;
  const std::string text = GetItemText(m_hitItem, m_hitColumn);
  if (text.empty()) return FALSE;
  if (!OpenClipboard(GetSafeHwnd())) return FALSE;
  const BOOL ok = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, text);
  CloseClipboard();
  return ok;
}

BOOL CPJListCtrl::OnSelectAll() {
  if (!m_multiSelect) return FALSE;
  bool changed = false;
  for (int i = static_cast<int>(m_items.size()) - 1; i >= 0; --i) {
    if (SetItemStateBits(i, PJLIST_STATE_SELECTED)) changed = true;
  }
  if (changed) Repaint();
  return TRUE;
}

// ---- scrolling ----

void CPJListCtrl::OnHScrollHook(UINT code, UINT position, CWnd*) {
  const int limit = std::max(0, m_hScroll.max - std::max(m_hScroll.page, 1) + 1);
  const int pos = m_hScroll.pos;
  switch (code) {
    case kLineDown:
    case kPageDown:
      if (pos >= limit) return;
      SetScrollPosition(kHorizontalBar, pos + std::min(kLineStep, limit - pos));
      break;
    case kLineUp:
    case kPageUp:
      if (pos <= 0) return;
      SetScrollPosition(kHorizontalBar, pos - std::min(kLineStep, pos));
      break;
    case kThumbPosition:
    case kThumbTrack: SetScrollPosition(kHorizontalBar, static_cast<int>(position)); break;
    default: break;
  }
  Repaint();
}

void CPJListCtrl::OnVScrollHook(UINT code, UINT position, CWnd*) {
  const int count = static_cast<int>(m_items.size());
  switch (code) {
    case kLineUp: {
      const int first = FirstFullyVisibleItem();
      if (first > 0) SetScrollPosition(kVerticalBar, first == 1 ? 0 : ItemsExtent(first - 2));
      break;
    }
    case kLineDown: {
      const int last = LastFullyVisibleItem();
      if (last >= 0 && last < count - 1) SetScrollPosition(kVerticalBar, ItemsExtent(last + 1) - m_listRect.Height());
      break;
    }
    case kPageUp: {
      const int first = FirstFullyVisibleItem();
      if (first > 0) {
        const int target = PageUpTarget(first);
        SetScrollPosition(kVerticalBar, target > 0 ? ItemsExtent(target - 1) : 0);
      }
      break;
    }
    case kPageDown: {
      const int last = LastFullyVisibleItem();
      if (last >= 0 && last < count - 1) {
        SetScrollPosition(kVerticalBar, ItemsExtent(PageDownTarget(last)) - m_listRect.Height());
      }
      break;
    }
    case kThumbPosition:
    case kThumbTrack: SetScrollPosition(kVerticalBar, static_cast<int>(position)); break;
    default: break;
  }
  Repaint();
}

BOOL CPJListCtrl::OnMouseWheelHook(UINT, short delta, CPoint) {
  if (m_vScroll.page >= m_vScroll.max) return TRUE;
  const int limit = std::max(0, m_vScroll.max - std::max(m_vScroll.page, 1) + 1);
  if (delta <= 0) {
    if (m_vScroll.pos < limit) SetScrollPosition(kVerticalBar, m_vScroll.pos + kWheelStep);
  } else if (m_vScroll.pos > 0) {
    SetScrollPosition(kVerticalBar, m_vScroll.pos - kWheelStep);
  }
  Repaint();
  return TRUE;
}

// ---- drag and drop ----

BOOL CPJListCtrl::BeginDrag(UINT, int, int) {
  std::list<std::string> files;
  int total = 0;
  GetDragFiles(&files, &total);
  if (files.empty()) {
    // Nothing to drag: leave the drag mode, so that the next move does not try again.
    SetCaptureMode(kCaptureNone);
    return FALSE;
  }
  const HGLOBAL block = MakeDropFiles(std::vector<std::filesystem::path>(files.begin(), files.end()));
  const HGLOBAL marker = GlobalAlloc(GHND | GMEM_SHARE, 1);
  if (!block || !marker) {
    GlobalFree(block);
    GlobalFree(marker);
    return FALSE;
  }
  COleDataSource source;
  source.CacheGlobalData(CF_HDROP, block);
  source.CacheGlobalData(GetListDragClipboardFormat(), marker);
  source.DoDragDrop(DROPEFFECT_COPY);
  // The drag loop took the button release; the next drag needs a new press on an item.
  SetCaptureMode(kCaptureNone);
  m_leftButtonDown = FALSE;
  return FALSE;
}

DROPEFFECT CPJListCtrl::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_COPY; }

DROPEFFECT CPJListCtrl::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint point) {
  int item = -2, column = -1;
  HitTest(point.x, point.y, &item, &column);
  if (item != m_hotItem || column != m_hotColumn) {
    m_hotItem = item;
    m_hotColumn = column;
    if (GetFocus() != this) SetFocus();
    Repaint();
  }
  return DROPEFFECT_COPY;
}

BOOL CPJListCtrl::OnDrop(CWnd*, COleDataObject* data, DROPEFFECT, CPoint point) {
  if (!data || !data->IsDataAvailable(CF_HDROP)) return FALSE;
  const HGLOBAL dropped = data->GetGlobalData(CF_HDROP);
  // Only entries that name existing local files reach the list, as absolute paths.
  std::vector<std::filesystem::path> files;
  for (const auto& entry : ReadDropFiles(dropped)) {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(entry, error);
    if (error || entry.string().find("://") != std::string::npos || !std::filesystem::exists(path, error)) {
      LogInfo("list drop: left out \"%s\" (no existing local file)", entry.string().c_str());
      continue;
    }
    files.push_back(path.lexically_normal());
  }
  GlobalFree(dropped);
  if (files.empty()) return TRUE;
  const HGLOBAL block = MakeDropFiles(files);
  if (auto* drop = static_cast<DROPFILES*>(GlobalLock(block))) {
    OnFilesDropped(drop, point.x, point.y);
    GlobalUnlock(block);
  }
  GlobalFree(block);
  return TRUE;
}

DROPEFFECT CPJListCtrlOleDropTarget::OnDragEnter(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point) {
  if (auto* list = dynamic_cast<CPJListCtrl*>(window)) return list->OnDragEnter(window, data, keyState, point);
  return COleDropTarget::OnDragEnter(window, data, keyState, point);
}

DROPEFFECT CPJListCtrlOleDropTarget::OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point) {
  if (auto* list = dynamic_cast<CPJListCtrl*>(window)) return list->OnDragOver(window, data, keyState, point);
  return COleDropTarget::OnDragOver(window, data, keyState, point);
}

BOOL CPJListCtrlOleDropTarget::OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT effect, CPoint point) {
  if (auto* list = dynamic_cast<CPJListCtrl*>(window)) return list->OnDrop(window, data, effect, point);
  return COleDropTarget::OnDrop(window, data, effect, point);
}
