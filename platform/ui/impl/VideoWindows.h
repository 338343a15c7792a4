// The window core's side of the video surfaces. Only platform/ui includes this header.
// Thread: the UI thread only.
#pragma once

#include "platform/base/WinTypes.h"

namespace platform::ui::detail {

// Makes the layer's windows the video surfaces' window backend, until the runtime stops.
void InstallVideoWindows();

// The window painted itself (WM_PAINT ran), its client area changed size, or it is gone
// (already out of the window registry). Nothing happens for a window without a video surface.
void VideoWindowPainted(HWND hwnd);
void VideoWindowResized(HWND hwnd);
void VideoWindowDestroyed(HWND hwnd);

}  // namespace platform::ui::detail
