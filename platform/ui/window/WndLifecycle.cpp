// Creating and destroying windows.
#include <QWidget>
#include <string>

#include "platform/ui/window/WinApp.h"
#include "platform/ui/input/HotKey.h"
#include "platform/ui/menu/Menu.h"
#include "platform/ui/window/WindowClass.h"
#include "platform/ui/impl/Dispatch.h"
#include "platform/ui/impl/ModalLoop.h"
#include "platform/ui/impl/VideoWindows.h"
#include "platform/ui/impl/WindowRegistry.h"
#include "platform/ui/impl/WndInternals.h"
#include "platform/ui/impl/WndWidget.h"

namespace platform::ui::detail {
namespace {

constexpr int kDefaultX = 100;
constexpr int kDefaultY = 100;
constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;

Qt::WindowFlags TopLevelFlags(DWORD exStyle) {
  // The window draws its own frame (or the layer draws the system one inside it), so the
  // window manager gets none to decorate.
  Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
  if (exStyle & WS_EX_TOOLWINDOW) flags |= Qt::Tool;
  if (exStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
  if (exStyle & WS_EX_NOACTIVATE) flags |= Qt::WindowDoesNotAcceptFocus;
  if ((exStyle & WS_EX_LAYERED) && (exStyle & WS_EX_TRANSPARENT)) flags |= Qt::WindowTransparentForInput;
  return flags;
}

void CreateWidget(WndState* state) {
  QWidget* parentWidget = nullptr;
  Qt::WindowFlags flags = Qt::Widget;
  if (state->IsChild()) {
    parentWidget = StateOf(state->parent)->widget;
  } else {
    flags = TopLevelFlags(state->exStyle);
    // An owned window stays above its owner, as the toolkit keeps a window above its parent.
    if (WndState* owner = StateOf(state->owner)) parentWidget = owner->widget;
  }
  auto* widget = new WndWidget(state->hwnd, parentWidget, flags);
  if (state->exStyle & WS_EX_NOACTIVATE) widget->setAttribute(Qt::WA_ShowWithoutActivating);
  if (!state->IsChild() && state->IsLayered()) widget->setAttribute(Qt::WA_TranslucentBackground);
  widget->setWindowTitle(QString::fromStdString(state->text));
  widget->hide();  // shown only through ShowWindow, also when the parent shows
  // A new child goes below its siblings, as on Windows: children made one after the other
  // are in that order from the top, which is the tab order of a dialog's controls.
  if (state->IsChild()) widget->lower();
  state->widget = widget;
  ApplyGeometryToWidget(state);
}

}  // namespace

HWND TopLevelOf(HWND hwnd) {
  WndState* state = StateOf(hwnd);
  while (state && state->IsChild()) {
    hwnd = state->parent;
    state = StateOf(hwnd);
  }
  return state ? hwnd : nullptr;
}

std::vector<HWND> ChildrenOf(HWND hwnd) {
  std::vector<HWND> children;
  WndState* state = StateOf(hwnd);
  if (!state || !state->widget) return children;
  const QObjectList& objects = state->widget->children();
  // The toolkit lists children bottom first.
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    auto* widget = dynamic_cast<WndWidget*>(*it);
    if (!widget || !widget->Hwnd()) continue;
    WndState* child = StateOf(widget->Hwnd());
    if (child && child->IsChild() && child->parent == hwnd) children.push_back(widget->Hwnd());
  }
  return children;
}

bool CreateWindowFor(CWnd* window, CREATESTRUCT& cs) {
  const std::string className = cs.lpszClass ? cs.lpszClass : "AfxWnd";
  WNDCLASS wc;
  if (!GetClassInfo(nullptr, className.c_str(), &wc)) return false;
  DWORD style = static_cast<DWORD>(cs.style);
  // The desktop parents every top-level window: the window has no owner.
  if (cs.hwndParent == HWND_DESKTOP_ROOT) cs.hwndParent = nullptr;
  const bool messageOnly = cs.hwndParent == HWND_MESSAGE;
  if (messageOnly) {
    // Nothing of it is ever seen: no parent, no owner, no size, never visible.
    cs.hwndParent = nullptr;
    style &= ~(WS_CHILD | WS_VISIBLE);
    cs.x = cs.y = cs.cx = cs.cy = 0;
  }
  WndState* parentState = StateOf(cs.hwndParent);
  if (cs.hwndParent && !parentState) return false;  // a parent that is gone
  if ((style & WS_CHILD) && !parentState) return false;
  // Overlapped windows always have a caption and border, as on Windows.
  if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CAPTION | WS_CLIPSIBLINGS;

  auto owned = std::make_unique<WndState>(window);
  WndState* state = owned.get();
  state->className = wc.lpszClassName;
  state->cls = wc;
  state->style = style & ~WS_VISIBLE;
  state->exStyle = cs.dwExStyle;
  state->text = cs.lpszName ? cs.lpszName : "";
  state->messageOnly = messageOnly;
  if (style & WS_CHILD) {
    state->parent = cs.hwndParent;
    state->id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(cs.hMenu));
  } else if (cs.hwndParent) {
    state->owner = TopLevelOf(cs.hwndParent);
  }
  int x = cs.x == CW_USEDEFAULT ? kDefaultX : cs.x;
  int y = cs.x == CW_USEDEFAULT ? kDefaultY : cs.y;
  int cx = cs.cx == CW_USEDEFAULT ? kDefaultWidth : cs.cx;
  int cy = cs.cx == CW_USEDEFAULT ? kDefaultHeight : cs.cy;
  state->rect = QRect(x, y, std::max(cx, 0), std::max(cy, 0));
  state->client = state->WindowRectLocal();

