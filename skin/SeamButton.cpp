#include "skin/SeamButton.h"

#include "platform/ui/Brush.h"
#include "platform/ui/DC.h"
#include "platform/ui/Font.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/VirtualKeys.h"

namespace skin::seam {
namespace {

constexpr LRESULT kDlgcButton = 0x2000;
constexpr LRESULT kDlgcUndefPushButton = 0x0020;
constexpr LRESULT kDlgcDefPushButton = 0x0010;

}  // namespace

BOOL Button::Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("Button", text, style | WS_CHILD, rect, parent, id);
}

void Button::DrawItem(LPDRAWITEMSTRUCT) {}

UINT Button::GetState() const {
  UINT state = m_pushed ? BST_PUSHED : 0;
  if (m_hWnd && ::GetFocus() == m_hWnd) state |= BST_FOCUS;
  return state;
}

void Button::SetState(BOOL pushed) {
  if (m_pushed == (pushed != FALSE)) return;
  m_pushed = pushed != FALSE;
  if (m_hWnd) Invalidate(FALSE);
}

LRESULT Button::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE:
      return kDlgcButton | (((GetStyle() & BS_TYPEMASK) == BS_DEFPUSHBUTTON) ? kDlgcDefPushButton : kDlgcUndefPushButton);
    case WM_SETTEXT: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      if (m_hWnd) Invalidate(FALSE);
      return result;
    }
    default: return CWnd::WindowProc(message, wParam, lParam);
  }
}

BOOL Button::OnEraseBkgnd(CDC*) { return TRUE; }

void Button::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  if ((GetStyle() & BS_TYPEMASK) != BS_OWNERDRAW) {
    DrawPlain(&dc, client);
    return;
  }
  DRAWITEMSTRUCT item;
  item.CtlType = ODT_BUTTON;
  item.CtlID = static_cast<UINT>(GetDlgCtrlID());
  item.itemAction = ODA_DRAWENTIRE;
  item.itemState = (m_pushed ? ODS_SELECTED : 0) | (IsWindowEnabled() ? 0 : ODS_DISABLED) |
                   (::GetFocus() == m_hWnd ? ODS_FOCUS : 0);
  item.hwndItem = m_hWnd;
  item.hDC = dc.GetSafeHdc();
  item.rcItem = client;
  DrawItem(&item);
}

void Button::DrawPlain(CDC* dc, const RECT& rect) {
  CRect face(rect);
  dc->FillSolidRect(&face, GetSysColor(COLOR_BTNFACE));
  if (m_pushed) {
    dc->Draw3dRect(&face, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
  } else {
    dc->Draw3dRect(&face, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
  }
  CFont* oldFont = nullptr;
  if (CFont* font = GetFont()) oldFont = dc->SelectObject(font);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(GetSysColor(IsWindowEnabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  if (m_pushed) face.OffsetRect(1, 1);
  dc->DrawText(GetWindowText(), &face, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (oldFont) dc->SelectObject(oldFont);
}

void Button::OnLButtonDown(UINT, CPoint) {
  if (!IsWindowEnabled()) return;
  m_tracking = true;
  SetCapture();
  if (::GetFocus() != m_hWnd) SetFocus();
  SetState(TRUE);
}

void Button::OnLButtonDblClk(UINT flags, CPoint point) { OnLButtonDown(flags, point); }

void Button::OnMouseMove(UINT, CPoint point) {
  if (!m_tracking) return;
  CRect client;
  GetClientRect(&client);
  SetState(client.PtInRect(point));
}

void Button::OnLButtonUp(UINT, CPoint point) {
  if (!m_tracking) return;
  m_tracking = false;
  CRect client;
  GetClientRect(&client);
  const bool inside = client.PtInRect(point);
  if (GetCapture() == this) ::ReleaseCapture();
  SetState(FALSE);
  if (inside) Click();
}

void Button::OnCaptureChanged(CWnd*) {
  if (!m_tracking) return;
  m_tracking = false;
  SetState(FALSE);
}

void Button::OnKeyDown(UINT nChar, UINT, UINT) {
  if (nChar != VK_SPACE || !IsWindowEnabled()) return;
  m_spaceDown = true;
  SetState(TRUE);
}

void Button::OnKeyUp(UINT nChar, UINT, UINT) {
  if (nChar != VK_SPACE || !m_spaceDown) return;
  m_spaceDown = false;
  SetState(FALSE);
  Click();
}

void Button::OnSetFocus(CWnd*) { Invalidate(FALSE); }

void Button::OnKillFocus(CWnd*) {
  m_spaceDown = false;
  if (!m_tracking) SetState(FALSE);
  Invalidate(FALSE);
}

void Button::OnEnable(BOOL) { Invalidate(FALSE); }

void Button::Click() {
  // The parent's handler may end the dialog and with it this button: nothing after the send.
  const HWND parent = ::GetParent(m_hWnd);
  if (parent) ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), BN_CLICKED),
                            reinterpret_cast<LPARAM>(m_hWnd));
}

}  // namespace skin::seam
