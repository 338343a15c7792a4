// CWnd: creation, destruction and the message path.
#include "platform/ui/window/Wnd.h"

#include <QWidget>
#include <algorithm>

#include "platform/ui/input/Caret.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/menu/Menu.h"
#include "platform/ui/window/UiRuntime.h"
#include "platform/ui/window/WinApp.h"
#include "platform/ui/impl/Dispatch.h"
#include "platform/ui/impl/WndToolTips.h"
#include "platform/ui/impl/MenuTracking.h"
#include "platform/ui/impl/WindowRegistry.h"
#include "platform/ui/impl/WndInternals.h"
#include "platform/ui/impl/WndState.h"
#include "platform/ui/impl/WndWidget.h"

using platform::ui::detail::SendToWindow;
using platform::ui::detail::StateOf;
using platform::ui::detail::WindowRegistry;
using platform::ui::detail::WndState;

namespace platform::ui::detail {

WndState* StateOf(HWND hwnd) { return StateOf(WindowRegistry::Instance().Find(hwnd)); }

WndState* StateOf(const CWnd* window) { return CWndAccess::State(window); }

}  // namespace platform::ui::detail

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd* CWnd::GetDesktopWindow() {
  static CWnd desktop(HWND_DESKTOP_ROOT);
  return &desktop;
}

CWnd::CWnd() = default;

CWnd::CWnd(HWND special) : m_hWnd(special) {}

CWnd::~CWnd() {
  // Destroyed with its window still alive: end the window now, so that no handle outlives
  // its object. Only this class's handlers run at this point.
  if (m_state) DestroyWindow();
}

CWnd* CWnd::FromHandle(HWND hwnd) { return WindowRegistry::Instance().Find(hwnd); }

BOOL CWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, void* param) {
  return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, param);
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, void* param) {
  const CRect r(rect);
  return CreateEx(exStyle, className, windowName, style, r.left, r.top, r.Width(), r.Height(),
                  parent ? parent->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), param);
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                    int cx, int cy, HWND parentHwnd, HMENU idOrMenu, void* param) {
  if (m_state || !platform::ui::IsUiThread()) return FALSE;
  CREATESTRUCT cs;
  cs.dwExStyle = exStyle;
  cs.lpszClass = className;
  cs.lpszName = windowName;
  cs.style = static_cast<LONG>(style);
  cs.x = x;
  cs.y = y;
  cs.cx = cx;
  cs.cy = cy;
  cs.hwndParent = parentHwnd;
  cs.hMenu = idOrMenu;
  cs.lpCreateParams = param;
  if (!PreCreateWindow(cs)) return FALSE;
  return platform::ui::detail::CreateWindowFor(this, cs) ? TRUE : FALSE;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }

void CWnd::PostNcDestroy() {}

BOOL CWnd::DestroyWindow() {
  WndState* state = StateOf(this);
  if (!state || state->destroying) return FALSE;
  ASSERT_UI_THREAD();
  platform::ui::detail::DestroyWindowOf(this);
  // The object may be gone now (PostNcDestroy of a heap window).
  return TRUE;
}

// ---- messages ----

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PreTranslateMessage(MSG* msg) {
  platform::ui::detail::FilterToolTipMessage(this, msg);
  return FALSE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  WndState* state = StateOf(this);
  if (state && state->cls.lpfnWndProc && state->cls.lpfnWndProc != &::DefWindowProc) {
    return state->cls.lpfnWndProc(m_hWnd, message, wParam, lParam);
  }
  return platform::ui::detail::SystemDefWindowProc(this, message, wParam, lParam);
}

