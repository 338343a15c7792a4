#include "tests/skin/DuringModal.h"

#include <gtest/gtest.h>

namespace testing_support {
namespace {

constexpr UINT_PTR kTimer = 1;
// Ticks a modal window may stay open after the last step before it is closed as a failure.
constexpr std::size_t kGraceTicks = 100;
DuringModal* g_running = nullptr;  // one driver at a time; UI thread only

}  // namespace

DuringModal::DuringModal(std::vector<std::function<void()>> steps, UINT periodMs) : m_steps(std::move(steps)) {
  m_helper.CreateEx(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, nullptr, "", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0);
  g_running = this;
  ::SetTimer(m_helper.m_hWnd, kTimer, periodMs, &DuringModal::Tick);
}

DuringModal::~DuringModal() {
  g_running = nullptr;
  if (m_helper.m_hWnd) m_helper.DestroyWindow();
}

void DuringModal::Tick(HWND, UINT, UINT_PTR, DWORD) {
  DuringModal* self = g_running;
  if (!self) return;
  // Steps wait until a window of the modal loop is up and active.
  const HWND active = ActiveTopLevel();
  if (!active || !::IsWindowVisible(active)) return;
  if (self->m_next < self->m_steps.size()) {
    // Advance first: a step may start a nested loop that ticks again.
    const std::size_t step = self->m_next++;
    self->m_steps[step]();
    return;
  }
  if (++self->m_idleTicks == kGraceTicks) {
    ADD_FAILURE() << "the modal window stayed open after the last step";
    ::PostMessage(active, WM_CLOSE, 0, 0);
  }
}

HWND ActiveTopLevel() {
  HWND hwnd = ::GetActiveWindow();
  while (hwnd && (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) hwnd = ::GetParent(hwnd);
  return hwnd;
}

}  // namespace testing_support
