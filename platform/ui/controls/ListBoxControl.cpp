// The window procedure of the class "ListBox": the items, the selection, scrolling by the
// window's vertical bar, the wheel and the keys, painting and owner draw. A list that a combo
// box drops down is driven by the combo box and draws for the combo box's parent.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Utf.h"
#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/shell/TextCompare.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/window/WindowClass.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/window/ScrollInfo.h"
#include "platform/ui/impl/ControlSupport.h"
#include "platform/ui/impl/ListBoxSupport.h"
#include "platform/ui/impl/SystemClasses.h"
#include "platform/ui/impl/WndState.h"

namespace platform::ui::detail {
namespace {

constexpr int kTextIndent = 2;
constexpr int kWheelLines = 3;
constexpr UINT kMaxItemHeight = 255;

struct ListItem {
  std::string text;
  ULONG_PTR data = 0;
};

struct ListData : ControlData {
  std::vector<ListItem> items;
  int selected = -1;
  int caret = 0;  // the item with the focus rectangle
  int top = 0;
  int height = 0;  // set by LB_SETITEMHEIGHT or the owner's WM_MEASUREITEM; 0: the font's
  bool measured = false;
  HWND combo = nullptr;  // the combo box that drops this list down
  bool scrollBar = false;  // made with WS_VSCROLL (the style bit goes while nothing scrolls)
  bool created = false;
  bool tracking = false;
};

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }
bool OwnerDrawn(HWND hwnd) { return (StyleOf(hwnd) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// An owner-drawn list without LBS_HASSTRINGS keeps values, not texts.
bool HasStrings(HWND hwnd) { return !OwnerDrawn(hwnd) || (StyleOf(hwnd) & LBS_HASSTRINGS); }
int Count(const ListData& data) { return static_cast<int>(data.items.size()); }
bool Valid(const ListData& data, WPARAM index) {
  const auto i = static_cast<int>(index);
  return i >= 0 && i < Count(data);
}

// The window whose parent owns the items' pictures: the combo box for its list.
HWND Asker(HWND hwnd, const ListData& data) { return data.combo ? data.combo : hwnd; }
UINT CtlType(const ListData& data) { return data.combo ? ODT_COMBOBOX : ODT_LISTBOX; }

int ItemHeight(HWND hwnd, ListData& data) {
  if (data.height > 0) return data.height;
  const int fontHeight = ControlFontHeight(hwnd);
  if (!OwnerDrawn(hwnd) || data.measured) return fontHeight;
  // An owner-drawn list asks its owner once, when it first needs the height.
  data.measured = true;
  const HWND asker = Asker(hwnd, data);
  MEASUREITEMSTRUCT measure;
  measure.CtlType = CtlType(data);
  measure.CtlID = static_cast<UINT>(::GetDlgCtrlID(asker));
  measure.itemID = 0;
  CRect client;
  ::GetClientRect(hwnd, &client);
  measure.itemWidth = static_cast<UINT>(client.Width());
  measure.itemHeight = static_cast<UINT>(fontHeight);
  if (const HWND parent = ::GetParent(asker)) {
    ::SendMessage(parent, WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
  }
  if (measure.itemHeight > 0 && measure.itemHeight <= kMaxItemHeight) data.height = static_cast<int>(measure.itemHeight);
  return data.height > 0 ? data.height : fontHeight;
}

int Visible(HWND hwnd, ListData& data) {
  CRect client;
  ::GetClientRect(hwnd, &client);
  return std::max(1, client.Height() / ItemHeight(hwnd, data));
}

int MaxTop(HWND hwnd, ListData& data) { return std::max(0, Count(data) - Visible(hwnd, data)); }

void Redraw(HWND hwnd) {
  if (!(StyleOf(hwnd) & LBS_NOREDRAW)) ::InvalidateRect(hwnd, nullptr, FALSE);
}

void UpdateScrollBar(HWND hwnd, ListData& data) {
  if (!data.scrollBar) return;
  SCROLLINFO info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  if (StyleOf(hwnd) & LBS_DISABLENOSCROLL) info.fMask |= SIF_DISABLENOSCROLL;
  info.nMin = 0;
  info.nMax = std::max(0, Count(data) - 1);
  info.nPage = static_cast<UINT>(Visible(hwnd, data));
  info.nPos = data.top;
  ::SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
}

void SetTop(HWND hwnd, ListData& data, int top) {
  top = std::clamp(top, 0, MaxTop(hwnd, data));
  if (top == data.top) return;
  data.top = top;
  UpdateScrollBar(hwnd, data);
  Redraw(hwnd);
}

void ShowItem(HWND hwnd, ListData& data, int index) {
  if (index < 0) return;
  if (index < data.top) SetTop(hwnd, data, index);
  else if (index >= data.top + Visible(hwnd, data)) SetTop(hwnd, data, index - Visible(hwnd, data) + 1);
}

void Select(HWND hwnd, ListData& data, int index) {
  data.selected = index;
  if (index >= 0) data.caret = index;
  ShowItem(hwnd, data, index);
  Redraw(hwnd);
}

void Notify(HWND hwnd, const ListData& data, UINT code, bool onlyWithNotifyStyle) {
  if (data.combo) return;  // the combo box tells its parent itself
  if (onlyWithNotifyStyle && !(StyleOf(hwnd) & LBS_NOTIFY)) return;
  NotifyParent(hwnd, code);
}

// Where a new text goes in a sorted list: after the texts that sort before it or equal it.
int SortedPosition(const ListData& data, std::string_view text) {
  const auto at = std::upper_bound(data.items.begin(), data.items.end(), text,
                                   [](std::string_view t, const ListItem& item) { return lstrcmpi(t, item.text) < 0; });
  return static_cast<int>(at - data.items.begin());
}

LRESULT Insert(HWND hwnd, ListData& data, int index, LPARAM lParam) {
  ListItem item;
  if (HasStrings(hwnd)) item.text = lParam ? reinterpret_cast<const char*>(lParam) : "";
  else item.data = static_cast<ULONG_PTR>(lParam);
  if (index < 0) {
    index = (HasStrings(hwnd) && (StyleOf(hwnd) & LBS_SORT)) ? SortedPosition(data, item.text) : Count(data);
  }
  if (index > Count(data)) return LB_ERR;
  data.items.insert(data.items.begin() + index, std::move(item));
  if (data.selected >= index) ++data.selected;
  if (data.caret >= index && Count(data) > 1) ++data.caret;
  UpdateScrollBar(hwnd, data);
  Redraw(hwnd);
  return index;
}

LRESULT Delete(HWND hwnd, ListData& data, WPARAM wParam) {
  if (!Valid(data, wParam)) return LB_ERR;
  const int index = static_cast<int>(wParam);
  data.items.erase(data.items.begin() + index);
  if (data.selected == index) data.selected = -1;
  else if (data.selected > index) --data.selected;
  if (data.caret > index || data.caret >= Count(data)) data.caret = std::max(0, data.caret - 1);
  data.top = std::clamp(data.top, 0, MaxTop(hwnd, data));
  UpdateScrollBar(hwnd, data);
  Redraw(hwnd);
  return Count(data);
}

// Does `item` begin with `prefix` (or equal `whole`), case aside?
bool Matches(std::string_view item, std::string_view wanted, bool exact) {
  if (exact) return lstrcmpi(item, wanted) == 0;
  std::size_t itemPos = 0;
  for (std::size_t pos = 0; pos < wanted.size();) {
    if (itemPos >= item.size()) return false;
    DecodeUtf8(wanted, pos);
    DecodeUtf8(item, itemPos);
  }
  return lstrcmpi(item.substr(0, itemPos), wanted) == 0;
}

LRESULT Find(HWND hwnd, const ListData& data, WPARAM start, LPARAM lParam, bool exact) {
  const int n = Count(data);
  if (n == 0) return LB_ERR;
  int from = static_cast<int>(start);
  if (from < 0 || from >= n) from = -1;
  const bool strings = HasStrings(hwnd);
  const std::string_view wanted = strings && lParam ? reinterpret_cast<const char*>(lParam) : "";
  for (int step = 1; step <= n; ++step) {
    const int i = (from + step) % n;
    const ListItem& item = data.items[static_cast<std::size_t>(i)];
    if (strings ? Matches(item.text, wanted, exact) : item.data == static_cast<ULONG_PTR>(lParam)) return i;
  }
  return LB_ERR;
}

LRESULT GetText(HWND hwnd, const ListData& data, WPARAM index, char* buffer) {
  if (!Valid(data, index) || !buffer) return LB_ERR;
  const ListItem& item = data.items[index];
  if (!HasStrings(hwnd)) {
    std::memcpy(buffer, &item.data, sizeof(item.data));
    return sizeof(item.data);
  }
  std::memcpy(buffer, item.text.c_str(), item.text.size() + 1);
  return static_cast<LRESULT>(item.text.size());
}

int ItemAt(HWND hwnd, ListData& data, POINT point, bool* outside) {
  CRect client;
  ::GetClientRect(hwnd, &client);
  const int h = ItemHeight(hwnd, data);
  const int raw = data.top + (point.y >= 0 ? point.y / h : -1);
  const int index = std::clamp(raw, 0, std::max(0, Count(data) - 1));
  if (outside) *outside = !client.PtInRect(point) || raw != index || Count(data) == 0;
  return index;
}

void Paint(HWND hwnd, ListData& data) {
  PAINTSTRUCT paint;
  HDC hdc = ::BeginPaint(hwnd, &paint);
  CDC* dc = CDC::FromHandle(hdc);
  if (!dc) return;
  CRect client;
  ::GetClientRect(hwnd, &client);
  const HWND asker = Asker(hwnd, data);
  const int saved = dc->SaveDC();
  SelectControlFont(hwnd, *dc);
  HBRUSH brush = ControlColors(::GetParent(asker), hwnd, WM_CTLCOLORLISTBOX, *dc);
  if (!StateOf(hwnd)) return;  // the parent's answer ended the list
  dc->FillRect(&client, CBrush::FromHandle(brush));
  const int h = ItemHeight(hwnd, data);
  const bool focused = ::GetFocus() == hwnd;
  const UINT disabled = ::IsWindowEnabled(asker) ? 0 : ODS_DISABLED;
  for (int i = data.top; i < Count(data) && (i - data.top) * h < client.bottom; ++i) {
    const CRect rect(0, (i - data.top) * h, client.right, (i - data.top + 1) * h);
    UINT state = disabled;
    if (i == data.selected) state |= ODS_SELECTED;
    if (focused && i == data.caret) state |= ODS_FOCUS;
    DrawListItem(hwnd, asker, CtlType(data), hdc, rect, i, state);
    if (!StateOf(hwnd)) return;
  }
  dc->RestoreDC(saved);
  ::EndPaint(hwnd, &paint);
}

// Moves the selection as the user asks; the parent hears of a change.
void UserSelect(HWND hwnd, ListData& data, int index) {
  if (Count(data) == 0 || (StyleOf(hwnd) & LBS_NOSEL)) return;
  index = std::clamp(index, 0, Count(data) - 1);
  if (index == data.selected) return;
  Select(hwnd, data, index);
  Notify(hwnd, data, LBN_SELCHANGE, true);
}

void KeyDown(HWND hwnd, ListData& data, UINT key) {
  const int page = std::max(1, Visible(hwnd, data) - 1);
  const int current = data.selected >= 0 ? data.selected : data.caret;
  switch (key) {
    case VK_UP: UserSelect(hwnd, data, data.selected < 0 ? 0 : current - 1); break;
    case VK_DOWN: UserSelect(hwnd, data, data.selected < 0 ? 0 : current + 1); break;
    case VK_PRIOR: UserSelect(hwnd, data, current - page); break;
    case VK_NEXT: UserSelect(hwnd, data, current + page); break;
    case VK_HOME: UserSelect(hwnd, data, 0); break;
    case VK_END: UserSelect(hwnd, data, Count(data) - 1); break;
    default: break;
  }
}

void TypeAhead(HWND hwnd, ListData& data, char32_t c) {
  if (!HasStrings(hwnd) || c < 0x20) return;
  std::string text;
  AppendUtf8(text, c);
  const LRESULT found = Find(hwnd, data, static_cast<WPARAM>(data.selected), reinterpret_cast<LPARAM>(text.c_str()), false);
  if (found != LB_ERR) UserSelect(hwnd, data, static_cast<int>(found));
}

void VScroll(HWND hwnd, ListData& data, UINT code) {
  const int page = std::max(1, Visible(hwnd, data) - 1);
  switch (code) {
    case SB_LINEUP: SetTop(hwnd, data, data.top - 1); break;
    case SB_LINEDOWN: SetTop(hwnd, data, data.top + 1); break;
    case SB_PAGEUP: SetTop(hwnd, data, data.top - page); break;
    case SB_PAGEDOWN: SetTop(hwnd, data, data.top + page); break;
    case SB_TOP: SetTop(hwnd, data, 0); break;
    case SB_BOTTOM: SetTop(hwnd, data, Count(data)); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO info;
      info.fMask = SIF_TRACKPOS;
      if (::GetScrollInfo(hwnd, SB_VERT, &info)) SetTop(hwnd, data, info.nTrackPos);
      break;
    }
    default: break;
  }
}

POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

namespace {
HWND g_comboForNextList = nullptr;  // UI thread only
}  // namespace

void NextListBelongsTo(HWND combo) { g_comboForNextList = combo; }

std::string ListItemText(HWND list, int index) {
  auto* data = ControlDataOf<ListData>(list);
  if (!data || !Valid(*data, static_cast<WPARAM>(index))) return {};
  return data->items[static_cast<std::size_t>(index)].text;
}

void DrawListItem(HWND list, HWND asker, UINT ctlType, HDC hdc, const RECT& rect, int index, UINT state) {
  auto* data = ControlDataOf<ListData>(list);
  CDC* dc = CDC::FromHandle(hdc);
  if (!data || !dc) return;
  const bool valid = Valid(*data, static_cast<WPARAM>(index));
  if (OwnerDrawn(list)) {
    DRAWITEMSTRUCT item;
    item.CtlType = ctlType;
    item.CtlID = static_cast<UINT>(::GetDlgCtrlID(asker));
    item.itemID = static_cast<UINT>(valid ? index : -1);
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = state;
    item.hwndItem = asker;
    item.hDC = hdc;
    item.rcItem = rect;
    item.itemData = valid ? data->items[static_cast<std::size_t>(index)].data : 0;
    if (const HWND parent = ::GetParent(asker)) ::SendMessage(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    return;
  }
  const int saved = dc->SaveDC();
  CRect box(rect);
  if (state & ODS_SELECTED) {
    dc->FillSolidRect(&box, GetSysColor(COLOR_HIGHLIGHT));
    dc->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
  }
  if (state & ODS_DISABLED) dc->SetTextColor(GetSysColor(COLOR_GRAYTEXT));
  dc->SetBkMode(TRANSPARENT);
  if (valid) {
    CRect text(box);
    text.left += kTextIndent;
    dc->DrawText(data->items[static_cast<std::size_t>(index)].text, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  if (state & ODS_FOCUS) dc->DrawFocusRect(&box);
  dc->RestoreDC(saved);
}

LRESULT ListBoxWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ListData* data = ControlDataOf<ListData>(hwnd);
  if (!data) return 0;
  if (!data->created) {
    // The first message: what the list is made as.
    data->created = true;
    data->scrollBar = (StyleOf(hwnd) & WS_VSCROLL) != 0;
    data->combo = std::exchange(g_comboForNextList, nullptr);
  }
  switch (message) {
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND: return TRUE;  // painting covers every pixel
    case WM_PAINT: Paint(hwnd, *data); return 0;
    case WM_SIZE:
    case WM_SETFONT: {
      const LRESULT result = DefWindowProc(hwnd, message, wParam, lParam);
      if ((data = ControlDataOf<ListData>(hwnd))) {
        data->top = std::clamp(data->top, 0, MaxTop(hwnd, *data));
        UpdateScrollBar(hwnd, *data);
      }
      Redraw(hwnd);
      return result;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Redraw(hwnd);
      Notify(hwnd, *data, message == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS, false);
      return 0;
    case WM_ENABLE: Redraw(hwnd); return 0;
    case WM_KEYDOWN: KeyDown(hwnd, *data, static_cast<UINT>(wParam)); return 0;
    case WM_CHAR: TypeAhead(hwnd, *data, static_cast<char32_t>(wParam)); return 0;
    case WM_VSCROLL: VScroll(hwnd, *data, LOWORD(wParam)); return 0;
    case WM_MOUSEWHEEL: {
      const int lines = GET_WHEEL_DELTA_WPARAM(wParam) * kWheelLines / WHEEL_DELTA;
      SetTop(hwnd, *data, data->top - lines);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!data->combo && ::GetFocus() != hwnd) {
        ::SetFocus(hwnd);
        if (!(data = ControlDataOf<ListData>(hwnd))) return 0;
      }
      bool outside = false;
      const int index = ItemAt(hwnd, *data, PointOf(lParam), &outside);
      if (outside) return 0;
      if (!(StyleOf(hwnd) & LBS_NOSEL)) Select(hwnd, *data, index);
      if (message == WM_LBUTTONDBLCLK) {
        Notify(hwnd, *data, LBN_DBLCLK, true);
        return 0;
      }
      data->tracking = true;
      ::SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (data->tracking && !(StyleOf(hwnd) & LBS_NOSEL) && Count(*data) > 0) {
        const POINT point = PointOf(lParam);
        const int h = ItemHeight(hwnd, *data);
        Select(hwnd, *data, std::clamp(data->top + (point.y < 0 ? -1 : point.y / h), 0, Count(*data) - 1));
      }
      return 0;
    case WM_LBUTTONUP:
      if (data->tracking) {
        data->tracking = false;
        ::ReleaseCapture();
        // As the system does, a click tells the parent even when it kept the selection.
        if ((data = ControlDataOf<ListData>(hwnd)) && data->selected >= 0) Notify(hwnd, *data, LBN_SELCHANGE, true);
      }
      return 0;
    case WM_CAPTURECHANGED: data->tracking = false; return 0;

    case LB_ADDSTRING: return Insert(hwnd, *data, -1, lParam);
    case LB_INSERTSTRING: {
      const auto index = static_cast<int>(wParam);
      return Insert(hwnd, *data, index < 0 ? Count(*data) : index, lParam);
    }
    case LB_DELETESTRING: return Delete(hwnd, *data, wParam);
    case LB_RESETCONTENT:
      data->items.clear();
      data->selected = -1;
      data->caret = 0;
      data->top = 0;
      UpdateScrollBar(hwnd, *data);
      Redraw(hwnd);
      return LB_OKAY;
    case LB_GETCOUNT: return Count(*data);
    case LB_GETCURSEL: return data->selected;
    case LB_SETCURSEL:
      if (!Valid(*data, wParam)) {
        if (static_cast<int>(wParam) == -1 && data->selected != -1) Select(hwnd, *data, -1);
        return LB_ERR;
      }
      Select(hwnd, *data, static_cast<int>(wParam));
      return data->selected;
    case LB_GETSEL: return Valid(*data, wParam) ? (static_cast<int>(wParam) == data->selected ? 1 : 0) : LB_ERR;
    case LB_GETTEXT: return GetText(hwnd, *data, wParam, reinterpret_cast<char*>(lParam));
    case LB_GETTEXTLEN:
      if (!Valid(*data, wParam)) return LB_ERR;
      return HasStrings(hwnd) ? static_cast<LRESULT>(data->items[wParam].text.size()) : sizeof(ULONG_PTR);
    case LB_FINDSTRING: return Find(hwnd, *data, wParam, lParam, false);
    case LB_FINDSTRINGEXACT: return Find(hwnd, *data, wParam, lParam, true);
    case LB_SELECTSTRING: {
      const LRESULT found = Find(hwnd, *data, wParam, lParam, false);
      if (found != LB_ERR) Select(hwnd, *data, static_cast<int>(found));
      return found;
    }
    case LB_GETTOPINDEX: return data->top;
    case LB_SETTOPINDEX:
      if (!Valid(*data, wParam) && !(wParam == 0 && Count(*data) == 0)) return LB_ERR;
      SetTop(hwnd, *data, static_cast<int>(wParam));
      return LB_OKAY;
    case LB_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (!rect || !Valid(*data, wParam)) return LB_ERR;
      CRect client;
      ::GetClientRect(hwnd, &client);
      const int h = ItemHeight(hwnd, *data);
      const int y = (static_cast<int>(wParam) - data->top) * h;
      *rect = CRect(0, y, client.right, y + h);
      return LB_OKAY;
    }
    case LB_GETITEMDATA: return Valid(*data, wParam) ? static_cast<LRESULT>(data->items[wParam].data) : LB_ERR;
    case LB_SETITEMDATA:
      if (!Valid(*data, wParam)) return LB_ERR;
      data->items[wParam].data = static_cast<ULONG_PTR>(lParam);
      return LB_OKAY;
    case LB_GETCARETINDEX: return Count(*data) ? data->caret : 0;
    case LB_SETCARETINDEX:
      if (!Valid(*data, wParam)) return LB_ERR;
      data->caret = static_cast<int>(wParam);
      ShowItem(hwnd, *data, data->caret);
      Redraw(hwnd);
      return LB_OKAY;
    case LB_GETITEMHEIGHT: return ItemHeight(hwnd, *data);
    case LB_SETITEMHEIGHT: {
      const UINT height = LOWORD(lParam);
      if (height == 0 || height > kMaxItemHeight) return LB_ERR;
      data->height = static_cast<int>(height);
      data->top = std::clamp(data->top, 0, MaxTop(hwnd, *data));
      UpdateScrollBar(hwnd, *data);
      Redraw(hwnd);
      return LB_OKAY;
    }
    case LB_ITEMFROMPOINT: {
      bool outside = false;
      const int index = ItemAt(hwnd, *data, PointOf(lParam), &outside);
      return MAKELONG(static_cast<WORD>(index), outside ? 1 : 0);
    }
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace platform::ui::detail
