// The window procedure of the class "Button": pressing with the mouse (with capture) or the
// space bar, check states, the default-button look that follows the focus in a dialog,
// owner draw and the layer's own drawing of the other kinds.
#include <algorithm>

#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/dialog/Dialog.h"
#include "platform/ui/gdi/Rgn.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/window/WindowClass.h"
#include "platform/ui/impl/ControlSupport.h"
#include "platform/ui/impl/DialogNavigation.h"
#include "platform/ui/impl/SystemClasses.h"
#include "platform/ui/impl/WndState.h"

namespace platform::ui::detail {
namespace {

constexpr int kBoxSize = 13;     // check box and radio button
constexpr int kBoxGap = 5;       // between the box and the text
constexpr int kGroupIndent = 8;  // the group box's title from its left edge
constexpr COLORREF kAccent = RGB(0, 120, 215);
constexpr COLORREF kGroupLine = RGB(220, 220, 220);

struct ButtonData : ControlData {
  UINT check = BST_UNCHECKED;
  bool pushed = false;     // drawn pressed
  bool tracking = false;   // the left button went down on it and is held
  bool spaceDown = false;  // the space bar went down on it
  // A group box's shape: its line and its title, so the controls inside show through.
  CRect groupFrame;
  CRect groupTitle;
};

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }
DWORD TypeOf(HWND hwnd) { return StyleOf(hwnd) & BS_TYPEMASK; }

bool IsCheckBox(DWORD type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}
bool IsRadio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }
bool IsPush(DWORD type) { return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON; }

bool InDialog(HWND hwnd) { return dynamic_cast<CDialog*>(CWnd::FromHandle(::GetParent(hwnd))) != nullptr; }

void Redraw(HWND hwnd) { ::InvalidateRect(hwnd, nullptr, FALSE); }

void SetPushed(HWND hwnd, ButtonData& data, bool pushed) {
  if (data.pushed == pushed) return;
  data.pushed = pushed;
  Redraw(hwnd);
}

LRESULT DialogCode(HWND hwnd) {
  switch (TypeOf(hwnd)) {
    case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
  }
}

void SetCheck(HWND hwnd, ButtonData& data, UINT check) {
  const DWORD type = TypeOf(hwnd);
  if (!IsCheckBox(type) && !IsRadio(type)) return;
  if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) check = BST_CHECKED;
  if (check > BST_INDETERMINATE) check = BST_CHECKED;
  if (IsRadio(type)) {
    // The checked radio button of a group is its tab stop.
    const DWORD style = StyleOf(hwnd);
    SetWindowLongPtr(hwnd, GWL_STYLE, check ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
  }
  if (data.check == check) return;
  data.check = check;
  Redraw(hwnd);
}

// The other automatic radio buttons of the group lose their check.
void ClearRadioGroup(HWND hwnd) {
  for (HWND other : GroupOf(::GetParent(hwnd), hwnd)) {
    if (other != hwnd && TypeOf(other) == BS_AUTORADIOBUTTON) ::SendMessage(other, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

void Click(HWND hwnd) {
  ButtonData* data = ControlDataOf<ButtonData>(hwnd);
  if (!data) return;
  switch (TypeOf(hwnd)) {
    case BS_AUTOCHECKBOX: SetCheck(hwnd, *data, data->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED); break;
    case BS_AUTO3STATE: SetCheck(hwnd, *data, (data->check + 1) % 3); break;
    case BS_AUTORADIOBUTTON:
      ClearRadioGroup(hwnd);
      if ((data = ControlDataOf<ButtonData>(hwnd))) SetCheck(hwnd, *data, BST_CHECKED);
      break;
    default: break;
  }
  // The parent's handler may end the dialog and with it this button: nothing after the send.
  const HWND parent = ::GetParent(hwnd);
  if (parent && ::IsWindow(hwnd)) {
    ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), BN_CLICKED),
                  reinterpret_cast<LPARAM>(hwnd));
  }
}

