#include "platform/ui/impl/Compositor.h"
#include "platform/ui/window/DesktopCompositor.h"

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace platform::ui::detail {
namespace {

// The screen number of DISPLAY (":1.2" → 2); the toolkit puts its windows there.
int ScreenNumber() {
  const char* display = std::getenv("DISPLAY");
  if (!display) return 0;
  const char* colon = std::strrchr(display, ':');
  const char* dot = colon ? std::strchr(colon, '.') : nullptr;
  return dot ? std::atoi(dot + 1) : 0;
}

}  // namespace

xcb_connection_t* XConnection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

std::uint32_t XRootWindow() {
  xcb_connection_t* connection = XConnection();
  if (!connection) return 0;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < ScreenNumber() && screens.rem > 1; ++i) xcb_screen_next(&screens);
  return screens.rem ? screens.data->root : 0;
}

bool OnXwayland() {
  if (!XConnection()) return false;
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen->name().startsWith(QLatin1String("XWAYLAND"))) return true;
  }
  return false;
}

// Sees the selection owner changes among the toolkit's X events and leaves them to it.
class Compositor::Filter : public QAbstractNativeEventFilter {
 public:
  Filter(Compositor& compositor, int notifyType) : m_compositor(compositor), m_notifyType(notifyType) {}

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != m_notifyType) return false;
    const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    if (notify->selection == m_compositor.m_selection && notify->window == m_compositor.m_root) m_compositor.Recheck();
    return false;
  }

 private:
  Compositor& m_compositor;
  int m_notifyType;
};

Compositor& Compositor::Instance() {
  static Compositor compositor;
  return compositor;
}

Compositor::Compositor() {
  xcb_connection_t* connection = XConnection();
  if (!connection) return;
  const int number = ScreenNumber();
  m_root = XRootWindow();
  if (!m_root) return;

  const std::string name = "_NET_WM_CM_S" + std::to_string(number);
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, name.size(), name.c_str()), nullptr),
      &std::free);
  if (!atom) return;
  m_selection = atom->atom;

  const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
  if (xfixes && xfixes->present) {
    std::free(xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 5, 0), nullptr));
    xcb_xfixes_select_selection_input(connection, m_root, m_selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    // Lives as long as the application: the toolkit keeps a plain pointer to it.
    QCoreApplication::instance()->installNativeEventFilter(
        new Filter(*this, xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY));
  }
  std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, m_selection), nullptr),
      &std::free);
  m_active = owner && owner->owner != XCB_NONE;
}

void Compositor::Recheck() {
  xcb_connection_t* connection = XConnection();
  if (!connection || !m_selection) return;
  std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, m_selection), nullptr),
      &std::free);
  const bool active = owner && owner->owner != XCB_NONE;
  if (active == m_active) return;
  m_active = active;
  // A copy: a listener may add another.
  const std::vector<std::function<void()>> listeners = m_onChange;
  for (const auto& listener : listeners) listener();
}

}  // namespace platform::ui::detail

namespace platform::ui {

CompositingState GetCompositingState() {
  const detail::Compositor& compositor = detail::Compositor::Instance();
  if (!compositor.Known()) return CompositingState::Unknown;
  return compositor.Active() ? CompositingState::On : CompositingState::Off;
}

void WatchCompositing(std::function<void(bool on)> onChange) {
  detail::Compositor& compositor = detail::Compositor::Instance();
  compositor.AddOnChange([onChange = std::move(onChange), &compositor] { onChange(compositor.Active()); });
}

}  // namespace platform::ui
