// The system's default window procedure.
#include <QWidget>
#include <cstring>

#include "platform/base/Utf.h"
#include "platform/ui/window/DeviceNotify.h"
#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/menu/Menu.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/impl/ControlSupport.h"
#include "platform/ui/impl/DcDrawing.h"
#include "platform/ui/impl/Dispatch.h"
#include "platform/ui/impl/IconData.h"
#include "platform/ui/impl/MenuTracking.h"
#include "platform/ui/impl/ScrollBarState.h"
#include "platform/ui/impl/WndInternals.h"
#include "platform/ui/impl/WndWidget.h"

namespace platform::ui::detail {
namespace {

// The caption button pressed with the left button, released to act. UI thread only.
HWND g_pressedWindow = nullptr;
LRESULT g_pressedHit = HTNOWHERE;
// The window whose caption the right button went down on: its release asks for the
// context menu there, which is the system menu unless the window shows its own.
HWND g_rightPressedWindow = nullptr;

UINT SizeKind(const WndState* state) {
  if (state->style & WS_MINIMIZE) return SIZE_MINIMIZED;
  return (state->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
}

bool IsSizingHit(LRESULT hit) { return hit >= HTLEFT && hit <= HTBOTTOMRIGHT; }

LRESULT EraseBackground(WndState* state, HDC hdc) {
  auto brush = BrushFromHandle(state->cls.hbrBackground);
  if (!brush) return 0;
  CDC* dc = CDC::FromHandle(hdc);
  if (!dc) return 0;
  RECT box;
  dc->GetClipBox(&box);
  CBrush* wrapper = CBrush::FromHandle(static_cast<HBRUSH>(brush->handle));
  dc->FillRect(&box, wrapper);
  return 1;
}

LRESULT SetCursorDefault(WndState* state, WPARAM wParam, LPARAM lParam) {
  const auto hit = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam)));
  // The parent decides first for its children.
  if (state->IsChild() && state->parent) {
    if (SendToWindow(state->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
  }
  switch (hit) {
    case HTCLIENT:
      if (state->cls.hCursor) {
        ::SetCursor(state->cls.hCursor);
        return TRUE;
      }
      return FALSE;
    case HTLEFT:
    case HTRIGHT: ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE)); return TRUE;
    case HTTOP:
    case HTBOTTOM: ::SetCursor(::LoadCursor(nullptr, IDC_SIZENS)); return TRUE;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: ::SetCursor(::LoadCursor(nullptr, IDC_SIZENWSE)); return TRUE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: ::SetCursor(::LoadCursor(nullptr, IDC_SIZENESW)); return TRUE;
    case HTERROR: return FALSE;
    default: ::SetCursor(::LoadCursor(nullptr, IDC_ARROW)); return TRUE;
  }
}

void WindowPosChanged(WndState* state, const WINDOWPOS* pos) {
  const HWND hwnd = state->hwnd;
  if (!(pos->flags & SWP_NOSIZE) || (pos->flags & SWP_FRAMECHANGED)) {
    SendToWindow(state->wnd, WM_SIZE, SizeKind(state),
                 MAKELPARAM(static_cast<WORD>(state->client.width()), static_cast<WORD>(state->client.height())));
    if (!(state = StateOf(hwnd))) return;
  }
  if (!(pos->flags & SWP_NOMOVE) || (pos->flags & SWP_FRAMECHANGED)) {
    const QPoint p = state->rect.topLeft() + state->client.topLeft();
    SendToWindow(state->wnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(p.x()), static_cast<WORD>(p.y())));
  }
}

void ClampToTrackSize(WndState* state, WINDOWPOS* pos) {
  if (pos->flags & SWP_NOSIZE || state->IsChild() || (state->style & (WS_MAXIMIZE | WS_MINIMIZE))) return;
  if ((state->style & WS_POPUP) && !(state->style & WS_THICKFRAME)) return;
  const MINMAXINFO info = QueryMinMaxInfo(state);
  pos->cx = std::clamp<int>(pos->cx, info.ptMinTrackSize.x, std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x));
  pos->cy = std::clamp<int>(pos->cy, info.ptMinTrackSize.y, std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y));
}