// In a dialog the focused push button shows as the default one; when the focus goes to a
// control that is not a push button, the dialog's own default shows again.
void FollowFocus(HWND hwnd, HWND newFocus) {
  if (!InDialog(hwnd)) return;
  const HWND dialog = ::GetParent(hwnd);
  const bool toPush =
      newFocus && ::IsChild(dialog, newFocus) &&
      (::SendMessage(newFocus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
  if (newFocus == hwnd) {
    if (!IsPush(TypeOf(hwnd))) return;
    for (HWND other = ::GetWindow(dialog, GW_CHILD); other; other = ::GetWindow(other, GW_HWNDNEXT)) {
      if (other != hwnd && ::SendMessage(other, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) {
        ::SendMessage(other, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
      }
    }
    ::SendMessage(hwnd, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    return;
  }
  if (toPush || !IsPush(TypeOf(hwnd))) return;
  const LRESULT def = ::SendMessage(dialog, DM_GETDEFID, 0, 0);
  const int defId = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : 0;
  if (GetDlgCtrlID(hwnd) != defId) ::SendMessage(hwnd, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  if (const HWND defButton = defId ? GetDlgItem(dialog, defId) : nullptr) {
    if (::SendMessage(defButton, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
      ::SendMessage(defButton, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    }
  }
}

// ---- drawing ----

UINT TextFormat(DWORD style, UINT horizontalDefault) {
  UINT format = DT_VCENTER | DT_SINGLELINE;
  if (style & BS_MULTILINE) format = DT_WORDBREAK;
  switch (style & BS_CENTER) {
    case BS_LEFT: return format | DT_LEFT;
    case BS_RIGHT: return format | DT_RIGHT;
    case BS_CENTER: return format | DT_CENTER;
    default: return format | horizontalDefault;
  }
}

// The background the parent wants behind a button that does not cover itself.
void FillParentBackground(HWND hwnd, CDC& dc, const CRect& client) {
  const COLORREF text = dc.GetTextColor();
  dc.FillRect(&client, CBrush::FromHandle(ControlColors(hwnd, WM_CTLCOLORSTATIC, dc)));
  dc.SetTextColor(text);
}

void PaintPush(HWND hwnd, CDC& dc, const CRect& client, const ButtonData& data) {
  const DWORD style = StyleOf(hwnd);
  const bool enabled = ::IsWindowEnabled(hwnd);
  const bool focused = ::GetFocus() == hwnd;
  CRect face(client);
  UINT state = DFCS_BUTTONPUSH;
  if (data.pushed) state |= DFCS_PUSHED;
  if (!enabled) state |= DFCS_INACTIVE;
  dc.DrawFrameControl(&face, DFC_BUTTON, state);
  if (enabled && (focused || (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)) {
    // The default button has an accent border; the focused one a double one.
    CBrush accent(kAccent);
    dc.FrameRect(&face, &accent);
    if (focused) {
      CRect inner(face);
      inner.DeflateRect(1, 1);
      dc.FrameRect(&inner, &accent);
    }
  }
  CRect text(client);
  text.DeflateRect(4, 2);
  dc.SetTextColor(GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  dc.DrawText(CWnd::FromHandle(hwnd)->GetWindowText(), &text, TextFormat(style, DT_CENTER));
}

void PaintCheck(HWND hwnd, CDC& dc, const CRect& client, const ButtonData& data) {
  const DWORD style = StyleOf(hwnd);
  const DWORD type = style & BS_TYPEMASK;
  const bool enabled = ::IsWindowEnabled(hwnd);
  FillParentBackground(hwnd, dc, client);
  const int side = std::min<int>(kBoxSize, client.Height());
  const bool leftText = (style & BS_LEFTTEXT) != 0;
  const int boxLeft = leftText ? client.right - side : client.left;
  const int boxTop = client.top + (client.Height() - side) / 2;
  CRect box(boxLeft, boxTop, boxLeft + side, boxTop + side);
  UINT state = IsRadio(type) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
  if (data.check != BST_UNCHECKED) state |= DFCS_CHECKED;
  if (data.check == BST_INDETERMINATE) state |= DFCS_BUTTON3STATE;
  if (data.pushed) state |= DFCS_PUSHED;
  if (!enabled) state |= DFCS_INACTIVE;
  dc.DrawFrameControl(&box, DFC_BUTTON, state);
  CRect text(client);
  if (leftText) {
    text.right = box.left - kBoxGap;
  } else {
    text.left = box.right + kBoxGap;
  }
  dc.SetTextColor(GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  const std::string label = CWnd::FromHandle(hwnd)->GetWindowText();
  dc.DrawText(label, &text, TextFormat(style, leftText ? DT_RIGHT : DT_LEFT));
  if (::GetFocus() == hwnd && !label.empty()) {
    // The focus frame hugs the text.
    CRect extent(text);
    dc.DrawText(label, &extent, TextFormat(style, DT_LEFT) | DT_CALCRECT);
    const int height = extent.Height();
    extent.OffsetRect(leftText ? text.right - extent.right : 0, 0);
    extent.top = text.top + (text.Height() - height) / 2;
    extent.bottom = extent.top + height;
    extent.InflateRect(1, 0);
    extent.IntersectRect(extent, client);
    dc.DrawFocusRect(&extent);
  }
}

// Child windows here cover what lies under them, so a group box takes the shape of its
// line and title; the controls it frames and the parent's background show inside it.
void ShapeGroup(HWND hwnd, ButtonData& data, const CRect& frame, const CRect& title) {
  if (frame == data.groupFrame && title == data.groupTitle) return;
  data.groupFrame = frame;
  data.groupTitle = title;
  HRGN shape = CreateRectRgnIndirect(&frame);
  CRect inside(frame);
  inside.DeflateRect(1, 1);
  HRGN hole = CreateRectRgnIndirect(&inside);
  CombineRgn(shape, shape, hole, RGN_DIFF);
  DeleteObject(hole);
  if (!title.IsRectEmpty()) {
    HRGN label = CreateRectRgnIndirect(&title);
    CombineRgn(shape, shape, label, RGN_OR);
    DeleteObject(label);
  }
  SetWindowRgn(hwnd, shape, FALSE);
}

void PaintGroup(HWND hwnd, CDC& dc, const CRect& client, ButtonData& data) {
  const bool enabled = ::IsWindowEnabled(hwnd);
  FillParentBackground(hwnd, dc, client);
  TEXTMETRIC metrics;
  dc.GetTextMetrics(&metrics);
  CRect frame(client);
  frame.top += metrics.tmHeight / 2;
  CBrush line(kGroupLine);
  dc.FrameRect(&frame, &line);
  const std::string title = CWnd::FromHandle(hwnd)->GetWindowText();
  CRect extent(0, 0, 0, 0);
  if (!title.empty()) {
    const CRect text(client.left + kGroupIndent, client.top, client.right - kGroupIndent, client.top + metrics.tmHeight);
    extent = text;
    dc.DrawText(title, &extent, DT_SINGLELINE | DT_LEFT | DT_CALCRECT);
    // The title stands on a gap in the line.
    extent.SetRect(extent.left - 2, text.top, std::min<int>(extent.right + 2, text.right), text.bottom);
    FillParentBackground(hwnd, dc, extent);
    dc.SetTextColor(GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    CRect at(text);
    dc.DrawText(title, &at, DT_SINGLELINE | DT_LEFT);
  }
  ShapeGroup(hwnd, data, frame, extent);
}

void Paint(HWND hwnd, ButtonData& data) {
  PAINTSTRUCT paint;
  HDC hdc = ::BeginPaint(hwnd, &paint);
  CDC* dc = CDC::FromHandle(hdc);
  if (!dc) return;
  CRect client;
  ::GetClientRect(hwnd, &client);
  const DWORD type = TypeOf(hwnd);
  if (type == BS_OWNERDRAW) {
    AskParentToDraw(hwnd, ODT_BUTTON, hdc, client,
                    (data.pushed ? ODS_SELECTED : 0) | (::GetFocus() == hwnd ? ODS_FOCUS : 0) |
                        (::IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED));
    ::EndPaint(hwnd, &paint);
    return;
  }
  const int saved = dc->SaveDC();
  SelectControlFont(hwnd, *dc);
  dc->SetBkMode(TRANSPARENT);
  if (IsCheckBox(type) || IsRadio(type)) {
    PaintCheck(hwnd, *dc, client, data);
  } else if (type == BS_GROUPBOX) {
    PaintGroup(hwnd, *dc, client, data);
  } else {
    PaintPush(hwnd, *dc, client, data);
  }
  dc->RestoreDC(saved);
  ::EndPaint(hwnd, &paint);
}

// ---- input ----

void PressDown(HWND hwnd) {
  ButtonData* data = ControlDataOf<ButtonData>(hwnd);
  if (!data || TypeOf(hwnd) == BS_GROUPBOX) return;
  if (::GetFocus() != hwnd) ::SetFocus(hwnd);
  if (!(data = ControlDataOf<ButtonData>(hwnd))) return;
  data->tracking = true;
  ::SetCapture(hwnd);
  SetPushed(hwnd, *data, true);
}

void Release(HWND hwnd, LPARAM lParam) {
  ButtonData* data = ControlDataOf<ButtonData>(hwnd);
  if (!data || !data->tracking) return;
  data->tracking = false;
  CRect client;
  ::GetClientRect(hwnd, &client);
  const bool inside = client.PtInRect(PointFromLParam(lParam)) != FALSE;
  if (::GetCapture() == hwnd) ::ReleaseCapture();
  if (!(data = ControlDataOf<ButtonData>(hwnd))) return;
  SetPushed(hwnd, *data, false);
  // Released away from the button, the press is called off.
  if (inside) Click(hwnd);
}

}  // namespace

LRESULT ButtonWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ButtonData* data = ControlDataOf<ButtonData>(hwnd);
  if (!data) return 0;
  switch (message) {
    case WM_GETDLGCODE: return DialogCode(hwnd);
    case WM_NCHITTEST:
      // A group box lets the mouse through to what lies under it.
      if (TypeOf(hwnd) == BS_GROUPBOX) return HTTRANSPARENT;
      break;
    case WM_ERASEBKGND: return TRUE;  // painting covers every pixel
    case WM_PAINT: Paint(hwnd, *data); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: PressDown(hwnd); return 0;
    case WM_MOUSEMOVE:
      if (data->tracking) {
        CRect client;
        ::GetClientRect(hwnd, &client);
        SetPushed(hwnd, *data, client.PtInRect(PointFromLParam(lParam)) != FALSE);
      }
      return 0;
    case WM_LBUTTONUP: Release(hwnd, lParam); return 0;
    case WM_CAPTURECHANGED:
      if (data->tracking) {
        data->tracking = false;
        SetPushed(hwnd, *data, false);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && !data->spaceDown && TypeOf(hwnd) != BS_GROUPBOX) {
        data->spaceDown = true;
        SetPushed(hwnd, *data, true);
        return 0;
      }
      break;
    case WM_KEYUP:
      if (wParam == VK_SPACE && data->spaceDown) {
        data->spaceDown = false;
        SetPushed(hwnd, *data, false);
        Click(hwnd);
        return 0;
      }
      break;
    case WM_SETFOCUS:
      Redraw(hwnd);
      FollowFocus(hwnd, hwnd);
      return 0;
    case WM_KILLFOCUS:
      data->spaceDown = false;
      if (data->tracking && ::GetCapture() == hwnd) ::ReleaseCapture();
      if ((data = ControlDataOf<ButtonData>(hwnd))) SetPushed(hwnd, *data, false);
      Redraw(hwnd);
      FollowFocus(hwnd, reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_ENABLE:
      if (!wParam) {
        data->spaceDown = false;
        if (data->tracking && ::GetCapture() == hwnd) ::ReleaseCapture();
        if ((data = ControlDataOf<ButtonData>(hwnd))) SetPushed(hwnd, *data, false);
      }
      Redraw(hwnd);
      return 0;
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProc(hwnd, message, wParam, lParam);
      Redraw(hwnd);
      return result;
    }
    case BM_GETCHECK: return static_cast<LRESULT>(data->check);
    case BM_SETCHECK: SetCheck(hwnd, *data, static_cast<UINT>(wParam)); return 0;
    case BM_GETSTATE:
      return static_cast<LRESULT>(data->check | (data->pushed ? BST_PUSHED : 0) | (::GetFocus() == hwnd ? BST_FOCUS : 0));
    case BM_SETSTATE: SetPushed(hwnd, *data, wParam != 0); return 0;
    case BM_SETSTYLE: {
      const DWORD style = StyleOf(hwnd);
      const DWORD next = (style & ~0xFFFFu) | LOWORD(wParam);
      if (next != style) {
        SetWindowLongPtr(hwnd, GWL_STYLE, static_cast<LONG_PTR>(next));
        if (lParam) Redraw(hwnd);
      }
      return 0;
    }
    case BM_CLICK:
      if (::IsWindowEnabled(hwnd) && TypeOf(hwnd) != BS_GROUPBOX) Click(hwnd);
      return 0;
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace platform::ui::detail
