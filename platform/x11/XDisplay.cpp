#include "platform/x11/XDisplay.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform::x11 {
namespace {

template <typename T>
struct FreeReply {
  void operator()(T* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply<T>>;

// Window managers put a client's window into a frame, and some put that frame into another;
// clients of ours are never nested deeper below the root.
constexpr int kMaxFrameDepth = 3;

}  // namespace

struct XDisplay::Impl {
  xcb_connection_t* connection = nullptr;  // owned; disconnected in the destructor
  xcb_window_t root = 0;
  SIZE screen{};
  xcb_atom_t netWmPid = XCB_NONE;
  xcb_atom_t netWmName = XCB_NONE;
  xcb_atom_t utf8String = XCB_NONE;
  xcb_atom_t wmProtocols = XCB_NONE;
  xcb_atom_t wmDeleteWindow = XCB_NONE;

  // EWMH, interned on first use: a display without a window manager never needs them.
  struct Ewmh {
    xcb_atom_t stacking, active, type, typeDesktop, typeDock, state, hidden, above, frameExtents;
  };
  std::unique_ptr<Ewmh> ewmh;

  const Ewmh& Names() {
    if (!ewmh) {
      ewmh = std::make_unique<Ewmh>(Ewmh{Atom("_NET_CLIENT_LIST_STACKING"), Atom("_NET_ACTIVE_WINDOW"),
                                         Atom("_NET_WM_WINDOW_TYPE"), Atom("_NET_WM_WINDOW_TYPE_DESKTOP"),
                                         Atom("_NET_WM_WINDOW_TYPE_DOCK"), Atom("_NET_WM_STATE"),
                                         Atom("_NET_WM_STATE_HIDDEN"), Atom("_NET_WM_STATE_ABOVE"),
                                         Atom("_NET_FRAME_EXTENTS")});
    }
    return *ewmh;
  }

  std::vector<uint32_t> Longs(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    Reply<xcb_get_property_reply_t> reply = Property(window, property, type, 4096);
    if (!reply || reply->format != 32) return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
  }

  ManagedWindow DescribeManaged(xcb_window_t window) {
    const Ewmh& names = Names();
    ManagedWindow described;
    described.id = window;
    for (uint32_t type : Longs(window, names.type, XCB_ATOM_ATOM)) {
      described.desktop = described.desktop || type == names.typeDesktop;
      described.dock = described.dock || type == names.typeDock;
    }
    for (uint32_t state : Longs(window, names.state, XCB_ATOM_ATOM)) {
      described.hidden = described.hidden || state == names.hidden;
      described.above = described.above || state == names.above;
    }
    const TopLevelWindow plain = Describe(window, 0);
    described.rect = plain.rect;
    described.viewable = plain.viewable;
    const std::vector<uint32_t> extents = Longs(window, names.frameExtents, XCB_ATOM_CARDINAL);
    if (extents.size() == 4) {
      described.rect.left -= static_cast<LONG>(extents[0]);
      described.rect.right += static_cast<LONG>(extents[1]);
      described.rect.top -= static_cast<LONG>(extents[2]);
      described.rect.bottom += static_cast<LONG>(extents[3]);
    }
    return described;
  }

  ~Impl() {
    if (connection) xcb_disconnect(connection);
  }

  xcb_atom_t Atom(const char* name) {
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, std::strlen(name), name);
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : XCB_NONE;
  }

