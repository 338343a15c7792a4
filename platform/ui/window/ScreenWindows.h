// The windows on the screen as the window manager stacks them, ours and other programs',
// for the decisions a desktop tool takes about what the teacher sees: which window could be
// recorded, and whether one of ours still lies above every other. Without a window manager
// (or on the test platform) only our own top-level windows are known.
// Thread: the UI thread.
#pragma once

#include <vector>

#include "platform/base/Geometry.h"
#include "platform/ui/window/Handles.h"

struct ScreenWindow {
  HWND hwnd = nullptr;  // ours; null for another program's window
  RECT rect{};          // on the screen, with the manager's frame
  bool visible = true;
  bool minimized = false;
  bool desktopOrDock = false;  // the desktop itself, a panel or a task bar
};

// From the active window downward in the stacking order (the active window first); when no
// window is active, from the top.
std::vector<ScreenWindow> ScreenWindowsFromActive();

// FALSE when another program's window lies above this top-level window of ours; TRUE when it
// is the topmost, or when nothing is known about the stacking.
BOOL IsTopOfStacking(HWND hwnd);
