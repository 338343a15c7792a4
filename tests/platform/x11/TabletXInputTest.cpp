// The pen tablet over the X input extension: events as the server sends them decoded into
// samples and keys, a server without a tablet, and grabbing a pointer device, which floats it
// until it is let go. The last two on a private Xvfb.
#include "platform/devices/TabletXInput.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/devices/MouseEvent.h"
#include "tests/platform/SysTestUtil.h"
#include "tests/support/AvSession.h"

namespace {

using platform::devices::DecodeXiEvent;
using platform::devices::TabletEvent;
using platform::devices::TabletXInput;
using platform::devices::XiTabletDevices;
using testing_support::AvSession;

constexpr int kPen = 11;
constexpr int kPad = 12;

// An XI2 device event as the server lays it out: the fixed part, the button mask, the
// valuator mask, then one 32.32 value per valuator set in the mask.
std::vector<std::uint8_t> XiEvent(int type, int device, std::uint32_t detail,
                                  const std::vector<std::pair<int, double>>& valuators) {
  xcb_input_button_press_event_t head{};
  head.response_type = XCB_GE_GENERIC;
  head.event_type = static_cast<std::uint16_t>(type);
  head.deviceid = static_cast<std::uint16_t>(device);
  head.sourceid = static_cast<std::uint16_t>(device);
  head.detail = detail;
  head.buttons_len = 1;
  head.valuators_len = 1;
  std::uint32_t buttons = 0;
  std::uint32_t mask = 0;
  std::vector<xcb_input_fp3232_t> values;
  for (auto [number, value] : valuators) mask |= 1u << number;
  for (int bit = 0; bit < 32; ++bit) {
    for (auto [number, value] : valuators) {
      if (number != bit) continue;
      xcb_input_fp3232_t v{};
      v.integral = static_cast<std::int32_t>(value);
      v.frac = static_cast<std::uint32_t>((value - v.integral) * 4294967296.0);
      values.push_back(v);
    }
  }
  std::vector<std::uint8_t> bytes(sizeof head + 8 + values.size() * sizeof(xcb_input_fp3232_t));
  std::memcpy(bytes.data(), &head, sizeof head);
  std::memcpy(bytes.data() + sizeof head, &buttons, 4);
  std::memcpy(bytes.data() + sizeof head + 4, &mask, 4);
  if (!values.empty()) std::memcpy(bytes.data() + sizeof head + 8, values.data(), values.size() * sizeof values[0]);
  head.length = static_cast<std::uint32_t>((bytes.size() - 32) / 4);
  std::memcpy(bytes.data(), &head, sizeof head);
  return bytes;
}

TEST(TabletXInputDecode, DeviceEventsBecomeSamplesAndKeys) {
  XiTabletDevices devices;
  devices.pens = {kPen};
  devices.pads = {kPad};
  devices.pressureValuator = 2;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> event;
    std::optional<TabletEvent> want;
  };
  auto sample = [](int x, int y, int p) {
    TabletEvent e;
    e.type = TabletEvent::kSample;
    e.x = static_cast<std::uint16_t>(x);
    e.y = static_cast<std::uint16_t>(y);
    e.pressure = static_cast<std::uint16_t>(p);
    return e;
  };
  // Pad keys are the vendor's function keys: virtual keys, for the binding's command table.
  auto key = [](int n, int down) {
    TabletEvent e;
    e.type = TabletEvent::kKey;
    e.virtualKey = static_cast<std::uint16_t>(n);
    e.keyState = down;
    return e;
  };
  const std::vector<Case> cases = {
      {"pen motion", XiEvent(XCB_INPUT_MOTION, kPen, 0, {{0, 1200.5}, {1, 800}, {2, 411}}), sample(1200, 800, 411)},
      {"the tip down", XiEvent(XCB_INPUT_BUTTON_PRESS, kPen, 1, {{0, 10}, {1, 20}, {2, 50}}), sample(10, 20, 50)},
      {"the tip up is pressure 0", XiEvent(XCB_INPUT_BUTTON_RELEASE, kPen, 1, {{0, 10}, {1, 20}, {2, 7}}),
       sample(10, 20, 0)},
      {"tilt only is no sample", XiEvent(XCB_INPUT_MOTION, kPen, 0, {{3, 40}, {4, 10}}), std::nullopt},
      {"pad button 3 is key 3", XiEvent(XCB_INPUT_BUTTON_PRESS, kPad, 3, {}), key(3, 1)},
      {"pad button 8 is key 4", XiEvent(XCB_INPUT_BUTTON_RELEASE, kPad, 8, {}), key(4, 0)},
      {"pad scrolling is no key", XiEvent(XCB_INPUT_BUTTON_PRESS, kPad, 5, {}), std::nullopt},
      {"pad motion is nothing", XiEvent(XCB_INPUT_MOTION, kPad, 0, {{0, 3}}), std::nullopt},
      {"a pen's barrel button is a sample", XiEvent(XCB_INPUT_BUTTON_PRESS, kPen, 2, {{0, 10}, {1, 20}, {2, 0}}),
       sample(10, 20, 0)},
      {"a pen's button 9 is frame key 5", XiEvent(XCB_INPUT_BUTTON_PRESS, kPen, 9, {{0, 10}, {1, 20}}), key(5, 1)},
      {"and its release", XiEvent(XCB_INPUT_BUTTON_RELEASE, kPen, 9, {{0, 10}, {1, 20}}), key(5, 0)},
      {"another device", XiEvent(XCB_INPUT_MOTION, 2, 0, {{0, 1}, {1, 1}}), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<TabletEvent> got = DecodeXiEvent(c.event.data(), devices);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (!got) continue;
    EXPECT_EQ(got->type, c.want->type);
    EXPECT_EQ(got->x, c.want->x);
    EXPECT_EQ(got->y, c.want->y);
    EXPECT_EQ(got->pressure, c.want->pressure);
    EXPECT_EQ(got->physicalKey, c.want->physicalKey);
    EXPECT_EQ(got->virtualKey, c.want->virtualKey);
    EXPECT_EQ(got->keyState, c.want->keyState);
  }
}

TEST(TabletXInputDecode, PadsAreKnownByTheirNamesLastWord) {
  struct Case {
    const char* name;
    bool pad;
  };
  const Case kCases[] = {
      {"Wacom Intuos S Pad", true},          {"Wacom Intuos S Pad pad", true},
      {"HUION Huion Tablet_H640P Pad", true}, {"Wacom Intuos S Pen stylus", false},
      {"Virtual core XTEST pointer", false}, {"Touchpad", false},
      {"Pad", false},                        {"UGTABLET Tablet Monitor Padding", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::devices::IsPadDeviceName(c.name), c.pad);
  }
}

// What the server says of one device: its type (slave, floating) and the pointer's buttons.
struct XServer {
  XServer() : c(xcb_connect(nullptr, nullptr)) {
    auto* v = xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr);
    std::free(v);
  }
  ~XServer() { xcb_disconnect(c); }
  // The id and type of the first device whose name is `name`; id 0 when none.
  std::pair<int, int> Device(const std::string& name) {
    auto* reply = xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), nullptr);
    std::pair<int, int> found{0, 0};
    for (auto it = xcb_input_xi_query_device_infos_iterator(reply); it.rem; xcb_input_xi_device_info_next(&it)) {
      const std::string n(xcb_input_xi_device_info_name(it.data),
                          static_cast<std::size_t>(xcb_input_xi_device_info_name_length(it.data)));
      if (n == name) found = {it.data->deviceid, it.data->type};
    }
    std::free(reply);
    return found;
  }
  std::uint16_t Buttons() {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr);
    const std::uint16_t mask = reply ? reply->mask : 0;
    std::free(reply);
    return mask;
  }
  xcb_connection_t* c;
};