LRESULT CWnd::Default() {
  const MSG* msg = GetCurrentMessage();
  if (!msg || msg->hwnd != m_hWnd) return 0;
  const MSG copy = *msg;
  return DefWindowProc(copy.message, copy.wParam, copy.lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  const UINT flags = static_cast<UINT>(wParam);
  *result = 0;
  switch (message) {
    case WM_NCCREATE: *result = OnNcCreate(reinterpret_cast<LPCREATESTRUCT>(lParam)); return TRUE;
    case WM_CREATE: *result = OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam)); return TRUE;
    case WM_DESTROY: OnDestroy(); return TRUE;
    case WM_NCDESTROY: OnNcDestroy(); return TRUE;
    case WM_CLOSE: OnClose(); return TRUE;
    case WM_MOVE: OnMove(point.x, point.y); return TRUE;
    case WM_SIZE: OnSize(flags, LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam))); return TRUE;
    case WM_SHOWWINDOW: OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)); return TRUE;
    case WM_ACTIVATE:
      OnActivate(LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam));
      return TRUE;
    case WM_SETFOCUS: OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam))); return TRUE;
    case WM_KILLFOCUS: OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam))); return TRUE;
    case WM_ENABLE: OnEnable(static_cast<BOOL>(wParam)); return TRUE;
    case WM_PAINT: OnPaint(); return TRUE;
    case WM_ERASEBKGND: *result = OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam))); return TRUE;
    case WM_TIMER: OnTimer(static_cast<UINT_PTR>(wParam)); return TRUE;
    case WM_SETCURSOR:
      *result = OnSetCursor(FromHandle(reinterpret_cast<HWND>(wParam)),
                            static_cast<UINT>(static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam)))),
                            HIWORD(static_cast<std::uintptr_t>(lParam)));
      return TRUE;
    case WM_GETMINMAXINFO: OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)); return TRUE;
    case WM_WINDOWPOSCHANGING: OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam)); return TRUE;
    case WM_WINDOWPOSCHANGED: OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam)); return TRUE;
    case WM_NCCALCSIZE:
      OnNcCalcSize(static_cast<BOOL>(wParam), reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam));
      return TRUE;
    case WM_NCHITTEST: *result = OnNcHitTest(point); return TRUE;
    case WM_NCPAINT: OnNcPaint(); return TRUE;
    case WM_NCACTIVATE: *result = OnNcActivate(static_cast<BOOL>(wParam)); return TRUE;
    case WM_NCMOUSEMOVE: OnNcMouseMove(flags, point); return TRUE;
    case WM_NCLBUTTONDOWN: OnNcLButtonDown(flags, point); return TRUE;
    case WM_NCLBUTTONUP: OnNcLButtonUp(flags, point); return TRUE;
    case WM_NCLBUTTONDBLCLK: OnNcLButtonDblClk(flags, point); return TRUE;
    case WM_NCRBUTTONDOWN: OnNcRButtonDown(flags, point); return TRUE;
    case WM_NCRBUTTONUP: OnNcRButtonUp(flags, point); return TRUE;
    case WM_NCMOUSEHOVER: OnNcMouseHover(flags, point); return TRUE;
    case WM_NCMOUSELEAVE: OnNcMouseLeave(); return TRUE;
    case WM_MOUSEMOVE: OnMouseMove(flags, point); return TRUE;
    case WM_LBUTTONDOWN: OnLButtonDown(flags, point); return TRUE;
    case WM_LBUTTONUP: OnLButtonUp(flags, point); return TRUE;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(flags, point); return TRUE;
    case WM_RBUTTONDOWN: OnRButtonDown(flags, point); return TRUE;
    case WM_RBUTTONUP: OnRButtonUp(flags, point); return TRUE;
    case WM_RBUTTONDBLCLK: OnRButtonDblClk(flags, point); return TRUE;
    case WM_MBUTTONDOWN: OnMButtonDown(flags, point); return TRUE;
    case WM_MBUTTONUP: OnMButtonUp(flags, point); return TRUE;
    case WM_MBUTTONDBLCLK: OnMButtonDblClk(flags, point); return TRUE;
    case WM_MOUSEWHEEL:
      *result = OnMouseWheel(LOWORD(wParam), GET_WHEEL_DELTA_WPARAM(wParam), point);
      return TRUE;
    case WM_MOUSEHOVER: OnMouseHover(flags, point); return TRUE;
    case WM_MOUSELEAVE: OnMouseLeave(); return TRUE;
    case WM_CAPTURECHANGED: OnCaptureChanged(FromHandle(reinterpret_cast<HWND>(lParam))); return TRUE;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR: {
      const UINT repeat = LOWORD(static_cast<std::uintptr_t>(lParam));
      const UINT keyFlags = HIWORD(static_cast<std::uintptr_t>(lParam));
      if (message == WM_KEYDOWN) OnKeyDown(flags, repeat, keyFlags);
      else if (message == WM_KEYUP) OnKeyUp(flags, repeat, keyFlags);
      else if (message == WM_CHAR) OnChar(flags, repeat, keyFlags);
      else if (message == WM_SYSKEYDOWN) OnSysKeyDown(flags, repeat, keyFlags);
      else if (message == WM_SYSKEYUP) OnSysKeyUp(flags, repeat, keyFlags);
      else OnSysChar(flags, repeat, keyFlags);
      return TRUE;
    }
    case WM_SYSCOMMAND: OnSysCommand(flags, lParam); return TRUE;
    case WM_HSCROLL:
    case WM_VSCROLL: {
      CWnd* bar = FromHandle(reinterpret_cast<HWND>(lParam));
      if (message == WM_HSCROLL) OnHScroll(LOWORD(wParam), HIWORD(wParam), bar);
      else OnVScroll(LOWORD(wParam), HIWORD(wParam), bar);
      return TRUE;
    }
    case WM_COMMAND:
      if (!OnCommand(wParam, lParam)) return FALSE;
      return TRUE;
    case WM_NOTIFY: {
      LRESULT notifyResult = 0;
      if (!OnNotify(wParam, lParam, &notifyResult)) return FALSE;
      *result = notifyResult;
      return TRUE;
    }
    case WM_DRAWITEM:
      OnDrawItem(static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      *result = TRUE;
      return TRUE;
    case WM_MEASUREITEM:
      OnMeasureItem(static_cast<int>(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
      *result = TRUE;
      return TRUE;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      *result = reinterpret_cast<LRESULT>(OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)),
                                                     FromHandle(reinterpret_cast<HWND>(lParam)),
                                                     message - WM_CTLCOLORMSGBOX));
      return TRUE;
    case WM_CONTEXTMENU: OnContextMenu(FromHandle(reinterpret_cast<HWND>(wParam)), point); return TRUE;
    case WM_ENTERMENULOOP: OnEnterMenuLoop(static_cast<BOOL>(wParam)); return TRUE;
    case WM_EXITMENULOOP: OnExitMenuLoop(static_cast<BOOL>(wParam)); return TRUE;
    case WM_INITMENU: OnInitMenu(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam))); return TRUE;
    case WM_INITMENUPOPUP:
      OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)), LOWORD(static_cast<std::uintptr_t>(lParam)),
                      HIWORD(static_cast<std::uintptr_t>(lParam)));
      return TRUE;
    case WM_MENUSELECT: OnMenuSelect(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam)); return TRUE;
    default:
      return FALSE;
  }
}

