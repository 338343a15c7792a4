// What the skinned control windows (panel, tool bar, scroll bar, progress bar) share: their
// window classes, and handing their children's messages on to the window above them.
// Thread: the UI thread.
#pragma once

#include <functional>

#include "platform/ui/window/Wnd.h"

class ZBSkinBase;

namespace skin {

// Registers a control class once (double clicks, redraw on resize, the arrow cursor, the
// window colour behind it). FALSE, logged, when the class can be neither found nor made.
BOOL RegisterControlClass(const char* className);

// The messages a skinned container hands to its parent when it does not take them itself:
// owner draw, notifications, commands and, where `withKeys`, key presses.
bool IsChildMessage(UINT message, bool withKeys);

// Sends a child's message on to the parent of `self` (result 1 without a parent). FALSE, with
// nothing decided, for a tool-tip text request that the parent left without a text: that one
// goes on to the container's own processing.
BOOL ForwardToParent(CWnd& self, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

// Asks for WM_MOUSELEAVE when the mouse leaves the window.
void TrackMouseLeave(HWND window);

// A static control's colours on a skinned container: transparent text over the skin's
// background brush, its origin set so that an image background lines up with the container's.
// Null when the skin has no background brush.
HBRUSH StaticControlBrush(const ZBSkinBase& skin, HWND container, HDC dc, HWND control);

}  // namespace skin

// The window side that the skinned controls share.
class ZBControlWnd : public CWnd {
 protected:
  // A child's message the control's own handlers do not take goes to the parent; TRUE when
  // it was decided here, with the result.
  BOOL RouteChildMessage(UINT message, WPARAM wParam, LPARAM lParam, bool withKeys, LRESULT& result);
  // One memory picture of the client area, drawn by `draw` and copied to the window at once;
  // with Children::Skip the places of visible child windows are left to them.
  enum class Children { Cover, Skip };
  void PaintBuffered(const std::function<void(CDC*)>& draw, Children children = Children::Cover);
};
