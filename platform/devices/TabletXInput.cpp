#include "platform/devices/TabletXInput.h"

#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/base/Thread.h"

namespace platform::devices {
namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> Take(T* reply) {
  return Reply<T>(reply, &std::free);
}

bool Contains(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

std::uint32_t Integral(xcb_input_fp3232_t value) {
  return value.integral < 0 ? 0u : static_cast<std::uint32_t>(value.integral);
}

std::uint16_t Clamp16(double value) {
  return static_cast<std::uint16_t>(std::clamp(value, 0.0, 65535.0));
}

// A pen's own buttons: the tip, two on the barrel, and 4 to 7 for scrolling. Some tablets
// report their frame keys as further buttons of the pen: those are pad keys.
constexpr std::uint32_t kLastPenButton = 7;

}  // namespace

std::optional<TabletEvent> DecodeXiEvent(const void* raw, const XiTabletDevices& devices) {
  const auto* event = static_cast<const xcb_input_button_press_event_t*>(raw);
  const int type = event->event_type;
  if (type != XCB_INPUT_MOTION && type != XCB_INPUT_BUTTON_PRESS && type != XCB_INPUT_BUTTON_RELEASE) {
    return std::nullopt;
  }
  const int device = event->deviceid;
  if (Contains(devices.pads, device)) {
    if (type == XCB_INPUT_MOTION) return std::nullopt;
    return PadButtonEvent(event->detail, type == XCB_INPUT_BUTTON_PRESS);
  }
  if (!Contains(devices.pens, device)) return std::nullopt;
  if (type != XCB_INPUT_MOTION && event->detail > kLastPenButton) {
    return PadButtonEvent(event->detail, type == XCB_INPUT_BUTTON_PRESS);
  }
  // The valuators present in this event, lowest number first, each with its value.
  const std::uint32_t* mask = xcb_input_button_press_valuator_mask(event);
  const xcb_input_fp3232_t* values = xcb_input_button_press_axisvalues(event);
  const int words = event->valuators_len;
  double x = -1, y = -1, pressure = -1;
  int index = 0;
  for (int bit = 0; bit < words * 32; ++bit) {
    if (!(mask[bit / 32] & (1u << (bit % 32)))) continue;
    const double value = values[index].integral + values[index].frac / 4294967296.0;
    ++index;
    if (bit == devices.xValuator) x = value;
    if (bit == devices.yValuator) y = value;
    if (bit == devices.pressureValuator) pressure = value;
  }
  // A motion that moved nothing we map (tilt only) is no sample.
  if (x < 0 && y < 0 && pressure < 0 && type == XCB_INPUT_MOTION) return std::nullopt;
  TabletEvent out;
  out.type = TabletEvent::kSample;
  out.x = Clamp16(x);
  out.y = Clamp16(y);
  // The tip leaving the surface is the pen going up, whatever pressure the driver last had.
  out.pressure = type == XCB_INPUT_BUTTON_RELEASE && event->detail == 1 ? 0 : Clamp16(pressure);
  return out;
}

TabletXInput::TabletXInput() = default;

TabletXInput::~TabletXInput() { Clean(); }

bool TabletXInput::Initialize() {
  if (m_connection) return true;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return false;
  }
  const xcb_query_extension_reply_t* xi = xcb_get_extension_data(c, &xcb_input_id);
  auto version = Take(xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
  if (!xi || !xi->present || !version || version->major_version < 2) {
    xcb_disconnect(c);
    return false;
  }
  m_connection = c;
  m_xiOpcode = xi->major_opcode;
  m_root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  struct {
    xcb_input_event_mask_t head;
    std::uint32_t mask;
  } hierarchy{{XCB_INPUT_DEVICE_ALL, 1}, XCB_INPUT_XI_EVENT_MASK_HIERARCHY};
  xcb_input_xi_select_events(c, m_root, 1, &hierarchy.head);
  xcb_flush(c);
  Scan();
  m_reader = StartThread("tablet-xi", [this](std::stop_token stop) { Read(stop); });
  return true;
}

void TabletXInput::Clean() {
  if (!m_connection) return;
  if (m_reader.joinable()) {
    m_reader.request_stop();
    m_reader.join();
  }
  // Closing the connection ends every grab it holds.
  xcb_disconnect(m_connection);
  m_connection = nullptr;
  m_open = false;
}

std::uint32_t TabletXInput::Atom(const char* name) {
  auto reply = Take(xcb_intern_atom_reply(
      m_connection, xcb_intern_atom(m_connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : static_cast<std::uint32_t>(XCB_ATOM_NONE);
}

std::string TabletXInput::AtomName(std::uint32_t atom) {
  if (atom == XCB_ATOM_NONE) return {};
  auto reply = Take(xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atom), nullptr));
  if (!reply) return {};
  return std::string(xcb_get_atom_name_name(reply.get()),
                     static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
}

bool TabletXInput::Scan() {
  if (!m_connection) return false;
  auto reply = Take(xcb_input_xi_query_device_reply(
      m_connection, xcb_input_xi_query_device(m_connection, XCB_INPUT_DEVICE_ALL), nullptr));
  if (!reply) return false;
  XiTabletDevices found;
  TabletDeviceInfo info;
  for (auto it = xcb_input_xi_query_device_infos_iterator(reply.get()); it.rem; xcb_input_xi_device_info_next(&it)) {
    const xcb_input_xi_device_info_t* device = it.data;
    if (device->type != XCB_INPUT_DEVICE_TYPE_SLAVE_POINTER && device->type != XCB_INPUT_DEVICE_TYPE_FLOATING_SLAVE) {
      continue;
    }
    const std::string name(xcb_input_xi_device_info_name(device),
                           static_cast<std::size_t>(xcb_input_xi_device_info_name_length(device)));
    bool pen = false;
    XiTabletDevices valuators;
    TabletDeviceInfo ranges;
    for (auto cls = xcb_input_xi_device_info_classes_iterator(device); cls.rem; xcb_input_device_class_next(&cls)) {
      if (cls.data->type != XCB_INPUT_DEVICE_CLASS_TYPE_VALUATOR) continue;
      const auto* valuator = reinterpret_cast<const xcb_input_valuator_class_t*>(cls.data);
      const std::string label = AtomName(valuator->label);
      if (label == "Abs Pressure") {
        pen = true;
        valuators.pressureValuator = valuator->number;
        ranges.maxPressure = Integral(valuator->max);
      } else if (label == "Abs X" || (label.empty() && valuator->number == 0)) {
        valuators.xValuator = valuator->number;
        ranges.maxX = Integral(valuator->max);
      } else if (label == "Abs Y" || (label.empty() && valuator->number == 1)) {
        valuators.yValuator = valuator->number;
        ranges.maxY = Integral(valuator->max);
      }
    }
    if (pen) {
      if (found.pens.empty()) {
        found.xValuator = valuators.xValuator;
        found.yValuator = valuators.yValuator;
        found.pressureValuator = valuators.pressureValuator;
        info = ranges;
      }
      found.pens.push_back(device->deviceid);
    } else if (IsPadDeviceName(name)) {
      found.pads.push_back(device->deviceid);
    }
  }
  std::lock_guard<std::mutex> guard(m_lock);
  m_devices = std::move(found);
  m_info = info;
  return !m_devices.pens.empty();
}

int TabletXInput::GetDeviceStatus() { return Scan() ? 0 : -1; }

int TabletXInput::OpenDevice() {
  if (!Scan()) return -1;
  m_open = true;
  GrabPads(true);
  return 0;
}

void TabletXInput::CloseDevice() {
  if (!m_open.exchange(false)) return;
  ChangeDeviceMode(kModePointer);
  GrabPads(false);
}

void TabletXInput::GetDeviceInfo(TabletDeviceInfo* info) {
  std::lock_guard<std::mutex> guard(m_lock);
  *info = m_info;
}

bool TabletXInput::Grab(int deviceId) {
  if (!m_connection) return false;
  const std::uint32_t mask =
      XCB_INPUT_XI_EVENT_MASK_MOTION | XCB_INPUT_XI_EVENT_MASK_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_BUTTON_RELEASE;
  auto reply = Take(xcb_input_xi_grab_device_reply(
      m_connection,
      xcb_input_xi_grab_device(m_connection, m_root, XCB_CURRENT_TIME, XCB_NONE, static_cast<std::uint16_t>(deviceId),
                               XCB_INPUT_GRAB_MODE_22_ASYNC, XCB_INPUT_GRAB_MODE_22_ASYNC, 0, 1, &mask),
      nullptr));
  return reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
}

void TabletXInput::Ungrab(int deviceId) {
  if (!m_connection) return;
  // A round trip, so the pen is attached again before the caller goes on: a flush alone lets
  // another client still see it floating.
  xcb_void_cookie_t cookie = xcb_input_xi_ungrab_device_checked(m_connection, XCB_CURRENT_TIME,
                                                                static_cast<std::uint16_t>(deviceId));
  if (xcb_generic_error_t* error = xcb_request_check(m_connection, cookie)) std::free(error);
}

void TabletXInput::GrabPads(bool grab) {
  std::vector<int> pads;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    pads = m_devices.pads;
  }
  for (int pad : pads) grab ? (void)Grab(pad) : Ungrab(pad);
}

void TabletXInput::ChangeDeviceMode(int mode) {
  if (mode == m_mode.exchange(mode)) return;
  std::vector<int> pens;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    pens = m_devices.pens;
  }
  for (int pen : pens) mode == kModeTakePen ? (void)Grab(pen) : Ungrab(pen);
}

void TabletXInput::Read(std::stop_token stop) {
  const int fd = xcb_get_file_descriptor(m_connection);
  bool hadPen = false;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    hadPen = !m_devices.pens.empty();
  }
  while (!stop.stop_requested() && !xcb_connection_has_error(m_connection)) {
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, 100);
    while (xcb_generic_event_t* raw = xcb_poll_for_event(m_connection)) {
      auto event = Take(raw);
      if ((raw->response_type & 0x7F) != XCB_GE_GENERIC) continue;
      const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(raw);
      if (generic->extension != m_xiOpcode) continue;
      if (generic->event_type == XCB_INPUT_HIERARCHY) {
        const bool hasPen = Scan();
        if (hasPen != hadPen) EmitNotify(hasPen);
        hadPen = hasPen;
        continue;
      }
      XiTabletDevices devices;
      {
        std::lock_guard<std::mutex> guard(m_lock);
        devices = m_devices;
      }
      if (!m_open) continue;
      if (std::optional<TabletEvent> decoded = DecodeXiEvent(raw, devices)) EmitData(*decoded);
    }
  }
}


}  // namespace platform::devices
