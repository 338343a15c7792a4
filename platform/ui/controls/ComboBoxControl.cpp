// The window procedure of the class "ComboBox": the field (an edit for CBS_DROPDOWN, the
// selected item drawn for CBS_DROPDOWNLIST), the button, and the list, a pop-up list box that
// holds the items. While the list is dropped the combo box keeps the mouse (capture), so a
// click anywhere reaches it: on an item it picks, elsewhere it cancels.
#include <algorithm>
#include <memory>
#include <string>

#include "platform/base/Utf.h"
#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/window/WindowClass.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/impl/ControlSupport.h"
#include "platform/ui/impl/ListBoxSupport.h"
#include "platform/ui/impl/SystemClasses.h"
#include "platform/ui/impl/WndState.h"

namespace platform::ui::detail {
namespace {

constexpr int kMaxVisibleItems = 30;
constexpr int kBorder = 1;
constexpr int kFieldPadding = 2;  // between the border and the field's item
constexpr UINT kEditId = 1001;    // the system's id of a combo box's edit
constexpr COLORREF kBorderColor = RGB(122, 122, 122);
constexpr COLORREF kButtonPressed = RGB(204, 228, 247);
constexpr COLORREF kGlyph = RGB(64, 64, 64);
constexpr COLORREF kGlyphDisabled = RGB(191, 191, 191);

// The edit of a CBS_DROPDOWN box hands the keys that work the list to the combo box.
class ComboEdit : public CEdit {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
      switch (wParam) {
        case VK_ESCAPE:
        case VK_RETURN:
        case VK_F4:
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
          if (const HWND combo = ::GetParent(m_hWnd)) return ::SendMessage(combo, message, wParam, lParam);
          break;
        default: break;
      }
    }
    return CEdit::WindowProc(message, wParam, lParam);
  }
};

