// What the X server knows of our windows, for tests that look at them from outside: the X
// window of a top-level window, the input-only window that stands in for a faint one, and
// whether the layer sees a compositing manager; the states the window manager is told.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

namespace platform::ui::testing {

// 0 when the window has no X window (yet, or on the test platform).
std::uint32_t NativeWindow(HWND hwnd);
// 0 when nothing stands in for the window.
std::uint32_t InputStandIn(HWND hwnd);
bool CompositorActive();
// How often drawing on a window shaped by its pixels waited for the X server to catch up.
std::size_t HeldPaintCount();
// The names in the X window's _NET_WM_STATE (empty without one).
std::vector<std::string> NetWmState(HWND hwnd);

}  // namespace platform::ui::testing