// ---- default handlers: the default processing of their message ----

BOOL CWnd::OnNcCreate(LPCREATESTRUCT) { return static_cast<BOOL>(Default()); }
int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnNcPaint() { Default(); }
BOOL CWnd::OnNcActivate(BOOL) { return static_cast<BOOL>(Default()); }
void CWnd::OnNcMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnNcRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnNcMouseHover(UINT, CPoint) { Default(); }
void CWnd::OnNcMouseLeave() { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDblClk(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnMouseHover(UINT, CPoint) { Default(); }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CWnd*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CWnd*) { Default(); }
BOOL CWnd::OnCommand(WPARAM, LPARAM) { return FALSE; }
BOOL CWnd::OnNotify(WPARAM, LPARAM, LRESULT*) { return FALSE; }
void CWnd::OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
  if (item && item->CtlType == ODT_MENU) {
    if (CMenu* menu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(item->hwndItem))) {
      menu->DrawItem(item);
      return;
    }
  } else if (item) {
    // A control the parent does not draw itself draws itself.
    LRESULT result = 0;
    CWnd* control = FromHandle(item->hwndItem);
    if (control && control->OnChildNotify(WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(item), &result)) {
      return;
    }
  }
  Default();
}

void CWnd::OnMeasureItem(int id, LPMEASUREITEMSTRUCT item) {
  if (item && item->CtlType == ODT_MENU) {
    if (CMenu* menu = CMenu::FromHandlePermanent(platform::ui::detail::MenuBeingMeasured())) {
      menu->MeasureItem(item);
      return;
    }
  } else if (item) {
    LRESULT result = 0;
    CWnd* control = GetDlgItem(static_cast<int>(item->CtlID));
    if (control && control->OnChildNotify(WM_MEASUREITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(item), &result)) {
      return;
    }
  }
  Default();
}

