// Whether a compositing manager runs on the X display of our windows, followed live: the
// manager owns the selection _NET_WM_CM_S<screen>, and XFixes tells us when its owner
// changes. Layered windows take one of two ways to the screen depending on the answer.
// Only platform/ui includes this header. Thread: the UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct xcb_connection_t;

namespace platform::ui::detail {

// The toolkit's own X connection, or null when the windows are not X windows (the test
// platform).
xcb_connection_t* XConnection();
// The root window of the screen our windows are on; 0 without an X connection.
std::uint32_t XRootWindow();
// Whether the X server is the Xwayland of a Wayland desktop: the desktop's compositor, not an
// X window manager, then decides how our windows show. Xwayland names its outputs
// "XWAYLAND<n>".
bool OnXwayland();

class Compositor {
 public:
  // Starts watching on first use; inactive for ever without an X display.
  static Compositor& Instance();

  bool Active() const { return m_active; }
  // Called after every change of Active(), in the order added.
  void AddOnChange(std::function<void()> onChange) { m_onChange.push_back(std::move(onChange)); }
  // Whether the answer comes from an X display at all.
  bool Known() const { return m_selection != 0; }

  // The owner may have changed: asks the server again. Called by the event filter.
  void Recheck();

 private:
  Compositor();
  class Filter;

  bool m_active = false;
  unsigned m_root = 0;
  unsigned m_selection = 0;  // the atom _NET_WM_CM_S<screen>
  std::vector<std::function<void()>> m_onChange;
};

}  // namespace platform::ui::detail
