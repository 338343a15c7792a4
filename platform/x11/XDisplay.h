// The X display seen from outside any of its windows, as a window manager or a second program
// sees it: the top-level windows of every client with the process that made them, and the
// request to close a window that a window manager's close button sends. The suite uses it to
// tell whether another instance of a program shows a window, and its scripts and tests to look
// at the main window and close it as a user would.
//
// Thread: one connection per owner; the object is movable.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/base/Result.h"
#include "platform/base/WinTypes.h"

namespace platform::x11 {

using WindowId = std::uint32_t;

struct TopLevelWindow {
  WindowId id = 0;
  DWORD pid = 0;          // the process that made the window (its _NET_WM_PID)
  std::string title;      // UTF-8
  RECT rect{};            // on the screen
  bool viewable = false;  // mapped, and so are its parents
  bool closable = false;  // it takes the window manager's close request
};

// A client window as the window manager describes it (EWMH).
struct ManagedWindow {
  WindowId id = 0;
  RECT rect{};            // with the manager's frame around it (_NET_FRAME_EXTENTS)
  bool desktop = false;   // _NET_WM_WINDOW_TYPE_DESKTOP
  bool dock = false;      // _NET_WM_WINDOW_TYPE_DOCK (panels, task bars)
  bool hidden = false;    // _NET_WM_STATE_HIDDEN (minimised)
  bool above = false;     // _NET_WM_STATE_ABOVE
  bool viewable = false;  // mapped
};

class XDisplay {
 public:
  // The display of $DISPLAY when `name` is empty. ERROR_NOT_CONNECTED when there is none or
  // it cannot be reached.
  static Result<XDisplay> Open(std::string_view name = {});

  XDisplay(XDisplay&& other) noexcept;
  XDisplay& operator=(XDisplay&& other) noexcept;
  ~XDisplay();

  SIZE ScreenSize() const;

  // Every top-level window that names the process it belongs to, in stacking order from the
  // bottom. Windows a window manager wrapped in its frames count as top-level too.
  std::vector<TopLevelWindow> TopLevelWindows();
  std::vector<TopLevelWindow> WindowsOfProcess(DWORD pid);

  // The window manager's client list in stacking order from the top (_NET_CLIENT_LIST_STACKING
  // read backwards); empty without an EWMH window manager.
  std::vector<ManagedWindow> ClientsFromTop();
  // _NET_ACTIVE_WINDOW; 0 when none is active or there is no window manager.
  WindowId ActiveWindow();

  // Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
  Result<void> RequestClose(WindowId window);
  // Moves the pointer to (x, y) on the screen and clicks the left button there, as a user
  // would (XTEST). ERROR_NOT_SUPPORTED when the server lacks the extension.
  Result<void> ClickAt(int x, int y);
  // Moves the pointer there without a click (XTEST).
  Result<void> MovePointer(int x, int y);
  // Presses and releases the key of an X keysym (0xff1b Escape, 0xffc4 F7) as a user would;
  // the key goes where the server's focus sends it. ERROR_INVALID_PARAMETER when no key bears it.
  Result<void> PressKey(std::uint32_t keysym);

  // The screen's pixels in that rectangle (clipped to the screen) as 0xRRGGBB, row by row,
  // as the server shows them; of a 24- or 32-bit screen only.
  Result<std::vector<std::uint32_t>> ReadPixels(const RECT& rect);

 private:
  struct Impl;
  explicit XDisplay(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

// The processes that show a top-level window on the display of $DISPLAY; empty when there is
// no display. Any thread.
std::set<DWORD> ProcessesWithTopLevelWindows();

}  // namespace platform::x11
