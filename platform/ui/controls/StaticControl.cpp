// The window procedure of the class "Static": labels painted in the parent's colours,
// icons, owner draw, and the clicks of SS_NOTIFY labels.
#include <cstdlib>

#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Icon.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/window/WindowClass.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/impl/ControlSupport.h"
#include "platform/ui/impl/SystemClasses.h"
#include "platform/ui/impl/WndState.h"

namespace platform::ui::detail {
namespace {

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }

bool IsIcon(HWND hwnd) { return (StyleOf(hwnd) & SS_TYPEMASK) == SS_ICON; }

// An icon label's picture. Icons from resources are shared, so nothing is destroyed here.
struct StaticData : ControlData {
  HICON icon = nullptr;
};

// The label takes the icon's size, as a dialog's icon does whatever its template says.
void FitToIcon(HWND hwnd) {
  ::SetWindowPos(hwnd, nullptr, 0, 0, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// "#128" in a template names the icon resource 128.
HICON IconOfName(const char* name) {
  if (!name || name[0] != '#') return nullptr;
  char* end = nullptr;
  const long number = std::strtol(name + 1, &end, 10);
  if (end == name + 1 || *end != '\0' || number <= 0 || number > 0xFFFF) return nullptr;
  return LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(number));
}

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
  if ((style & SS_TYPEMASK) == SS_ICON) {
    if (StaticData* data = ControlDataOf<StaticData>(hwnd); data && data->icon) {
      ::DrawIconEx(hdc, 0, 0, data->icon, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0, nullptr, 0);
    }
    dc->RestoreDC(saved);
    ::EndPaint(hwnd, &paint);
    return;
  }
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
    case WM_CREATE:
      if (IsIcon(hwnd)) {
        if (StaticData* data = ControlDataOf<StaticData>(hwnd)) {
          data->icon = IconOfName(reinterpret_cast<const CREATESTRUCT*>(lParam)->lpszName);
        }
        FitToIcon(hwnd);
      }
      break;
    case STM_SETICON: {
      StaticData* data = IsIcon(hwnd) ? ControlDataOf<StaticData>(hwnd) : nullptr;
      if (!data) return 0;
      HICON before = data->icon;
      data->icon = reinterpret_cast<HICON>(wParam);
      ::InvalidateRect(hwnd, nullptr, FALSE);
      return reinterpret_cast<LRESULT>(before);
    }
    case STM_GETICON: {
      StaticData* data = IsIcon(hwnd) ? ControlDataOf<StaticData>(hwnd) : nullptr;
      return data ? reinterpret_cast<LRESULT>(data->icon) : 0;
    }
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