  window->m_hWnd = WindowRegistry::Instance().Add(window);
  state->hwnd = window->m_hWnd;
  CWndAccess::SetState(window, std::move(owned));
  const HWND hwnd = window->m_hWnd;
  ResizeSurface(state, state->rect.size());
  CreateWidget(state);
  if (!state->IsChild() && !messageOnly) WindowRegistry::Instance().AddTopLevel(hwnd);

  cs.style = static_cast<LONG>(style);
  if (!SendToWindow(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    if (StateOf(hwnd)) window->DestroyWindow();
    return false;
  }
  if (!StateOf(hwnd)) return false;
  RecalcNonClient(state, false);
  if (SendToWindow(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    if (StateOf(hwnd)) window->DestroyWindow();
    return false;
  }
  if (!(state = StateOf(hwnd))) return false;
  state->created = true;
  const QRect client = state->client;
  SendToWindow(window, WM_SIZE, SIZE_RESTORED,
               MAKELPARAM(static_cast<WORD>(client.width()), static_cast<WORD>(client.height())));
  if (!(state = StateOf(hwnd))) return false;
  const QPoint clientPos = state->rect.topLeft() + client.topLeft();
  SendToWindow(window, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(clientPos.x()), static_cast<WORD>(clientPos.y())));
  if (!(state = StateOf(hwnd))) return false;
  // As on Windows, a window made maximised is maximised once it exists, shown or not: hidden, it
  // is shown later at that size (laid out once, at that size), and restores to the rectangle it
  // was made with.
  if ((style & WS_MAXIMIZE) && !state->IsChild() && !messageOnly) {
    state->style &= ~WS_MAXIMIZE;
    Maximize(state);
    if (!(state = StateOf(hwnd))) return false;
  }
  if (style & WS_VISIBLE) {
    const bool activate = !state->IsChild() && !(state->exStyle & WS_EX_NOACTIVATE);
    int cmd = activate ? SW_SHOW : SW_SHOWNA;
    if (style & WS_MAXIMIZE) cmd = SW_SHOWMAXIMIZED;
    ShowWindowImpl(state, cmd);
  }
  return StateOf(hwnd) != nullptr;
}

void DestroyWindowOf(CWnd* window) {
  WndState* state = StateOf(window);
  const HWND hwnd = window->m_hWnd;
  state->destroying = true;
  if (state->widget) state->widget->hide();
  ForgetWindow(hwnd);

  SendToWindow(window, WM_DESTROY, 0, 0);
  // Children first, then the windows this one owns: none of them outlives it.
  for (HWND child : ChildrenOf(hwnd)) {
    if (CWnd* c = CWnd::FromHandle(child)) c->DestroyWindow();
  }
  for (HWND top : std::vector<HWND>(WindowRegistry::Instance().TopLevels())) {
    WndState* other = StateOf(top);
    if (other && other->owner == hwnd) other->wnd->DestroyWindow();
  }
  SendToWindow(window, WM_NCDESTROY, 0, 0);

  WindowRegistry::Instance().Remove(hwnd);
  ModalLoop::WindowGone(hwnd);
  VideoWindowDestroyed(hwnd);
  HotKeysWindowGone(hwnd);
  std::unique_ptr<WndState> gone = CWndAccess::TakeState(window);
  window->m_hWnd = nullptr;
  if (gone->systemMenu) ::DestroyMenu(gone->systemMenu);
  if (gone->widget) {
    gone->widget->Detach();
    // Deleted by the loop: the widget may be inside one of its own event handlers now.
    gone->widget->deleteLater();
  }
  gone.reset();
  if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == window) {
    app->m_pMainWnd = nullptr;
    PostQuitMessage(0);
  }
  window->PostNcDestroy();
}

}  // namespace platform::ui::detail
