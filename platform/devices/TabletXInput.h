// The pen tablet over the X input extension, on a connection and reader thread of its own.
// Devices with an "Abs Pressure" valuator are pens; the pad (a device named "... Pad") and
// pen buttons beyond the pen's own give the keys. Mode 2 grabs the pens (the server floats a grabbed device, so the pen stops moving
// the pointer, and the grab ends with the connection, so nothing stays behind after a crash);
// mode 3 ungrabs them. Thread: the creating thread; callbacks on the reader thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/devices/TabletSourceBase.h"

struct xcb_connection_t;

namespace platform::devices {

// What the source knows of the devices while decoding their events.
struct XiTabletDevices {
  std::vector<int> pens;
  std::vector<int> pads;
  // Valuator numbers of the pens (the same on every pen of one tablet).
  int xValuator = 0;
  int yValuator = 1;
  int pressureValuator = 2;
};

// One XI2 device event (motion, button press or release; the bytes as the server sent them)
// as a tablet event; nothing for events of other devices and for pad scroll buttons (4 to 7).
// Pad buttons, and pen buttons above 7, are keys (PadButtonEvent).
std::optional<TabletEvent> DecodeXiEvent(const void* event, const XiTabletDevices& devices);

class TabletXInput : public TabletSourceBase {
 public:
  TabletXInput();
  ~TabletXInput() override;

  bool Initialize() override;
  void Clean() override;
  int GetDeviceStatus() override;
  int OpenDevice() override;
  void CloseDevice() override;
  void GetDeviceInfo(TabletDeviceInfo* info) override;
  void ChangeDeviceMode(int mode) override;

  // Grabs or ungrabs one device for pen input (also what tests use on the server's devices).
  bool Grab(int deviceId);
  void Ungrab(int deviceId);

 private:
  // Finds the pens and pads again; true when a pen is there.
  bool Scan();
  void Read(std::stop_token stop);
  void GrabPads(bool grab);
  std::uint32_t Atom(const char* name);
  std::string AtomName(std::uint32_t atom);

  xcb_connection_t* m_connection = nullptr;
  std::uint8_t m_xiOpcode = 0;
  std::uint32_t m_root = 0;
  std::jthread m_reader;
  std::atomic<bool> m_open{false};
  std::atomic<int> m_mode{kModePointer};
  std::mutex m_lock;
  // Guarded by m_lock:
  XiTabletDevices m_devices;
  TabletDeviceInfo m_info;
};

}  // namespace platform::devices
