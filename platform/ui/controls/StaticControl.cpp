// The window procedure of the class "Static": labels painted in the parent's colours,
// owner draw, and the clicks of SS_NOTIFY labels.
#include "platform/ui/Brush.h"
#include "platform/ui/DC.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/WindowClass.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/impl/ControlSupport.h"
#include "platform/ui/impl/SystemClasses.h"

namespace platform::ui::detail {
namespace {

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }

UINT TextFormat(DWORD style) {
  UINT format = DT_EXPANDTABS;
  const DWORD type = style & SS_TYPEMASK;
  if (type == SS_CENTER) format |= DT_CENTER;
  else if (type == SS_RIGHT) format |= DT_RIGHT;
  if (type == SS_LEFTNOWORDWRAP || type == SS_SIMPLE) format |= DT_SINGLELINE;
  else format |= DT_WORDBREAK;
  // A centred image means one line in the middle of the label.
  if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  if (style & SS_ENDELLIPSIS) format |= DT_END_ELLIPSIS;
  return format;
}

void Paint(HWND hwnd) {
  PAINTSTRUCT paint;
  HDC hdc = ::BeginPaint(hwnd, &paint);
  CDC* dc = CDC::FromHandle(hdc);
  if (!dc) return;
  CRect client;
  ::GetClientRect(hwnd, &client);
  const DWORD style = StyleOf(hwnd);
  if ((style & SS_TYPEMASK) == SS_OWNERDRAW) {
    AskParentToDraw(hwnd, ODT_STATIC, hdc, client, ::IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
    ::EndPaint(hwnd, &paint);
    return;
  }
  const int saved = dc->SaveDC();
  SelectControlFont(hwnd, *dc);
  dc->FillRect(&client, CBrush::FromHandle(ControlColors(hwnd, WM_CTLCOLORSTATIC, *dc)));
  if (!::IsWindowEnabled(hwnd)) dc->SetTextColor(GetSysColor(COLOR_GRAYTEXT));
  dc->SetBkMode(TRANSPARENT);
  CRect text(client);
  dc->DrawText(CWnd::FromHandle(hwnd)->GetWindowText(), &text, TextFormat(style));
  dc->RestoreDC(saved);
  ::EndPaint(hwnd, &paint);
}

}  // namespace

LRESULT StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_NCHITTEST:
      // A plain label lets the mouse through to what lies under it.
      if (!(StyleOf(hwnd) & SS_NOTIFY)) return HTTRANSPARENT;
      break;
    case WM_ERASEBKGND: return TRUE;  // painting covers every pixel
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_LBUTTONDOWN:
      if (StyleOf(hwnd) & SS_NOTIFY) NotifyParent(hwnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (StyleOf(hwnd) & SS_NOTIFY) NotifyParent(hwnd, STN_DBLCLK);
      return 0;
    case WM_ENABLE:
      if (StyleOf(hwnd) & SS_NOTIFY) NotifyParent(hwnd, wParam ? STN_ENABLE : STN_DISABLE);
      ::InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProc(hwnd, message, wParam, lParam);
      ::InvalidateRect(hwnd, nullptr, FALSE);
      return result;
    }
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace platform::ui::detail
