// Whether a compositing manager runs on the display of the program's windows (on X11: some
// client owns the selection _NET_WM_CM_S<screen>). Without one, windows drawn over other
// programs are shaped by their pixels, which the X server applies far more slowly.
// Thread: the UI thread only.
#pragma once

#include <functional>

namespace platform::ui {

enum class CompositingState {
  Unknown,  // the windows are not X windows (the test platform)
  Off,
  On,
};

CompositingState GetCompositingState();
// Called on the UI thread after each change, with the new answer; for the program's lifetime.
void WatchCompositing(std::function<void(bool on)> onChange);

}  // namespace platform::ui