bool OpensSystemMenu(LRESULT hit) { return hit == HTCAPTION || hit == HTSYSMENU; }

LRESULT ContextMenuDefault(WndState* state, WPARAM wParam, LPARAM lParam) {
  if (state->IsChild()) return SendToWindow(state->parent, WM_CONTEXTMENU, wParam, lParam);
  const LRESULT hit = SendToWindow(state->wnd, WM_NCHITTEST, 0, lParam);
  if (OpensSystemMenu(hit)) TrackSystemMenu(state->hwnd, PointFromLParam(lParam));
  return 0;
}

UINT CommandForHit(const WndState* state, LRESULT hit) {
  switch (hit) {
    case HTCLOSE: return SC_CLOSE;
    case HTMINBUTTON: return SC_MINIMIZE;
    case HTMAXBUTTON: return (state->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE;
    case HTHELP: return SC_CONTEXTHELP;
    default: return 0;
  }
}

}  // namespace

LRESULT SystemDefWindowProc(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam) {
  WndState* state = StateOf(window);
  if (!state) return 0;
  const HWND hwnd = state->hwnd;
  switch (message) {
    case detail::kMsgPostedDeviceArrival: return detail::DeliverPostedDeviceArrival(hwnd, lParam);
    case WM_NCCREATE: return TRUE;
    case WM_NCCALCSIZE: {
      if (!lParam || (state->style & WS_MINIMIZE)) return 0;
      auto* r = reinterpret_cast<RECT*>(lParam);  // the first rectangle of the parameters
      const QMargins m = SystemFrameInsets(state->style, state->exStyle, state->IsChild()) + ScrollBarInsets(state->style);
      r->left += m.left();
      r->top += m.top();
      r->right = std::max(r->left, r->right - m.right());
      r->bottom = std::max(r->top, r->bottom - m.bottom());
      return 0;
    }
    case WM_NCHITTEST: {
      const QPoint screen(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return SystemHitTest(state, screen - WindowOriginOnScreen(state));
    }
    case WM_NCPAINT:
      PaintSystemFrame(state, ActiveWindow() == TopLevelOf(hwnd));
      if ((state = StateOf(hwnd))) PaintScrollBars(state);
      return 0;
    case WM_NCACTIVATE: InvalidateFrame(state); return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      ::BeginPaint(hwnd, &paint);
      ::EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_ERASEBKGND: return EraseBackground(state, reinterpret_cast<HDC>(wParam));
    case WM_SETCURSOR: return SetCursorDefault(state, wParam, lParam);
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      // An unhandled wheel goes up to the parent.
      return state->IsChild() ? SendToWindow(state->parent, message, wParam, lParam) : 0;
    case WM_CLOSE: window->DestroyWindow(); return 0;
    case WM_SETREDRAW:
      // While off, changes pile up unseen; turning it on again shows them in one go.
      if (state->widget) state->widget->setUpdatesEnabled(wParam != 0);
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendToWindow(window, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindowImpl(state, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindowImpl(state, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindowImpl(state, SW_RESTORE); break;
        case SC_MOUSEMENU: TrackSystemMenu(hwnd, PointFromLParam(lParam)); break;
        default: break;
      }
      return 0;
    case WM_WINDOWPOSCHANGING: ClampToTrackSize(state, reinterpret_cast<WINDOWPOS*>(lParam)); return 0;
    case WM_WINDOWPOSCHANGED: WindowPosChanged(state, reinterpret_cast<const WINDOWPOS*>(lParam)); return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
        const HWND focus = FocusWindow();
        if (!focus || (focus != hwnd && !::IsChild(hwnd, focus))) SetFocusImpl(hwnd);
      }
      return 0;
    case WM_SETTEXT:
      state->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      if (state->widget) state->widget->setWindowTitle(QString::fromStdString(state->text));
      InvalidateFrame(state);
      return TRUE;
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<char*>(lParam);
      if (!buffer || wParam == 0) return 0;
      const std::string_view fitted = platform::Utf8Prefix(state->text, wParam - 1);
      std::memcpy(buffer, fitted.data(), fitted.size());
      buffer[fitted.size()] = '\0';
      return static_cast<LRESULT>(fitted.size());
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(state->text.size());
    case WM_SETFONT:
      state->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(static_cast<std::uintptr_t>(lParam))) InvalidateClientRegion(state, QRegion(QRect(QPoint(0, 0), state->client.size())), true);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(state->font);
    case WM_SETICON: {
      HICON& slot = wParam ? state->bigIcon : state->smallIcon;
      const HICON old = slot;
      slot = reinterpret_cast<HICON>(lParam);
      if (state->widget && wParam) state->widget->setWindowIcon(IconToQIcon(slot));
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON: return reinterpret_cast<LRESULT>(wParam ? state->bigIcon : state->smallIcon);
    case WM_NCLBUTTONDOWN: {
      const auto hit = static_cast<LRESULT>(wParam);
      if (hit == HTVSCROLL || hit == HTHSCROLL) StartScrollTracking(hwnd, hit, QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      else if (hit == HTSYSMENU) SendToWindow(window, WM_SYSCOMMAND, SC_MOUSEMENU | HTSYSMENU, lParam);
      else if (hit == HTCAPTION && !(state->style & WS_MAXIMIZE)) StartSystemMoveOrSize(state, hit);
      else if (IsSizingHit(hit) && !(state->style & WS_MAXIMIZE)) StartSystemMoveOrSize(state, hit);
      else if (CommandForHit(state, hit)) {
        g_pressedWindow = hwnd;
        g_pressedHit = hit;
      }
      return 0;
    }
    case WM_NCLBUTTONUP: {
      const auto hit = static_cast<LRESULT>(wParam);
      if (g_pressedWindow == hwnd && g_pressedHit == hit) {
        g_pressedWindow = nullptr;
        ::PostMessage(hwnd, WM_SYSCOMMAND, CommandForHit(state, hit), lParam);
      }
      g_pressedWindow = nullptr;
      return 0;
    }
    case WM_NCLBUTTONDBLCLK:
      // A double click on a scroll bar is a second press.
      if (wParam == static_cast<WPARAM>(HTVSCROLL) || wParam == static_cast<WPARAM>(HTHSCROLL)) {
        StartScrollTracking(hwnd, static_cast<LRESULT>(wParam), QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      } else if (wParam == static_cast<WPARAM>(HTCAPTION) && (state->style & WS_MAXIMIZEBOX)) {
        ::PostMessage(hwnd, WM_SYSCOMMAND, (state->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      } else if (wParam == static_cast<WPARAM>(HTSYSMENU)) {
        ::PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
      }
      return 0;
    case WM_NCRBUTTONDOWN:
      g_rightPressedWindow = OpensSystemMenu(static_cast<LRESULT>(wParam)) ? hwnd : nullptr;
      return 0;
    case WM_NCRBUTTONUP:
      if (g_rightPressedWindow == hwnd && OpensSystemMenu(static_cast<LRESULT>(wParam))) {
        g_rightPressedWindow = nullptr;
        SendToWindow(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), lParam);
      }
      g_rightPressedWindow = nullptr;
      return 0;
    case WM_RBUTTONUP: {
      POINT screen = PointFromLParam(lParam);
      ::ClientToScreen(hwnd, &screen);
      SendToWindow(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MakePointLParam(screen));
      return 0;
    }
    case WM_CONTEXTMENU: return ContextMenuDefault(state, wParam, lParam);
    case WM_SYSKEYDOWN:
      if (wParam == VK_F4 && (lParam & (1 << 29)) && !state->IsChild()) ::PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_MOUSEACTIVATE: return 1;  // MA_ACTIVATE
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return reinterpret_cast<LRESULT>(DefaultControlColors(message, CDC::FromHandle(reinterpret_cast<HDC>(wParam))));
    default: return 0;
  }
}

}  // namespace platform::ui::detail

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* window = CWnd::FromHandle(hwnd);
  return window ? platform::ui::detail::SystemDefWindowProc(window, message, wParam, lParam) : 0;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}
