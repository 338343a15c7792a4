#include "platform/ui/impl/Dispatch.h"

#include <vector>

#include "platform/base/Tick.h"
#include "platform/ui/window/UiRuntime.h"
#include "platform/ui/window/WinApp.h"
#include "platform/ui/impl/WndInternals.h"

namespace platform::ui::detail {
namespace {

// The messages being handled now, innermost last. UI thread only.
std::vector<MSG>& CurrentMessages() {
  static std::vector<MSG> stack = [] {
    std::vector<MSG> v;
    v.reserve(64);
    return v;
  }();
  return stack;
}

// GetMessageTime's answer; 0 outside every message. UI thread only.
DWORD g_messageTime = 0;

// The oldest an event's stamp can be and still be taken as its time: a loaded machine hands a
// key on seconds late at most; an older stamp comes from another clock.
constexpr DWORD kEventStampAgeMs = 10000;

}  // namespace

MessageTimeScope::MessageTimeScope(DWORD tick) : m_outer(g_messageTime) { g_messageTime = tick; }

MessageTimeScope::~MessageTimeScope() { g_messageTime = m_outer; }

DWORD TickOfEventTime(std::uint64_t eventTime) {
  const DWORD now = GetTickCount();
  const DWORD stamp = static_cast<DWORD>(eventTime);
  // Unsigned: a stamp from the future counts as very old.
  return eventTime != 0 && now - stamp <= kEventStampAgeMs ? stamp : now;
}

LRESULT SendToWindow(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg;
  msg.hwnd = window->m_hWnd;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  CurrentMessages().push_back(msg);
  WndState* state = StateOf(window);
  // A subclassing procedure comes first; it passes on to the object through
  // ObjectWindowProc when it wants to.
  const LRESULT result = state && state->subclassProc
                             ? state->subclassProc(window->m_hWnd, message, wParam, lParam)
                             : window->WindowProc(message, wParam, lParam);
  CurrentMessages().pop_back();
  return result;
}

LRESULT SendToWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* window = CWnd::FromHandle(hwnd);
  return window ? SendToWindow(window, message, wParam, lParam) : 0;
}

bool DeliverQueued(const MSG& queued) {
  MSG msg = queued;
  const MessageTimeScope time(msg.time);
  CWinApp* app = AfxGetApp();
  const BOOL taken = app ? app->PreTranslateMessage(&msg) : CWnd::WalkPreTranslateTree(nullptr, &msg);
  if (!taken) DispatchMessage(&msg);
  return taken != FALSE;
}

LRESULT ObjectWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* window = CWnd::FromHandle(hwnd);
  return window ? window->WindowProc(message, wParam, lParam) : 0;
}

}  // namespace platform::ui::detail

DWORD GetMessageTime() {
  if (!platform::ui::IsUiThread()) return GetTickCount();
  const DWORD time = platform::ui::detail::g_messageTime;
  return time != 0 ? time : GetTickCount();
}

const MSG* CWnd::GetCurrentMessage() {
  auto& stack = platform::ui::detail::CurrentMessages();
  return stack.empty() ? nullptr : &stack.back();
}

BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg) {
  for (HWND hwnd = msg->hwnd; hwnd && hwnd != stop; hwnd = ::GetParent(hwnd)) {
    CWnd* window = CWnd::FromHandle(hwnd);
    if (window && window->PreTranslateMessage(msg)) return TRUE;
  }
  return FALSE;
}

LRESULT DispatchMessage(const MSG* msg) {
  ASSERT_UI_THREAD();
  if (!msg) return 0;
  const platform::ui::detail::MessageTimeScope time(msg->time);
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    // A timer with its own procedure calls it in place of the window.
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, static_cast<UINT_PTR>(msg->wParam), msg->time);
    return 0;
  }
  CWnd* window = CWnd::FromHandle(msg->hwnd);
  return window ? platform::ui::detail::SendToWindow(window, msg->message, msg->wParam, msg->lParam) : 0;
}
