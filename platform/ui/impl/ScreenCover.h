// Top-level windows that lie over the whole screen as see-through overlays (an annotation
// canvas and the window that catches its mouse). The window manager is told that they are
// full screen, above the others and meant for neither the task bar nor the pager, so that it
// lays them over its panels and lists them nowhere. The state goes on just before each
// mapping: a manager drops the state of a window it unmaps, and the toolkit adds its own to
// what it finds there. Under Xwayland they are not full screen (see ApplyScreenCoverState).
// Only platform/ui includes this header. Thread: the UI thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/impl/WndState.h"

namespace platform::ui::detail {

// A layered top-level window whose rectangle holds the whole primary screen.
bool IsScreenOverlay(const WndState* state);

// Sets or clears the overlay's states on the window's X window before it maps; nothing on
// the test platform.
void ApplyScreenCoverState(WndState* state);

// The names in an X window's _NET_WM_STATE, in its order. For tests.
std::vector<std::string> NetWmStateNames(unsigned window);

}  // namespace platform::ui::detail
