// Other processes of this program run by the same user: the start-up ends them, except one
// that shows a window, which is the instance the user works with. Only this user's processes
// are ever looked at or ended. Any thread (the start-up calls these).
#pragma once

#include <set>
#include <vector>

#include "core/ipc/OtherInstances.h"
#include "platform/base/WinTypes.h"

// What FindWindowedInstance does with the other processes, in process order: the first that
// shows a window is kept; every other one is ended, before or after it, with or without one.
struct InstanceSweep {
  DWORD kept = 0;  // 0 when none shows a window
  std::vector<DWORD> toEnd;
};
InstanceSweep PlanInstanceSweep(const std::vector<DWORD>& others, const std::set<DWORD>& showingWindows);

// TRUE when another process of this program shows a top-level window; that one stays and the
// other ones are ended.
BOOL FindWindowedInstance();
