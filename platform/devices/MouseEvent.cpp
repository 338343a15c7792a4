#include "platform/devices/MouseEvent.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <mutex>

namespace {

// One connection for the life of the program: a connection per click would make the server
// see the press and release from two clients and could leave the button held between them.
xcb_connection_t* Connection() {
  static std::once_flag once;
  static xcb_connection_t* connection = nullptr;
  std::call_once(once, [] {
    xcb_connection_t* made = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(made)) {
      xcb_disconnect(made);
      return;
    }
    connection = made;
  });
  return connection;
}

void Press(xcb_connection_t* c, uint8_t type, uint8_t button) {
  xcb_test_fake_input(c, type, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

}  // namespace

void mouse_event(DWORD flags, DWORD, DWORD, DWORD, ULONG_PTR) {
  xcb_connection_t* c = Connection();
  if (!c) return;
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  if (flags & MOUSEEVENTF_LEFTDOWN) Press(c, XCB_BUTTON_PRESS, 1);
  if (flags & MOUSEEVENTF_LEFTUP) Press(c, XCB_BUTTON_RELEASE, 1);
  if (flags & MOUSEEVENTF_RIGHTDOWN) Press(c, XCB_BUTTON_PRESS, 3);
  if (flags & MOUSEEVENTF_RIGHTUP) Press(c, XCB_BUTTON_RELEASE, 3);
  xcb_flush(c);
}
