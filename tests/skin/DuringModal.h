// Runs test steps from inside a modal loop: each step runs on a timer of a hidden helper
// window, so it sees the modal window as the user would. Thread: the UI thread.
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/window/Wnd.h"

namespace testing_support {

class DuringModal {
 public:
  // The steps run one per tick, `periodMs` apart, in order; the first tick comes after one
  // period. Steps that a modal loop never reaches are dropped with the helper.
  explicit DuringModal(std::vector<std::function<void()>> steps, UINT periodMs = 30);
  ~DuringModal();
  DuringModal(const DuringModal&) = delete;
  DuringModal& operator=(const DuringModal&) = delete;

  // How many steps ran.
  std::size_t Ran() const { return m_next; }

 private:
  static void Tick(HWND hwnd, UINT message, UINT_PTR id, DWORD time);

  CWnd m_helper;
  std::vector<std::function<void()>> m_steps;
  std::size_t m_next = 0;
  std::size_t m_idleTicks = 0;
};

// The top-level window that is active now (the modal box while it runs).
HWND ActiveTopLevel();

}  // namespace testing_support