  Reply<xcb_get_property_reply_t> Property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                           uint32_t maxLongs = 1024) {
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, property, type, 0, maxLongs);
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
    if (reply && reply->type == XCB_NONE) reply.reset();
    return reply;
  }

  DWORD ProcessOf(xcb_window_t window) {
    Reply<xcb_get_property_reply_t> pid = Property(window, netWmPid, XCB_ATOM_CARDINAL, 1);
    if (!pid || pid->format != 32 || xcb_get_property_value_length(pid.get()) < 4) return 0;
    return *static_cast<const uint32_t*>(xcb_get_property_value(pid.get()));
  }

  std::string Title(xcb_window_t window) {
    Reply<xcb_get_property_reply_t> name = Property(window, netWmName, utf8String);
    if (!name) name = Property(window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY);
    if (!name || name->format != 8) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(name.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(name.get())));
  }

  bool TakesCloseRequest(xcb_window_t window) {
    Reply<xcb_get_property_reply_t> protocols = Property(window, wmProtocols, XCB_ATOM_ATOM);
    if (!protocols || protocols->format != 32) return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(protocols.get()));
    const int count = xcb_get_property_value_length(protocols.get()) / 4;
    return std::find(atoms, atoms + count, wmDeleteWindow) != atoms + count;
  }

  TopLevelWindow Describe(xcb_window_t window, DWORD pid) {
    TopLevelWindow described;
    described.id = window;
    described.pid = pid;
    described.title = Title(window);
    described.closable = TakesCloseRequest(window);
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    described.viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr));
    if (geometry && origin) {
      described.rect = {origin->dst_x, origin->dst_y, origin->dst_x + geometry->width,
                        origin->dst_y + geometry->height};
    }
    return described;
  }

  void Walk(xcb_window_t parent, int depth, std::vector<TopLevelWindow>& out) {
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, parent), nullptr));
    if (!tree) return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < count; ++i) {
      if (const DWORD pid = ProcessOf(children[i])) {
        out.push_back(Describe(children[i], pid));
      } else if (depth + 1 < kMaxFrameDepth) {
        Walk(children[i], depth + 1, out);
      }
    }
  }
};

XDisplay::XDisplay(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
XDisplay::XDisplay(XDisplay&& other) noexcept = default;
XDisplay& XDisplay::operator=(XDisplay&& other) noexcept = default;
XDisplay::~XDisplay() = default;

Result<XDisplay> XDisplay::Open(std::string_view name) {
  const std::string displayName(name);
  if (displayName.empty()) {
    const char* fromEnvironment = std::getenv("DISPLAY");
    if (!fromEnvironment || !*fromEnvironment) return MakeError(ERROR_NOT_CONNECTED, "no display");
  }
  auto impl = std::make_unique<Impl>();
  int screenNumber = 0;
  impl->connection = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screenNumber);
  if (xcb_connection_has_error(impl->connection)) {
    return MakeError(ERROR_NOT_CONNECTED, "cannot connect to display " + displayName);
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(impl->connection));
  for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
  if (!screens.rem) return MakeError(ERROR_NOT_CONNECTED, "the display has no such screen");
  impl->root = screens.data->root;
  impl->screen = {screens.data->width_in_pixels, screens.data->height_in_pixels};
  impl->netWmPid = impl->Atom("_NET_WM_PID");
  impl->netWmName = impl->Atom("_NET_WM_NAME");
  impl->utf8String = impl->Atom("UTF8_STRING");
  impl->wmProtocols = impl->Atom("WM_PROTOCOLS");
  impl->wmDeleteWindow = impl->Atom("WM_DELETE_WINDOW");
  return XDisplay(std::move(impl));
}

SIZE XDisplay::ScreenSize() const { return m_impl->screen; }

std::vector<TopLevelWindow> XDisplay::TopLevelWindows() {
  std::vector<TopLevelWindow> windows;
  m_impl->Walk(m_impl->root, 0, windows);
  return windows;
}

std::vector<TopLevelWindow> XDisplay::WindowsOfProcess(DWORD pid) {
  std::vector<TopLevelWindow> windows = TopLevelWindows();
  std::erase_if(windows, [pid](const TopLevelWindow& window) { return window.pid != pid; });
  return windows;
}

std::vector<ManagedWindow> XDisplay::ClientsFromTop() {
  std::vector<ManagedWindow> windows;
  const std::vector<uint32_t> stacking = m_impl->Longs(m_impl->root, m_impl->Names().stacking, XCB_ATOM_WINDOW);
  for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) windows.push_back(m_impl->DescribeManaged(*it));
  return windows;
}

WindowId XDisplay::ActiveWindow() {
  const std::vector<uint32_t> active = m_impl->Longs(m_impl->root, m_impl->Names().active, XCB_ATOM_WINDOW);
  return active.empty() ? 0 : active.front();
}

