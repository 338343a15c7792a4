// The window functions by handle: messages from any thread, the rest on the UI thread.
#include <cstring>

#include "platform/base/Utf.h"
#include "platform/ui/window/UiRuntime.h"
#include "platform/ui/window/Wnd.h"
#include "platform/ui/impl/Dispatch.h"
#include "platform/ui/impl/MessageQueue.h"
#include "platform/ui/impl/WindowRegistry.h"
#include "platform/ui/impl/WndInternals.h"

using namespace platform::ui::detail;

namespace {

CWnd* Window(HWND hwnd) { return platform::ui::IsUiThread() ? CWnd::FromHandle(hwnd) : nullptr; }

}  // namespace

BOOL IsWindow(HWND hwnd) { return WindowRegistry::Instance().Contains(hwnd) ? TRUE : FALSE; }

HWND GetDesktopWindow() { return HWND_DESKTOP_ROOT; }

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return platform::ui::detail::PostMessageAt(hwnd, message, wParam, lParam, 0);
}

BOOL platform::ui::detail::PostMessageAt(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD tick) {
  if (hwnd && !WindowRegistry::Instance().Contains(hwnd)) return FALSE;
  QueuedMessage queued;
  queued.msg.hwnd = hwnd;
  queued.msg.message = message;
  queued.msg.wParam = wParam;
  queued.msg.lParam = lParam;
  queued.msg.time = tick;
  return MessageQueue::Instance().Post(queued) ? TRUE : FALSE;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (platform::ui::IsUiThread()) {
    CWnd* window = CWnd::FromHandle(hwnd);
    return window ? SendToWindow(window, message, wParam, lParam) : 0;
  }
  if (!platform::ui::IsUiRuntimeStarted() || !WindowRegistry::Instance().Contains(hwnd)) return 0;
  // Another thread waits until the UI thread has handled the message.
  SendWaiter waiter;
  QueuedMessage queued;
  queued.msg.hwnd = hwnd;
  queued.msg.message = message;
  queued.msg.wParam = wParam;
  queued.msg.lParam = lParam;
  queued.waiter = &waiter;
  if (!MessageQueue::Instance().Post(queued)) return 0;
  std::unique_lock lock(waiter.lock);
  waiter.done.wait(lock, [&] { return waiter.finished; });
  return waiter.result;
}

void PostQuitMessage(int exitCode) {
  QueuedMessage queued;
  queued.msg.message = WM_QUIT;
  queued.msg.wParam = static_cast<WPARAM>(exitCode);
  MessageQueue::Instance().Post(queued);
}

std::size_t GetLiveWindowCount() { return WindowRegistry::Instance().Count(); }

BOOL DestroyWindow(HWND hwnd) {
  CWnd* window = Window(hwnd);
  return window ? window->DestroyWindow() : FALSE;
}

HWND GetParent(HWND hwnd) {
  CWnd* window = Window(hwnd);
  CWnd* parent = window ? window->GetParent() : nullptr;
  return parent ? parent->m_hWnd : nullptr;
}

BOOL IsWindowEnabled(HWND hwnd) {
  CWnd* window = Window(hwnd);
  return window ? window->IsWindowEnabled() : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  CWnd* window = Window(hwnd);
  return window ? window->EnableWindow(enable) : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  CWnd* window = Window(hwnd);
  return window ? window->IsZoomed() : FALSE;
}

BOOL IsIconic(HWND hwnd) {
  CWnd* window = Window(hwnd);
  return window ? window->IsIconic() : FALSE;
}

BOOL ShowWindow(HWND hwnd, int cmd) {
  CWnd* window = Window(hwnd);
  return window ? window->ShowWindow(cmd) : FALSE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  WndState* state = platform::ui::IsUiThread() ? StateOf(hwnd) : nullptr;
  return state && SetWindowPosImpl(state, insertAfter, x, y, cx, cy, flags & ~0x80000000u) ? TRUE : FALSE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  CWnd* window = Window(hwnd);
  if (!window) return FALSE;
  window->MoveWindow(x, y, width, height, repaint);
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  CWnd* window = Window(hwnd);
  if (!window || !rect) return FALSE;
  window->GetWindowRect(rect);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  CWnd* window = Window(hwnd);
  if (!window || !rect) return FALSE;
  window->GetClientRect(rect);
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  CWnd* window = Window(hwnd);
  if (!window || !point) return FALSE;
  window->ClientToScreen(point);
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  CWnd* window = Window(hwnd);
  if (!window || !point) return FALSE;
  window->ScreenToClient(point);
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  if (!points) return 0;
  const WndState* source = from ? StateOf(from) : nullptr;
  const WndState* target = to ? StateOf(to) : nullptr;
  if ((from && !source) || (to && !target)) return 0;
  const QPoint a = source ? ClientOriginOnScreen(source) : QPoint();
  const QPoint b = target ? ClientOriginOnScreen(target) : QPoint();
  const QPoint d = a - b;
  for (UINT i = 0; i < count; ++i) {
    points[i].x += d.x();
    points[i].y += d.y();
  }
  return MAKELONG(static_cast<WORD>(d.x()), static_cast<WORD>(d.y()));
}

HWND GetDlgItem(HWND hwnd, int id) {
  CWnd* window = Window(hwnd);
  CWnd* item = window ? window->GetDlgItem(id) : nullptr;
  return item ? item->m_hWnd : nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  CWnd* window = Window(hwnd);
  return window ? window->GetDlgCtrlID() : 0;
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  CWnd* window = Window(hwnd);
  return window ? window->GetWindowLongPtr(index) : 0;
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  CWnd* window = Window(hwnd);
  return window ? window->SetWindowLongPtr(index, value) : 0;
}

BOOL SetWindowText(HWND hwnd, const char* text) {
  CWnd* window = Window(hwnd);
  if (!window) return FALSE;
  window->SetWindowText(text);
  return TRUE;
}

int GetWindowText(HWND hwnd, char* buffer, int size) {
  CWnd* window = Window(hwnd);
  if (!window || !buffer || size <= 0) return 0;
  return static_cast<int>(window->SendMessage(WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}