BOOL CWnd::SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw) {
  if (!info || !::IsWindow(m_hWnd)) return FALSE;
  ::SetScrollInfo(m_hWnd, bar, info, redraw);
  return TRUE;
}
BOOL CWnd::GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask) const {
  if (!info) return FALSE;
  info->fMask = mask;
  return ::GetScrollInfo(m_hWnd, bar, info);
}
int CWnd::SetScrollPos(int bar, int pos, BOOL redraw) { return ::SetScrollPos(m_hWnd, bar, pos, redraw); }
int CWnd::GetScrollPos(int bar) const { return ::GetScrollPos(m_hWnd, bar); }
void CWnd::SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw) {
  ::SetScrollRange(m_hWnd, bar, minPos, maxPos, redraw);
}
void CWnd::GetScrollRange(int bar, int* minPos, int* maxPos) const { ::GetScrollRange(m_hWnd, bar, minPos, maxPos); }
int CWnd::GetScrollLimit(int bar) const {
  SCROLLINFO info;
  if (!GetScrollInfo(bar, &info, SIF_RANGE | SIF_PAGE)) return 0;
  return info.nMax - std::max(static_cast<int>(info.nPage) - 1, 0);
}
void CWnd::ShowScrollBar(UINT bar, BOOL show) { ::ShowScrollBar(m_hWnd, static_cast<int>(bar), show); }
BOOL CWnd::EnableScrollBar(int bar, UINT arrows) { return ::EnableScrollBar(m_hWnd, static_cast<UINT>(bar), arrows); }

void CWnd::CreateSolidCaret(int width, int height) { ::CreateCaret(m_hWnd, nullptr, width, height); }
void CWnd::ShowCaret() { ::ShowCaret(m_hWnd); }
void CWnd::HideCaret() { ::HideCaret(m_hWnd); }
void CWnd::SetCaretPos(POINT point) { ::SetCaretPos(point.x, point.y); }
CPoint CWnd::GetCaretPos() {
  POINT point{0, 0};
  ::GetCaretPos(&point);
  return CPoint(point);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
  if (message < WM_CTLCOLORMSGBOX || message > WM_CTLCOLORSTATIC) return FALSE;
  HBRUSH brush = CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), message - WM_CTLCOLORMSGBOX);
  if (!brush) return FALSE;
  if (result) *result = reinterpret_cast<LRESULT>(brush);
  return TRUE;
}

HBRUSH CWnd::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  // The control itself may answer (a reflected message) when its parent does not.
  if (wnd && wnd != this && dc) {
    LRESULT result = 0;
    const UINT message = WM_CTLCOLORMSGBOX + ctlColor;
    if (wnd->OnChildNotify(message, reinterpret_cast<WPARAM>(dc->GetSafeHdc()), reinterpret_cast<LPARAM>(wnd->m_hWnd),
                           &result) &&
        result) {
      return reinterpret_cast<HBRUSH>(result);
    }
  }
  return reinterpret_cast<HBRUSH>(Default());
}

HBRUSH CWnd::CtlColor(CDC*, UINT) { return nullptr; }

void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnEnterMenuLoop(BOOL) { Default(); }
void CWnd::OnExitMenuLoop(BOOL) { Default(); }
void CWnd::OnInitMenu(CMenu*) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
void CWnd::OnMenuSelect(UINT, UINT, HMENU) { Default(); }
