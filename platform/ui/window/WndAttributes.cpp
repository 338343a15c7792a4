// CWnd: styles, window longs, texts, ids, fonts, icons, family and enabled state.
#include <QWidget>

#include "platform/ui/gdi/Font.h"
#include "platform/ui/window/MoveSizeLoop.h"
#include "platform/ui/impl/Dispatch.h"
#include "platform/ui/impl/WindowRegistry.h"
#include "platform/ui/impl/WndInternals.h"
#include "platform/ui/impl/WndWidget.h"

using namespace platform::ui::detail;

namespace platform::ui::detail {

void StyleChanged(WndState* state, DWORD oldStyle, DWORD oldExStyle) {
  QWidget* widget = state->widget;
  const DWORD changed = state->style ^ oldStyle;
  const DWORD exChanged = state->exStyle ^ oldExStyle;
  if ((changed & WS_VISIBLE) && widget) widget->setVisible((state->style & WS_VISIBLE) != 0);
  if (exChanged & WS_EX_LAYERED) {
    if (!state->IsLayered()) {
      state->hasLayeredAttributes = false;
      state->perPixelAlpha = false;
      state->visibleMask.Clear();
      if (widget && !state->IsChild()) widget->setWindowOpacity(1.0);
    }
    ApplyShape(state);
  }
  if (widget && !state->IsChild() && (exChanged & (WS_EX_LAYERED | WS_EX_TRANSPARENT))) {
    // The window system decides about translucency and input transparency when the native
    // window is made; changing the flags makes it anew.
    const bool visible = widget->isVisible();
    widget->setAttribute(Qt::WA_TranslucentBackground, state->IsLayered());
    widget->setWindowFlag(Qt::WindowTransparentForInput,
                          state->IsLayered() && (state->exStyle & WS_EX_TRANSPARENT));
    ApplyGeometryToWidget(state);
    if (visible) widget->show();
  }
}

}  // namespace platform::ui::detail

DWORD CWnd::GetStyle() const {
  const WndState* state = StateOf(this);
  return state ? state->style : 0;
}

DWORD CWnd::GetExStyle() const {
  const WndState* state = StateOf(this);
  return state ? state->exStyle : 0;
}

