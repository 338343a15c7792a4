// Keyboard focus and window activation. The layer keeps both itself, so that WM_SETFOCUS,
// WM_KILLFOCUS, WM_ACTIVATE and WM_NCACTIVATE come in the Windows order whatever the window
// system does; the toolkit's focus only follows.
#include <QApplication>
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

// The window the layer last asked the window system to activate, and when. The system reports
// each request's outcome later, in order: until this one's report comes, a report that another
// window became active is the echo of an earlier request. Taken for news, it would activate
// that window again, whose own request's echo would bring the other back, and two windows
// activated one after the other (a frame, then a box it shows) would swap the activation for
// ever, each swap taking the focus from the control being clicked. A system that never
// reports the window active (a manager that refuses it) is believed again after a while.
HWND g_requested = nullptr;  // UI thread only
DWORD g_requestedAt = 0;     // UI thread only
constexpr DWORD kRequestEchoMs = 1000;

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
      const bool reportDue = QApplication::activeWindow() != state->widget->window();
      g_requested = reportDue ? hwnd : nullptr;
      g_requestedAt = GetTickCount();
      state->widget->activateWindow();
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
    if (StateOf(g_requested) && hwnd != g_requested && GetTickCount() - g_requestedAt < kRequestEchoMs) return;
    if (hwnd == g_requested) g_requested = nullptr;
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