struct ComboData : ControlData {
  ~ComboData() override {
    // The windows go first, while the objects that own them are whole.
    if (edit) edit->DestroyWindow();
    if (list) list->DestroyWindow();
  }
  std::unique_ptr<CWnd> list;
  std::unique_ptr<ComboEdit> edit;
  bool dropped = false;
  bool focus = false;          // the combo box or its edit has the focus
  bool settingEdit = false;    // the edit's text changes by the combo box, not the user
  int notifiedSel = -1;        // the selection the parent last heard of
  int fieldHeight = 0;         // the field item's height; 0 until known
  int droppedWidth = 0;
};

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }
DWORD Kind(HWND hwnd) { return StyleOf(hwnd) & 3; }
bool HasEdit(HWND hwnd) { return Kind(hwnd) == CBS_DROPDOWN || Kind(hwnd) == CBS_SIMPLE; }
bool OwnerDrawn(HWND hwnd) { return (StyleOf(hwnd) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
HWND ListOf(const ComboData& data) { return data.list ? data.list->m_hWnd : nullptr; }
LRESULT ToList(const ComboData& data, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  const HWND list = ListOf(data);
  return list ? ::SendMessage(list, message, wParam, lParam) : CB_ERR;
}
int CurSel(const ComboData& data) { return static_cast<int>(ToList(data, LB_GETCURSEL)); }
int Count(const ComboData& data) { return static_cast<int>(ToList(data, LB_GETCOUNT)); }
bool Alive(HWND hwnd) { return StateOf(hwnd) != nullptr; }

DWORD ListStyle(DWORD comboStyle) {
  DWORD style = WS_POPUP | WS_BORDER | WS_VSCROLL;
  if (comboStyle & CBS_SORT) style |= LBS_SORT;
  if (comboStyle & CBS_HASSTRINGS) style |= LBS_HASSTRINGS;
  if (comboStyle & CBS_OWNERDRAWFIXED) style |= LBS_OWNERDRAWFIXED;
  if (comboStyle & CBS_OWNERDRAWVARIABLE) style |= LBS_OWNERDRAWVARIABLE;
  if (comboStyle & CBS_DISABLENOSCROLL) style |= LBS_DISABLENOSCROLL;
  return style;
}

// The field's height: the owner's answer for an owner-drawn box (asked once, as item -1),
// else the font's.
int FieldItemHeight(HWND hwnd, ComboData& data) {
  if (data.fieldHeight > 0) return data.fieldHeight;
  const int fontHeight = ControlFontHeight(hwnd) + 2;
  if (!OwnerDrawn(hwnd)) return fontHeight;
  MEASUREITEMSTRUCT measure;
  measure.CtlType = ODT_COMBOBOX;
  measure.CtlID = static_cast<UINT>(::GetDlgCtrlID(hwnd));
  measure.itemID = static_cast<UINT>(-1);
  measure.itemHeight = static_cast<UINT>(fontHeight);
  if (const HWND parent = ::GetParent(hwnd)) {
    ::SendMessage(parent, WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
  }
  data.fieldHeight = measure.itemHeight > 0 ? static_cast<int>(measure.itemHeight) : fontHeight;
  return data.fieldHeight;
}

int WindowHeight(HWND hwnd, ComboData& data) { return FieldItemHeight(hwnd, data) + 2 * (kBorder + kFieldPadding); }

CRect ButtonRect(HWND hwnd) {
  CRect client;
  ::GetClientRect(hwnd, &client);
  client.DeflateRect(kBorder, kBorder);
  client.left = std::max(client.left, client.right - GetSystemMetrics(SM_CXVSCROLL));
  return client;
}

CRect FieldRect(HWND hwnd) {
  CRect client;
  ::GetClientRect(hwnd, &client);
  client.DeflateRect(kBorder + kFieldPadding, kBorder + kFieldPadding);
  client.right = std::max(client.left, ButtonRect(hwnd).left - kFieldPadding);
  return client;
}

// Keeps the window as tall as its field, as the system's combo box is.
void FitHeight(HWND hwnd, ComboData& data) {
  CRect rect;
  ::GetWindowRect(hwnd, &rect);
  const int height = WindowHeight(hwnd, data);
  if (rect.Height() != height) {
    ::SetWindowPos(hwnd, nullptr, 0, 0, rect.Width(), height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (data.edit && data.edit->m_hWnd) {
    const CRect field = FieldRect(hwnd);
    data.edit->MoveWindow(&field, TRUE);
  }
}

void Notify(HWND hwnd, UINT code) { NotifyParent(hwnd, code); }

// What the field shows follows the selection: the window's text, and the edit's.
void ShowSelection(HWND hwnd, ComboData& data) {
  const int sel = CurSel(data);
  const std::string text = sel >= 0 ? ListItemText(ListOf(data), sel) : std::string();
  ::DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  if (data.edit && data.edit->m_hWnd) {
    data.settingEdit = true;
    data.edit->SetWindowText(text.c_str());
    data.edit->SetSel(0, -1);
    data.settingEdit = false;
  }
  ::InvalidateRect(hwnd, nullptr, FALSE);
}

CRect DropRect(HWND hwnd, ComboData& data) {
  CRect combo;
  ::GetWindowRect(hwnd, &combo);
  const int width = std::max<int>(combo.Width(), data.droppedWidth);
  const int itemHeight = std::max(1, static_cast<int>(ToList(data, LB_GETITEMHEIGHT)));
  const int items = std::clamp(Count(data), 1, kMaxVisibleItems);
  const int height = items * itemHeight + 2;  // the list's border
  CRect rect(combo.left, combo.bottom, combo.left + width, combo.bottom + height);
  // Above the box when the screen ends below it.
  if (rect.bottom > GetSystemMetrics(SM_CYSCREEN) && combo.top - height >= 0) rect.OffsetRect(0, -(height + combo.Height()));
  return rect;
}

void Drop(HWND hwnd, ComboData& data) {
  if (data.dropped || !data.list) return;
  // The parent may fill the list now, before it shows.
  Notify(hwnd, CBN_DROPDOWN);
  if (!Alive(hwnd)) return;
  data.notifiedSel = CurSel(data);
  const CRect rect = DropRect(hwnd, data);
  data.dropped = true;
  data.list->SetWindowPos(&CWnd::wndTopMost, rect.left, rect.top, rect.Width(), rect.Height(),
                          SWP_NOACTIVATE | SWP_SHOWWINDOW);
  if (data.notifiedSel >= 0) ToList(data, LB_SETCURSEL, static_cast<WPARAM>(data.notifiedSel));
  ::SetCapture(hwnd);
  ::InvalidateRect(hwnd, nullptr, FALSE);
}

enum class Close { Pick, Cancel };

void CloseUp(HWND hwnd, ComboData& data, Close how) {
  if (!data.dropped) return;
  data.dropped = false;
  if (how == Close::Cancel) {
    // The list goes back to what the parent knows.
    ToList(data, LB_SETCURSEL, static_cast<WPARAM>(data.notifiedSel));
  }
  data.list->ShowWindow(SW_HIDE);
  if (::GetCapture() == hwnd) ::ReleaseCapture();
  const int sel = CurSel(data);
  const bool changed = how == Close::Pick && sel != data.notifiedSel;
  if (changed) ShowSelection(hwnd, data);
  ::InvalidateRect(hwnd, nullptr, FALSE);
  Notify(hwnd, how == Close::Pick ? CBN_SELENDOK : CBN_SELENDCANCEL);
  if (!Alive(hwnd)) return;
  Notify(hwnd, CBN_CLOSEUP);
  if (!Alive(hwnd) || !changed) return;
  data.notifiedSel = sel;
  Notify(hwnd, CBN_SELCHANGE);
}

// A selection the user moves with the keys or the wheel takes effect at once.
void StepSelection(HWND hwnd, ComboData& data, int index) {
  const int n = Count(data);
  if (n <= 0) return;
  index = std::clamp(index, 0, n - 1);
  if (index == CurSel(data)) return;
  ToList(data, LB_SETCURSEL, static_cast<WPARAM>(index));
  ShowSelection(hwnd, data);
  data.notifiedSel = index;
  Notify(hwnd, CBN_SELCHANGE);
}

void KeyDown(HWND hwnd, ComboData& data, UINT key, bool alt) {
  const int sel = CurSel(data);
  const int page = data.dropped ? std::max(1, std::min(Count(data), kMaxVisibleItems) - 1) : 1;
  if (key == VK_F4 || (alt && (key == VK_DOWN || key == VK_UP))) {
    if (data.dropped) CloseUp(hwnd, data, Close::Pick);
    else Drop(hwnd, data);
    return;
  }
  switch (key) {
    case VK_ESCAPE: CloseUp(hwnd, data, Close::Cancel); break;
    case VK_RETURN: CloseUp(hwnd, data, Close::Pick); break;
    case VK_UP: StepSelection(hwnd, data, sel < 0 ? 0 : sel - 1); break;
    case VK_DOWN: StepSelection(hwnd, data, sel < 0 ? 0 : sel + 1); break;
    case VK_PRIOR: StepSelection(hwnd, data, sel - page); break;
    case VK_NEXT: StepSelection(hwnd, data, sel + page); break;
    case VK_HOME:
      if (!HasEdit(hwnd)) StepSelection(hwnd, data, 0);
      break;
    case VK_END:
      if (!HasEdit(hwnd)) StepSelection(hwnd, data, Count(data) - 1);
      break;
    default: break;
  }
}

// Where a point of the combo box's client area lies in the list's client area.
POINT InList(HWND hwnd, const ComboData& data, LPARAM lParam) {
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ::MapWindowPoints(hwnd, ListOf(data), &p, 1);
  return p;
}

bool InsideClient(HWND hwnd, POINT p) {
  CRect client;
  ::GetClientRect(hwnd, &client);
  return client.PtInRect(p) != FALSE;
}

// The item under the mouse while the list is dropped, or -1.
int ItemUnder(HWND hwnd, const ComboData& data, LPARAM lParam) {
  const POINT p = InList(hwnd, data, lParam);
  if (!InsideClient(ListOf(data), p)) return -1;
  const auto packed = static_cast<DWORD>(ToList(data, LB_ITEMFROMPOINT, 0, MAKELPARAM(p.x, p.y)));
  return HIWORD(packed) ? -1 : LOWORD(packed);
}

void MouseDown(HWND hwnd, ComboData& data, LPARAM lParam) {
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (!data.dropped) {
    const HWND focusTarget = data.edit ? data.edit->m_hWnd : hwnd;
    if (::GetFocus() != focusTarget) ::SetFocus(focusTarget);
    if (!Alive(hwnd)) return;
    if (!HasEdit(hwnd) || ButtonRect(hwnd).PtInRect(p)) Drop(hwnd, data);
    return;
  }
  const int item = ItemUnder(hwnd, data, lParam);
  if (item >= 0) {
    ToList(data, LB_SETCURSEL, static_cast<WPARAM>(item));
    return;
  }
  // The list's own scroll bar works as it does anywhere.
  POINT screen = p;
  ::ClientToScreen(hwnd, &screen);
  CRect listRect;
  ::GetWindowRect(ListOf(data), &listRect);
  if (listRect.PtInRect(screen)) {
    const LPARAM at = MakePointLParam(screen);
    const LRESULT hit = ToList(data, WM_NCHITTEST, 0, at);
    if (hit == HTVSCROLL) ToList(data, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), at);
    return;
  }
  // Anywhere else, the box included, the click closes the list and goes no further.
  CloseUp(hwnd, data, Close::Cancel);
}

void LostFocus(HWND hwnd, ComboData& data, HWND newFocus) {
  if (newFocus == hwnd || (data.edit && newFocus == data.edit->m_hWnd)) return;
  if (data.dropped) CloseUp(hwnd, data, Close::Cancel);
  if (!Alive(hwnd) || !data.focus) return;
  data.focus = false;
  ::InvalidateRect(hwnd, nullptr, FALSE);
  Notify(hwnd, CBN_KILLFOCUS);
}

void GotFocus(HWND hwnd, ComboData& data) {
  ::InvalidateRect(hwnd, nullptr, FALSE);
  if (data.focus) return;
  data.focus = true;
  Notify(hwnd, CBN_SETFOCUS);
}

void PaintButton(CDC& dc, const CRect& button, bool pressed, bool enabled) {
  dc.FillSolidRect(&button, pressed ? kButtonPressed : GetSysColor(COLOR_BTNFACE));
  // A small solid triangle pointing down, in the middle.
  const int cx = button.left + button.Width() / 2;
  const int cy = button.top + button.Height() / 2 - 1;
  const COLORREF glyph = enabled ? kGlyph : kGlyphDisabled;
  for (int row = 0; row < 4; ++row) dc.FillSolidRect(cx - 3 + row, cy - 1 + row, 7 - 2 * row, 1, glyph);
}

void Paint(HWND hwnd, ComboData& data) {
  PAINTSTRUCT paint;
  HDC hdc = ::BeginPaint(hwnd, &paint);
  CDC* dc = CDC::FromHandle(hdc);
  if (!dc) return;
  CRect client;
  ::GetClientRect(hwnd, &client);
  const bool enabled = ::IsWindowEnabled(hwnd);
  const int saved = dc->SaveDC();
  SelectControlFont(hwnd, *dc);
  HBRUSH brush = ControlColors(hwnd, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC, *dc);
  if (!Alive(hwnd)) return;  // the parent's answer ended the box
  dc->FillRect(&client, CBrush::FromHandle(brush));
  dc->FillSolidRect(client.left, client.top, client.Width(), kBorder, kBorderColor);
  dc->FillSolidRect(client.left, client.bottom - kBorder, client.Width(), kBorder, kBorderColor);
  dc->FillSolidRect(client.left, client.top, kBorder, client.Height(), kBorderColor);
  dc->FillSolidRect(client.right - kBorder, client.top, kBorder, client.Height(), kBorderColor);
  PaintButton(*dc, ButtonRect(hwnd), data.dropped, enabled);
  if (!HasEdit(hwnd) && data.list) {
    UINT state = ODS_COMBOBOXEDIT;
    if (!enabled) state |= ODS_DISABLED;
    if (data.focus && !data.dropped) state |= ODS_SELECTED | ODS_FOCUS;
    DrawListItem(ListOf(data), hwnd, ODT_COMBOBOX, hdc, FieldRect(hwnd), CurSel(data), state);
    if (!Alive(hwnd)) return;
  }
  dc->RestoreDC(saved);
  ::EndPaint(hwnd, &paint);
}

bool Create(HWND hwnd, ComboData& data) {
  const DWORD style = StyleOf(hwnd);
  CWnd* self = CWnd::FromHandle(hwnd);
  FieldItemHeight(hwnd, data);  // the owner hears of the field first, then of the list
  data.list = std::make_unique<CWnd>();
  NextListBelongsTo(hwnd);
  const BOOL made = data.list->CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, "ListBox", "",
                                        ListStyle(style), CRect(0, 0, 1, 1), self, 0);
  NextListBelongsTo(nullptr);
  if (!made) return false;
  if (HasEdit(hwnd)) {
    data.edit = std::make_unique<ComboEdit>();
    const DWORD editStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | (style & WS_DISABLED);
    if (!data.edit->Create(editStyle, FieldRect(hwnd), self, kEditId)) return false;
  }
  FitHeight(hwnd, data);
  return true;
}

// The messages a combo box passes to its list as they are.
UINT ListMessage(UINT message) {
  switch (message) {
    case CB_ADDSTRING: return LB_ADDSTRING;
    case CB_INSERTSTRING: return LB_INSERTSTRING;
    case CB_GETCOUNT: return LB_GETCOUNT;
    case CB_GETCURSEL: return LB_GETCURSEL;
    case CB_GETLBTEXT: return LB_GETTEXT;
    case CB_GETLBTEXTLEN: return LB_GETTEXTLEN;
    case CB_FINDSTRING: return LB_FINDSTRING;
    case CB_FINDSTRINGEXACT: return LB_FINDSTRINGEXACT;
    case CB_GETITEMDATA: return LB_GETITEMDATA;
    case CB_SETITEMDATA: return LB_SETITEMDATA;
    case CB_GETTOPINDEX: return LB_GETTOPINDEX;
    case CB_SETTOPINDEX: return LB_SETTOPINDEX;
    default: return 0;
  }
}

LRESULT EditCommand(HWND hwnd, ComboData& data, UINT code) {
  switch (code) {
    case EN_SETFOCUS: GotFocus(hwnd, data); break;
    case EN_KILLFOCUS: LostFocus(hwnd, data, ::GetFocus()); break;
    case EN_UPDATE:
      if (!data.settingEdit) Notify(hwnd, CBN_EDITUPDATE);
      break;
    case EN_CHANGE: {
      if (data.settingEdit) break;
      const std::string text = data.edit->GetWindowText();
      ::DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
      Notify(hwnd, CBN_EDITCHANGE);
      break;
    }
    default: break;
  }
  return 0;
}

}  // namespace

LRESULT ComboBoxWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ComboData* data = ControlDataOf<ComboData>(hwnd);
  if (!data) return 0;
  if (const UINT listMessage = ListMessage(message)) {
    const LRESULT result = ToList(*data, listMessage, wParam, lParam);
    if (message == CB_ADDSTRING || message == CB_INSERTSTRING) ::InvalidateRect(hwnd, nullptr, FALSE);
    return result;
  }
  switch (message) {
    case WM_NCCREATE:
      // The scroll bar a combo box is made with belongs to its list, which always has one.
      ::SetWindowLongPtr(hwnd, GWL_STYLE, GetWindowLongPtr(hwnd, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_VSCROLL | WS_HSCROLL));
      break;
    case WM_CREATE: {
      const LRESULT result = DefWindowProc(hwnd, message, wParam, lParam);
      if (result == -1 || !Create(hwnd, *data)) return -1;
      return result;
    }
    case WM_DESTROY:
      data->dropped = false;
      if (::GetCapture() == hwnd) ::ReleaseCapture();
      if (data->list) data->list->DestroyWindow();
      break;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND: return TRUE;  // painting covers every pixel
    case WM_PAINT: Paint(hwnd, *data); return 0;
    case WM_SIZE: {
      const LRESULT result = DefWindowProc(hwnd, message, wParam, lParam);
      if ((data = ControlDataOf<ComboData>(hwnd))) FitHeight(hwnd, *data);
      return result;
    }
    case WM_SETFONT: {
      const LRESULT result = DefWindowProc(hwnd, message, wParam, lParam);
      if (!(data = ControlDataOf<ComboData>(hwnd))) return result;
      if (data->edit) data->edit->SendMessage(WM_SETFONT, wParam, lParam);
      ToList(*data, WM_SETFONT, wParam, lParam);
      if (!OwnerDrawn(hwnd)) data->fieldHeight = 0;
      FitHeight(hwnd, *data);
      ::InvalidateRect(hwnd, nullptr, FALSE);
      return result;
    }
    case WM_SETTEXT:
      if (data->edit) {
        data->settingEdit = true;
        const LRESULT result = data->edit->SendMessage(WM_SETTEXT, wParam, lParam);
        if (!(data = ControlDataOf<ComboData>(hwnd))) return result;
        data->settingEdit = false;
        const std::string text = data->edit->GetWindowText();
        ::DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        return result;
      }
      {
        const LRESULT found = ToList(*data, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam);
        if (found == LB_ERR) return CB_ERR;
        ToList(*data, LB_SETCURSEL, static_cast<WPARAM>(found));
        data->notifiedSel = static_cast<int>(found);
        ShowSelection(hwnd, *data);
        return TRUE;
      }
    case WM_ENABLE:
      if (data->edit) data->edit->EnableWindow(static_cast<BOOL>(wParam));
      if (!wParam) CloseUp(hwnd, *data, Close::Cancel);
      ::InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SETFOCUS:
      if (data->edit) {
        data->edit->SetFocus();
        data->edit->SetSel(0, -1);
        return 0;
      }
      GotFocus(hwnd, *data);
      return 0;
    case WM_KILLFOCUS: LostFocus(hwnd, *data, reinterpret_cast<HWND>(wParam)); return 0;
    case WM_COMMAND:
      if (data->edit && reinterpret_cast<HWND>(lParam) == data->edit->m_hWnd) {
        return EditCommand(hwnd, *data, HIWORD(wParam));
      }
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: KeyDown(hwnd, *data, static_cast<UINT>(wParam), message == WM_SYSKEYDOWN); return 0;
    case WM_CHAR:
      if (!HasEdit(hwnd) && wParam >= 0x20) {
        // Typing picks the next item that begins with the character.
        std::string typed;
        AppendUtf8(typed, static_cast<char32_t>(wParam));
        const LRESULT found =
            ToList(*data, LB_FINDSTRING, static_cast<WPARAM>(CurSel(*data)), reinterpret_cast<LPARAM>(typed.c_str()));
        if (found != LB_ERR) StepSelection(hwnd, *data, static_cast<int>(found));
      }
      return 0;
    case WM_LBUTTONDOWN: MouseDown(hwnd, *data, lParam); return 0;
    case WM_LBUTTONDBLCLK:
      if (data->dropped && ItemUnder(hwnd, *data, lParam) >= 0) {
        CloseUp(hwnd, *data, Close::Pick);
        return 0;
      }
      MouseDown(hwnd, *data, lParam);
      return 0;
    case WM_MOUSEMOVE:
      if (data->dropped) {
        // The item under the mouse is the one a click would pick.
        const int item = ItemUnder(hwnd, *data, lParam);
        if (item >= 0 && item != CurSel(*data)) ToList(*data, LB_SETCURSEL, static_cast<WPARAM>(item));
      }
      return 0;
    case WM_LBUTTONUP:
      if (data->dropped && ItemUnder(hwnd, *data, lParam) >= 0) CloseUp(hwnd, *data, Close::Pick);
      return 0;
    case WM_MOUSEWHEEL:
      if (data->dropped) return ToList(*data, WM_MOUSEWHEEL, wParam, lParam);
      StepSelection(hwnd, *data, CurSel(*data) - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA);
      return 0;
    case WM_CAPTURECHANGED:
      // Someone else took the mouse: the list cannot stay.
      if (data->dropped && reinterpret_cast<HWND>(lParam) != hwnd) CloseUp(hwnd, *data, Close::Cancel);
      return 0;

    case CB_DELETESTRING: {
      const int before = CurSel(*data);
      const LRESULT result = ToList(*data, LB_DELETESTRING, wParam, lParam);
      if (CurSel(*data) != before) data->notifiedSel = CurSel(*data);
      if (!data->edit) ShowSelection(hwnd, *data);
      return result;
    }
    case CB_RESETCONTENT:
      ToList(*data, LB_RESETCONTENT);
      data->notifiedSel = -1;
      ShowSelection(hwnd, *data);
      return CB_OKAY;
    case CB_SETCURSEL: {
      const LRESULT result = ToList(*data, LB_SETCURSEL, wParam, lParam);
      data->notifiedSel = CurSel(*data);
      ShowSelection(hwnd, *data);
      return result;
    }
    case CB_SELECTSTRING: {
      const LRESULT found = ToList(*data, LB_SELECTSTRING, wParam, lParam);
      if (found == LB_ERR) return CB_ERR;
      data->notifiedSel = static_cast<int>(found);
      ShowSelection(hwnd, *data);
      return found;
    }
    case CB_GETITEMHEIGHT:
      if (static_cast<int>(wParam) == -1) return FieldItemHeight(hwnd, *data);
      return ToList(*data, LB_GETITEMHEIGHT, wParam, lParam);
    case CB_SETITEMHEIGHT:
      if (static_cast<int>(wParam) != -1) return ToList(*data, LB_SETITEMHEIGHT, wParam, lParam);
      if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return CB_ERR;
      data->fieldHeight = LOWORD(lParam);
      FitHeight(hwnd, *data);
      ::InvalidateRect(hwnd, nullptr, FALSE);
      return CB_OKAY;
    case CB_SHOWDROPDOWN:
      if (wParam) Drop(hwnd, *data);
      else CloseUp(hwnd, *data, Close::Cancel);
      return TRUE;
    case CB_GETDROPPEDSTATE: return data->dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT:
      if (auto* rect = reinterpret_cast<RECT*>(lParam)) *rect = DropRect(hwnd, *data);
      return TRUE;
    case CB_GETDROPPEDWIDTH: {
      CRect rect;
      ::GetWindowRect(hwnd, &rect);
      return std::max<LRESULT>(rect.Width(), data->droppedWidth);
    }
    case CB_SETDROPPEDWIDTH: {
      if (static_cast<int>(wParam) < 0) return CB_ERR;
      data->droppedWidth = static_cast<int>(wParam);
      CRect rect;
      ::GetWindowRect(hwnd, &rect);
      return std::max<LRESULT>(rect.Width(), data->droppedWidth);
    }
    case CB_GETEDITSEL:
      if (!data->edit) return CB_ERR;
      return data->edit->SendMessage(EM_GETSEL, wParam, lParam);
    case CB_SETEDITSEL:
      if (!data->edit) return CB_ERR;
      data->edit->SendMessage(EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(lParam))),
                              static_cast<short>(HIWORD(lParam)));
      return TRUE;
    case CB_LIMITTEXT:
      if (!data->edit) return CB_ERR;
      data->edit->SendMessage(EM_LIMITTEXT, wParam);
      return TRUE;
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace platform::ui::detail