TEST(TabletXInputOnX, AServerWithoutATabletHasNone) {
  ASSERT_TRUE(AvSession::Get().Ok());
  TabletXInput source;
  ASSERT_TRUE(source.Initialize());
  EXPECT_NE(source.GetDeviceStatus(), 0);
  EXPECT_NE(source.OpenDevice(), 0);
  source.Clean();
}

TEST(TabletXInputOnX, AGrabFloatsTheDeviceUntilItIsLetGo) {
  ASSERT_TRUE(AvSession::Get().Ok());
  XServer server;
  const auto [id, type] = server.Device("Virtual core XTEST pointer");
  ASSERT_NE(id, 0);
  ASSERT_EQ(type, XCB_INPUT_DEVICE_TYPE_SLAVE_POINTER);
  TabletXInput source;
  ASSERT_TRUE(source.Initialize());
  ASSERT_TRUE(source.Grab(id));
  EXPECT_EQ(server.Device("Virtual core XTEST pointer").second, XCB_INPUT_DEVICE_TYPE_FLOATING_SLAVE);
  source.Ungrab(id);
  EXPECT_EQ(server.Device("Virtual core XTEST pointer").second, XCB_INPUT_DEVICE_TYPE_SLAVE_POINTER);
  // The ends with the connection too: a program that dies leaves no floating pen behind.
  ASSERT_TRUE(source.Grab(id));
  source.Clean();
  // The server lets go of a closed connection's grabs on its own time.
  EXPECT_TRUE(testing_support::WaitUntil(
      [&] { return server.Device("Virtual core XTEST pointer").second == XCB_INPUT_DEVICE_TYPE_SLAVE_POINTER; },
      2000));
  // A synthesised click leaves no button held.
  mouse_event(MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
  EXPECT_EQ(server.Buttons() & XCB_BUTTON_MASK_1, 0);
}

}  // namespace