namespace {

BOOL ModifyStyleBits(CWnd* window, int index, DWORD remove, DWORD add, UINT swpFlags) {
  const auto style = static_cast<DWORD>(window->GetWindowLongPtr(index));
  const DWORD next = (style & ~remove) | add;
  if (!StateOf(window) || next == style) return FALSE;
  window->SetWindowLongPtr(index, static_cast<LONG_PTR>(next));
  if (swpFlags) {
    window->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
  }
  return TRUE;
}

}  // namespace

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) {
  return ModifyStyleBits(this, GWL_STYLE, remove, add, swpFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags) {
  return ModifyStyleBits(this, GWL_EXSTYLE, remove, add, swpFlags);
}

LONG_PTR CWnd::GetWindowLongPtr(int index) const {
  const WndState* state = StateOf(this);
  if (!state) return 0;
  switch (index) {
    case GWL_STYLE: return static_cast<LONG_PTR>(state->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(state->exStyle);
    case GWL_ID: return static_cast<LONG_PTR>(state->id);
    case GWL_USERDATA: return state->userData;
    case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>(state->owner);
    case GWL_WNDPROC:
      return reinterpret_cast<LONG_PTR>(state->subclassProc ? state->subclassProc : &ObjectWindowProc);
    default: return 0;
  }
}

LONG_PTR CWnd::SetWindowLongPtr(int index, LONG_PTR value) {
  WndState* state = StateOf(this);
  if (!state) return 0;
  const LONG_PTR old = GetWindowLongPtr(index);
  switch (index) {
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      STYLESTRUCT change{static_cast<DWORD>(old), static_cast<DWORD>(value)};
      SendToWindow(this, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
      if (!(state = StateOf(this))) return old;
      const DWORD oldStyle = state->style;
      const DWORD oldExStyle = state->exStyle;
      if (index == GWL_STYLE) state->style = change.styleNew;
      else state->exStyle = change.styleNew;
      StyleChanged(state, oldStyle, oldExStyle);
      SendToWindow(this, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
      break;
    }
    case GWL_ID: state->id = static_cast<UINT>(value); break;
    case GWL_USERDATA: state->userData = value; break;
    case GWL_WNDPROC: {
      auto proc = reinterpret_cast<WNDPROC>(value);
      state->subclassProc = proc == &ObjectWindowProc ? nullptr : proc;
      break;
    }
    default: return 0;
  }
  return old;
}

std::string CWnd::GetClassName() const {
  const WndState* state = StateOf(this);
  return state ? state->className : std::string();
}

void CWnd::SetWindowText(const char* text) { SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")); }

std::string CWnd::GetWindowText() const {
  auto* self = const_cast<CWnd*>(this);
  const auto length = static_cast<std::size_t>(std::max<LRESULT>(0, self->SendMessage(WM_GETTEXTLENGTH)));
  std::string text(length + 1, '\0');
  const auto copied = self->SendMessage(WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(std::clamp<LRESULT>(copied, 0, static_cast<LRESULT>(length))));
  return text;
}

int CWnd::GetWindowTextLength() const {
  return static_cast<int>(const_cast<CWnd*>(this)->SendMessage(WM_GETTEXTLENGTH));
}

int CWnd::GetDlgCtrlID() const {
  const WndState* state = StateOf(this);
  return state ? static_cast<int>(state->id) : 0;
}

int CWnd::SetDlgCtrlID(int id) {
  WndState* state = StateOf(this);
  if (!state) return 0;
  const int old = static_cast<int>(state->id);
  state->id = static_cast<UINT>(id);
  return old;
}

CWnd* CWnd::GetDlgItem(int id) const {
  for (HWND child : ChildrenOf(m_hWnd)) {
    const WndState* state = StateOf(child);
    if (state && static_cast<int>(state->id) == id) return state->wnd;
  }
  return nullptr;
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), MAKELPARAM(redraw ? 1 : 0, 0));
}

CFont* CWnd::GetFont() const {
  return CFont::FromHandle(reinterpret_cast<HFONT>(const_cast<CWnd*>(this)->SendMessage(WM_GETFONT)));
}

HICON CWnd::SetIcon(HICON icon, BOOL big) {
  return reinterpret_cast<HICON>(SendMessage(WM_SETICON, big ? 1 : 0, reinterpret_cast<LPARAM>(icon)));
}

HICON CWnd::GetIcon(BOOL big) const {
  return reinterpret_cast<HICON>(const_cast<CWnd*>(this)->SendMessage(WM_GETICON, big ? 1 : 0));
}

CWnd* CWnd::GetParent() const {
  const WndState* state = StateOf(this);
  if (!state) return nullptr;
  if (state->IsChild()) return FromHandle(state->parent);
  return (state->style & WS_POPUP) ? FromHandle(state->owner) : nullptr;
}

CWnd* CWnd::GetOwner() const {
  const WndState* state = StateOf(this);
  if (!state) return nullptr;
  return FromHandle(state->IsChild() ? state->parent : state->owner);
}

CWnd* CWnd::GetTopLevelParent() const {
  HWND top = TopLevelOf(m_hWnd);
  for (const WndState* state = StateOf(top); state && state->owner; state = StateOf(top)) top = state->owner;
  return FromHandle(top);
}

BOOL CWnd::IsChild(const CWnd* window) const { return window ? ::IsChild(m_hWnd, window->m_hWnd) : FALSE; }

CWnd* CWnd::GetWindow(UINT cmd) const { return FromHandle(::GetWindow(m_hWnd, cmd)); }

CWnd* CWnd::GetTopWindow() const { return GetWindow(GW_CHILD); }

CWnd* CWnd::GetNextWindow(UINT cmd) const { return GetWindow(cmd); }

BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }

BOOL CWnd::IsWindowEnabled() const {
  const WndState* state = StateOf(this);
  return state && !(state->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL CWnd::EnableWindow(BOOL enable) {
  WndState* state = StateOf(this);
  if (!state) return FALSE;
  const BOOL wasDisabled = (state->style & WS_DISABLED) ? TRUE : FALSE;
  if (wasDisabled == !enable) return wasDisabled;
  if (enable) state->style &= ~WS_DISABLED;
  else state->style |= WS_DISABLED;
  SendToWindow(this, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

// ---- the same by handle ----

BOOL IsChild(HWND parent, HWND hwnd) {
  const WndState* state = StateOf(hwnd);
  while (state && state->IsChild()) {
    if (state->parent == parent) return TRUE;
    state = StateOf(state->parent);
  }
  return FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  const WndState* state = StateOf(hwnd);
  if (!state) return FALSE;
  while (state) {
    if (!(state->style & WS_VISIBLE)) return FALSE;
    if (!state->IsChild()) return TRUE;
    state = StateOf(state->parent);
  }
  return FALSE;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  const WndState* state = StateOf(hwnd);
  if (!state) return nullptr;
  if (cmd == GW_CHILD) {
    const auto children = ChildrenOf(hwnd);
    return children.empty() ? nullptr : children.front();
  }
  if (cmd == GW_OWNER) return state->IsChild() ? nullptr : state->owner;
  std::vector<HWND> siblings;
  if (state->IsChild()) {
    siblings = ChildrenOf(state->parent);
  } else {
    const auto& tops = WindowRegistry::Instance().TopLevels();
    siblings.assign(tops.rbegin(), tops.rend());  // top first
  }
  auto it = std::find(siblings.begin(), siblings.end(), hwnd);
  switch (cmd) {
    case GW_HWNDFIRST: return siblings.empty() ? nullptr : siblings.front();
    case GW_HWNDLAST: return siblings.empty() ? nullptr : siblings.back();
    case GW_HWNDNEXT: return it == siblings.end() || it + 1 == siblings.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == siblings.end() || it == siblings.begin() ? nullptr : *(it - 1);
    default: return nullptr;
  }
}

namespace platform::ui {

BOOL UseOwnMoveSizeLoop(HWND hwnd) {
  detail::WndState* state = detail::StateOf(hwnd);
  if (!state) return FALSE;
  state->ownMoveSizeLoop = true;
  return TRUE;
}

}  // namespace platform::ui
