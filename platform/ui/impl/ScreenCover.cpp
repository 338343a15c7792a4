#include "platform/ui/impl/ScreenCover.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_set>

#include "platform/ui/impl/Compositor.h"
#include "platform/ui/impl/NativeShape.h"
#include "platform/ui/impl/WndInternals.h"
#include "platform/ui/impl/WndWidget.h"

namespace platform::ui::detail {
namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  Reply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr), &std::free);
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

std::vector<xcb_atom_t> ReadState(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
  Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024),
                             nullptr),
      &std::free);
  std::vector<xcb_atom_t> atoms;
  if (!reply || reply->format != 32 || reply->type != XCB_ATOM_ATOM) return atoms;
  const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  atoms.assign(data, data + reply->value_len);
  return atoms;
}

// Windows the manager was last told are overlays. A destroyed window's entry may stay: a later
// window with its handle at most has states removed that it never had.
std::unordered_set<HWND>& Marked() {
  static std::unordered_set<HWND> marked;
  return marked;
}

}  // namespace

bool IsScreenOverlay(const WndState* state) {
  if (!state || state->IsChild() || !state->IsLayered()) return false;
  QScreen* screen = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
  return screen && state->rect.contains(screen->geometry());
}

void ApplyScreenCoverState(WndState* state) {
  xcb_connection_t* connection = XConnection();
  if (!connection || !state || state->IsChild()) return;
  const bool overlay = IsScreenOverlay(state);
  // Windows that never were overlays keep whatever state the toolkit gives them.
  if (!overlay && !Marked().count(state->hwnd)) return;
  const xcb_window_t window = NativeWindowOf(state);
  if (window == XCB_NONE) return;
  QWindow* handle = state->widget ? state->widget->windowHandle() : nullptr;
  if (!overlay && handle && (handle->windowStates() & Qt::WindowFullScreen)) {
    // The toolkit took "full screen" over from the window's state when it was mapped, and
    // would write it again on the next mapping. The geometry stays the layer's.
    state->applyingGeometry = true;
    handle->setWindowStates(handle->windowStates() & ~Qt::WindowFullScreen);
    state->applyingGeometry = false;
    ApplyGeometryToWidget(state);
  }
  const xcb_atom_t property = Atom(connection, "_NET_WM_STATE");
  const std::array<xcb_atom_t, 4> ours = {Atom(connection, "_NET_WM_STATE_FULLSCREEN"),
                                          Atom(connection, "_NET_WM_STATE_ABOVE"),
                                          Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                          Atom(connection, "_NET_WM_STATE_SKIP_PAGER")};
  if (property == XCB_ATOM_NONE || std::find(ours.begin(), ours.end(), XCB_ATOM_NONE) != ours.end()) return;
  std::vector<xcb_atom_t> atoms = ReadState(connection, window, property);
  const bool topmost = (state->exStyle & WS_EX_TOPMOST) != 0;
  std::erase_if(atoms, [&](xcb_atom_t atom) {
    // The toolkit keeps "above" for a topmost window itself.
    if (atom == ours[1] && topmost) return false;
    return std::find(ours.begin(), ours.end(), atom) != ours.end();
  });
  if (overlay) {
    // A Wayland desktop draws a full-screen window alone, over black: the desktop would be gone
    // from behind the see-through overlay. There it is a window above the others only.
    const bool fullScreen = !OnXwayland();
    for (xcb_atom_t atom : ours) {
      if (atom == ours[0] && !fullScreen) continue;
      if (std::find(atoms.begin(), atoms.end(), atom) == atoms.end()) atoms.push_back(atom);
    }
    Marked().insert(state->hwnd);
  } else {
    Marked().erase(state->hwnd);
  }
  if (atoms.empty()) {
    xcb_delete_property(connection, window, property);
  } else {
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(atoms.size()), atoms.data());
  }
  xcb_flush(connection);
}

std::vector<std::string> NetWmStateNames(unsigned window) {
  std::vector<std::string> names;
  xcb_connection_t* connection = XConnection();
  if (!connection || window == 0) return names;
  for (xcb_atom_t atom : ReadState(connection, window, Atom(connection, "_NET_WM_STATE"))) {
    Reply<xcb_get_atom_name_reply_t> name(
        xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr), &std::free);
    if (name) names.emplace_back(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get()));
  }
  return names;
}

}  // namespace platform::ui::detail
