// Watches the texts that DrawText and the GDI+ DrawString lay into a box, so that a test can tell which texts do not
// fit the box they were given. One watcher at a time; nothing is measured while none is set.
// Thread: the UI thread.
#pragma once

#include <functional>
#include <string>

#include "platform/base/Geometry.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/window/Handles.h"

namespace platform::ui {

struct DrawnText {
  // The window drawn into, or for a memory DC the window being painted (whose picture it
  // usually becomes, from its top-left); null outside any painting.
  HWND window = nullptr;
  bool nonClient = false;  // the box is in window coordinates (the frame), not client ones
  std::string text;
  RECT box{};     // as given to DrawText, in the coordinates of the device context
  int width = 0;  // the widest line the text needs, laid out as asked but with no ellipsis
  int height = 0;  // the height of all its lines, laid out the same way
  UINT format = 0;  // DrawText's format; 0 for DrawString
};

// The watcher sees every DrawText that draws (not the DT_CALCRECT measurements) and every
// DrawString into a rectangle; a null watcher stops the watching.
void SetDrawnTextWatcher(std::function<void(const DrawnText&)> watcher);

}  // namespace platform::ui

namespace platform::ui::detail {
// For the drawing code: whether anyone watches, and the telling.
bool DrawnTextWatched();
void TellDrawnText(const DrawnText& drawn);
// BeginPaint and EndPaint, and the sending of WM_NCPAINT, say which window paints now (paints
// may nest).
void PaintStarted(HWND hwnd, bool nonClient = false);
void PaintEnded(HWND hwnd);
}  // namespace platform::ui::detail
