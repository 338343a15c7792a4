// Test support: a drag from another program over a window, as the window system delivers
// it (enter, a move, then the drop). Thread: the UI thread.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/window/Handles.h"

namespace platform::ui::testing {

struct DropOutcome {
  bool entered = false;   // the enter was taken
  bool accepted = false;  // the drop was taken
  // What the target chose: 1 copy, 2 move, 4 link (the DROPEFFECT values); 0 when refused.
  DWORD effect = 0;
};

// Data as MIME type and bytes ("text/uri-list" for files). `allowed` is the DROPEFFECT mask
// the source offers; `control`/`shift` are held during the drag.
DropOutcome DropOnWindow(HWND hwnd, POINT client, const std::vector<std::pair<std::string, std::string>>& data,
                         DWORD allowed = 7, bool control = false, bool shift = false);

}  // namespace platform::ui::testing
