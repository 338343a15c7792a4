#include "platform/ui/window/ScreenWindows.h"

#include <algorithm>

#include "platform/base/Result.h"
#include "platform/ui/window/Wnd.h"
#include "platform/ui/impl/Compositor.h"
#include "platform/ui/impl/NativeShape.h"
#include "platform/ui/impl/WindowRegistry.h"
#include "platform/ui/impl/WndState.h"
#include "platform/x11/XDisplay.h"

using platform::ui::detail::NativeWindowOf;
using platform::ui::detail::StateOf;
using platform::ui::detail::XConnection;

namespace {

// Our top-level window of an X window, or null.
HWND OwnWindowOf(unsigned xWindow) {
  for (HWND hwnd : platform::ui::detail::WindowRegistry::Instance().TopLevels()) {
    if (NativeWindowOf(StateOf(hwnd)) == xWindow) return hwnd;
  }
  return nullptr;
}

std::vector<ScreenWindow> OwnWindowsFromActive() {
  std::vector<ScreenWindow> windows;
  const auto& tops = platform::ui::detail::WindowRegistry::Instance().TopLevels();
  HWND start = ::GetForegroundWindow();
  if (!start && !tops.empty()) start = tops.back();  // the registry keeps the top last
  for (HWND hwnd = start; hwnd; hwnd = ::GetWindow(hwnd, GW_HWNDNEXT)) {
    ScreenWindow window;
    window.hwnd = hwnd;
    window.visible = ::IsWindowVisible(hwnd) != FALSE;
    window.minimized = ::IsIconic(hwnd) != FALSE;
    ::GetWindowRect(hwnd, &window.rect);
    windows.push_back(window);
  }
  return windows;
}

}  // namespace

std::vector<ScreenWindow> ScreenWindowsFromActive() {
  if (!XConnection()) return OwnWindowsFromActive();
  Result<platform::x11::XDisplay> display = platform::x11::XDisplay::Open();
  if (!display) return OwnWindowsFromActive();
  std::vector<platform::x11::ManagedWindow> clients = display->ClientsFromTop();
  if (clients.empty()) return OwnWindowsFromActive();
  const platform::x11::WindowId active = display->ActiveWindow();
  auto first = std::find_if(clients.begin(), clients.end(),
                            [active](const platform::x11::ManagedWindow& w) { return w.id == active; });
  if (first == clients.end()) first = clients.begin();
  std::vector<ScreenWindow> windows;
  for (auto it = first; it != clients.end(); ++it) {
    ScreenWindow window;
    window.hwnd = OwnWindowOf(it->id);
    window.rect = it->rect;
    window.visible = it->viewable;
    window.minimized = it->hidden;
    window.desktopOrDock = it->desktop || it->dock;
    windows.push_back(window);
  }
  return windows;
}

BOOL IsTopOfStacking(HWND hwnd) {
  const unsigned own = NativeWindowOf(StateOf(hwnd));
  if (!own || !XConnection()) return TRUE;
  Result<platform::x11::XDisplay> display = platform::x11::XDisplay::Open();
  if (!display) return TRUE;
  const std::vector<platform::x11::ManagedWindow> clients = display->ClientsFromTop();
  const auto it = std::find_if(clients.begin(), clients.end(),
                               [own](const platform::x11::ManagedWindow& w) { return w.id == own; });
  // A window the manager does not list is not stacked by it.
  if (it == clients.end()) return TRUE;
  // Panels and hidden windows do not cover it; our own windows are ordered by the program.
  return std::none_of(clients.begin(), it, [](const platform::x11::ManagedWindow& w) {
    return w.viewable && !w.hidden && !w.dock && !w.desktop && !OwnWindowOf(w.id);
  });
}