Result<void> XDisplay::RequestClose(WindowId window) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = m_impl->wmProtocols;
  event.data.data32[0] = m_impl->wmDeleteWindow;
  event.data.data32[1] = XCB_CURRENT_TIME;
  const xcb_void_cookie_t cookie = xcb_send_event_checked(m_impl->connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                          reinterpret_cast<const char*>(&event));
  Reply<xcb_generic_error_t> error(xcb_request_check(m_impl->connection, cookie));
  if (error) return MakeError(ERROR_INVALID_WINDOW_HANDLE, "the window is gone");
  return {};
}

std::set<DWORD> ProcessesWithTopLevelWindows() {
  std::set<DWORD> pids;
  Result<XDisplay> display = XDisplay::Open();
  if (!display) return pids;
  for (const TopLevelWindow& window : display->TopLevelWindows()) pids.insert(window.pid);
  return pids;
}

}  // namespace platform::x11

namespace platform::x11 {

Result<void> XDisplay::ClickAt(int x, int y) {
  xcb_connection_t* connection = m_impl->connection;
  const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(connection, &xcb_test_id);
  if (!xtest || !xtest->present) return MakeError(ERROR_NOT_SUPPORTED, "the display has no XTEST");
  constexpr xcb_button_t kLeft = 1;
  xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_impl->root, static_cast<int16_t>(x),
                      static_cast<int16_t>(y), 0);
  xcb_test_fake_input(connection, XCB_BUTTON_PRESS, kLeft, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, kLeft, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  // A round trip: the events are on the server before the caller looks for their effects.
  free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  return {};
}

Result<void> XDisplay::MovePointer(int x, int y) {
  xcb_connection_t* connection = m_impl->connection;
  const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(connection, &xcb_test_id);
  if (!xtest || !xtest->present) return MakeError(ERROR_NOT_SUPPORTED, "the display has no XTEST");
  xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_impl->root, static_cast<int16_t>(x),
                      static_cast<int16_t>(y), 0);
  free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  return {};
}

Result<void> XDisplay::PressKey(std::uint32_t keysym) {
  xcb_connection_t* connection = m_impl->connection;
  const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(connection, &xcb_test_id);
  if (!xtest || !xtest->present) return MakeError(ERROR_NOT_SUPPORTED, "the display has no XTEST");
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const int count = setup->max_keycode - setup->min_keycode + 1;
  Reply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
      connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<uint8_t>(count)), nullptr));
  if (!mapping) return MakeError(ERROR_INVALID_PARAMETER, "no keyboard mapping");
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
  const int perCode = mapping->keysyms_per_keycode;
  xcb_keycode_t code = 0;
  for (int i = 0; i < count * perCode && code == 0; ++i) {
    if (syms[i] == keysym) code = static_cast<xcb_keycode_t>(setup->min_keycode + i / perCode);
  }
  if (code == 0) return MakeError(ERROR_INVALID_PARAMETER, "no key bears the keysym");
  xcb_test_fake_input(connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_test_fake_input(connection, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  return {};
}

Result<std::vector<std::uint32_t>> XDisplay::ReadPixels(const RECT& rect) {
  const LONG left = std::max<LONG>(rect.left, 0), top = std::max<LONG>(rect.top, 0);
  const LONG right = std::min<LONG>(rect.right, m_impl->screen.cx), bottom = std::min<LONG>(rect.bottom, m_impl->screen.cy);
  if (right <= left || bottom <= top) return std::vector<std::uint32_t>{};
  const int width = static_cast<int>(right - left), height = static_cast<int>(bottom - top);
  xcb_connection_t* connection = m_impl->connection;
  Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
      connection,
      xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_impl->root, static_cast<int16_t>(left),
                    static_cast<int16_t>(top), static_cast<uint16_t>(width), static_cast<uint16_t>(height), ~0u),
      nullptr));
  if (!image) return MakeError(ERROR_NOT_CONNECTED, "the server did not hand out the pixels");
  if (image->depth != 24 && image->depth != 32) return MakeError(ERROR_NOT_SUPPORTED, "not a true-colour screen");
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (static_cast<std::size_t>(xcb_get_image_data_length(image.get())) < count * 4)
    return MakeError(ERROR_NOT_SUPPORTED, "not 32 bits a pixel");
  const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
  std::vector<std::uint32_t> pixels(data, data + count);
  for (std::uint32_t& pixel : pixels) pixel &= 0xFFFFFFu;
  return pixels;
}

}  // namespace platform::x11
