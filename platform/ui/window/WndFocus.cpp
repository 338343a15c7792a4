// Keyboard focus and window activation. The layer keeps both itself, so that WM_SETFOCUS,
// WM_KILLFOCUS, WM_ACTIVATE and WM_NCACTIVATE come in the Windows order whatever the window
// system does; the toolkit's focus only follows.
#include <QApplication>
#include <algorithm>
#include <deque>
#include <iterator>
#include <QWidget>

#include "platform/base/Tick.h"
#include "platform/ui/impl/CaretState.h"
#include "platform/ui/impl/ScrollBarState.h"
#include "platform/ui/impl/Dispatch.h"
#include "platform/ui/impl/MenuTracking.h"
#include "platform/ui/impl/WindowRegistry.h"
#include "platform/ui/impl/WndInternals.h"
#include "platform/ui/impl/WndWidget.h"

namespace platform::ui::detail {
namespace {

HWND g_focus = nullptr;   // UI thread only
HWND g_active = nullptr;  // UI thread only

// The windows the layer asked the window system to activate, oldest first, and when. The
// system reports each request's outcome later, in order: a report for a window with a later
// request still unanswered is the echo of an earlier request. Taken for news, it would activate
// that window again, whose own request's echo would bring the other back, and two windows
// activated one after the other (a frame, then a box it shows) would swap the activation for
// ever, each swap taking the focus from the control being clicked. Order, not time, tells an
// echo: on a busy machine a report can come seconds late. A request never answered (a manager
// that refuses it) is forgotten after a while.
struct ActivationRequest {
  HWND hwnd;
  DWORD at;
};
std::deque<ActivationRequest> g_requests;  // UI thread only
constexpr DWORD kUnansweredRequestMs = 5000;

void ForgetUnansweredRequests() {
  const DWORD now = GetTickCount();
  while (!g_requests.empty() && now - g_requests.front().at >= kUnansweredRequestMs) g_requests.pop_front();
}

// Whether a report that hwnd became active is the echo of an earlier request; takes the
// requests it answers off the list.
bool IsEchoOfEarlierRequest(HWND hwnd) {
  ForgetUnansweredRequests();
  const auto it = std::find_if(g_requests.begin(), g_requests.end(),
                               [hwnd](const ActivationRequest& request) { return request.hwnd == hwnd; });
  if (it == g_requests.end()) return false;  // news from the window system or the user
  const bool laterPending = std::next(it) != g_requests.end();
  g_requests.erase(g_requests.begin(), std::next(it));
  return laterPending;
}

bool WithinTree(HWND root, HWND hwnd) { return hwnd && (hwnd == root || ::IsChild(root, hwnd)); }

}  // namespace

HWND FocusWindow() { return StateOf(g_focus) ? g_focus : nullptr; }

HWND ActiveWindow() { return StateOf(g_active) ? g_active : nullptr; }

HWND SetFocusImpl(HWND hwnd) {
  if (hwnd && !StateOf(hwnd)) return nullptr;
  const HWND previous = FocusWindow();
  if (hwnd == previous) return previous;
  if (hwnd) {
    // Focus lives in the active window: activating another one moves it there first.
    const HWND top = TopLevelOf(hwnd);
    if (top != ActiveWindow()) ActivateImpl(top, WA_ACTIVE);
    if (!StateOf(hwnd)) return nullptr;
  }
  const HWND old = FocusWindow();
  g_focus = hwnd;
  if (old && old != hwnd) SendToWindow(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd && g_focus == hwnd) {
    SendToWindow(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    if (WndState* state = StateOf(hwnd); state && state->widget) state->widget->setFocus(Qt::OtherFocusReason);
  }
  return previous;
}

void ActivateImpl(HWND hwnd, UINT how) {
  // Only top-level windows are active; a child stands for its top-level window.
  if (hwnd) hwnd = TopLevelOf(hwnd);
  const HWND old = ActiveWindow();
  if (old == hwnd) return;
  g_active = hwnd;
  if (old) {
    SendToWindow(old, WM_NCACTIVATE, FALSE, 0);
    SendToWindow(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, ::IsIconic(old) ? 1 : 0), reinterpret_cast<LPARAM>(hwnd));
    const HWND focus = FocusWindow();
    if (focus && WithinTree(old, focus) && !WithinTree(hwnd, focus)) {
      g_focus = nullptr;
      SendToWindow(focus, WM_KILLFOCUS, 0, 0);
    }
  }
  if (!hwnd || g_active != hwnd || !StateOf(hwnd)) return;
  WindowRegistry::Instance().RaiseTopLevel(hwnd);
  if (WndState* state = StateOf(hwnd); state && state->widget && state->widget->isVisible()) {
    RaiseWidget(state);
    if (!HeadlessPlatform()) {
      // The system reports only a change: with nothing asked before still on its way and the
      // toolkit already showing this window active, there is nothing to ask.
      ForgetUnansweredRequests();
      const bool reportDue = !g_requests.empty() || QApplication::activeWindow() != state->widget->window();
      if (reportDue) {
        if (!g_requests.empty() && g_requests.back().hwnd == hwnd) g_requests.pop_back();
        g_requests.push_back({hwnd, GetTickCount()});
        state->widget->activateWindow();
      }
    }
  }
  SendToWindow(hwnd, WM_NCACTIVATE, TRUE, 0);
  if (StateOf(hwnd)) {
    SendToWindow(hwnd, WM_ACTIVATE, MAKEWPARAM(how, ::IsIconic(hwnd) ? 1 : 0), reinterpret_cast<LPARAM>(old));
  }
}

void WidgetActivationChanged(HWND hwnd, bool active) {
  if (active) {
    // Some window systems activate every window they show; one that takes no activation
    // is never active here.
    const WndState* state = StateOf(hwnd);
    if (state && (state->exStyle & WS_EX_NOACTIVATE)) return;
    if (IsEchoOfEarlierRequest(hwnd)) return;
    if (ActiveWindow() != hwnd) ActivateImpl(hwnd, WA_ACTIVE);
    return;
  }
  if (ActiveWindow() != hwnd) return;
  // Another of the layer's windows taking over is handled when it reports its activation.
  auto* next = dynamic_cast<WndWidget*>(QApplication::activeWindow());
  if (!next || !next->Hwnd()) ActivateImpl(nullptr, WA_INACTIVE);
}

void ForgetWindow(HWND hwnd) {
  const HWND focus = FocusWindow();
  if (focus && WithinTree(hwnd, focus)) {
    g_focus = nullptr;
    SendToWindow(focus, WM_KILLFOCUS, 0, 0);
  }
  if (ActiveWindow() == hwnd) {
    // The owner takes over, as on Windows when an owned window goes.
    const WndState* state = StateOf(hwnd);
    const HWND owner = state ? state->owner : nullptr;
    ActivateImpl(owner && ::IsWindowVisible(owner) ? owner : nullptr, WA_ACTIVE);
  }
  // A handle may be given to a new window later: its reports are not this one's echoes.
  std::erase_if(g_requests, [hwnd](const ActivationRequest& request) { return request.hwnd == hwnd; });
  ForgetWindowInput(hwnd);
  ForgetCaret(hwnd);
  ForgetScrollBars(hwnd);
  KillTimersOf(hwnd);
  EndMenusOwnedBy(hwnd);
}

}  // namespace platform::ui::detail

using namespace platform::ui::detail;

HWND SetFocus(HWND hwnd) { return SetFocusImpl(hwnd); }
HWND GetFocus() { return FocusWindow(); }
HWND GetActiveWindow() { return ActiveWindow(); }
HWND GetForegroundWindow() { return ActiveWindow(); }

BOOL SetForegroundWindow(HWND hwnd) {
  const WndState* state = StateOf(hwnd);
  if (!state) return FALSE;
  ActivateImpl(TopLevelOf(hwnd), WA_ACTIVE);
  return TRUE;
}

CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
CWnd* CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }

CWnd* CWnd::SetActiveWindow() {
  const HWND old = ActiveWindow();
  if (StateOf(this) && !StateOf(this)->IsChild()) ActivateImpl(m_hWnd, WA_ACTIVE);
  return FromHandle(old);
}
