// A pen tablet's events as the bindings of the teaching board take them: pen samples and
// keys through a data callback, arrival and removal through a notification callback, and two
// modes (2: the program takes the pen, which then stops moving the pointer; 3: the pen is a
// pointer again). Two sources stand behind it: the X input extension, and the simulated tablet
// of VELMAR_FAKE_TABLET (platform/base/FakeTablet.h), which plays a script of lines
//   range <x> <y> <p>      the tablet's maxima (an open tablet arrives again with them)
//   pen <x> <y> <p>        a sample in tablet units (p 0: the pen is up)
//   key <n> <down|up>      physical key n
//   vkey <v> <down|up>     virtual key v
//   pad <b> <down|up>      button b of the tablet's pad, numbered as the X server numbers it
//   unplug | plug          the tablet goes and comes back
//   sleep <ms>
// Callbacks run on the source's own reader thread; every other call is made on one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::devices {

struct TabletEvent {
  enum Type { kSample = 1, kKey = 2 };
  int type = kSample;
  std::uint16_t physicalKey = 0;  // 0: none
  std::uint16_t virtualKey = 0;   // 0: none
  int keyState = 0;               // non-zero: down
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  std::uint16_t pressure = 0;
};

struct TabletDeviceInfo {
  std::uint32_t maxX = 0;
  std::uint32_t maxY = 0;
  std::uint32_t maxPressure = 0;
};

using TabletDataCallback = std::function<void(const TabletEvent&)>;
// true: a tablet arrived; false: it was removed.
using TabletNotifyCallback = std::function<void(bool arrived)>;

class TabletSource {
 public:
  static constexpr int kModeTakePen = 2;
  static constexpr int kModePointer = 3;

  virtual ~TabletSource() = default;
  virtual bool Initialize() = 0;
  virtual void Clean() = 0;
  // 0 when a tablet is present.
  virtual int GetDeviceStatus() = 0;
  // 0 when the tablet was opened.
  virtual int OpenDevice() = 0;
  virtual void CloseDevice() = 0;
  virtual void GetDeviceInfo(TabletDeviceInfo* info) = 0;
  // Handles are never 0.
  virtual int RegisterDataCallBack(TabletDataCallback callback) = 0;
  virtual void UnregisterDataCallBack(int handle) = 0;
  virtual int RegisterDevNotifyCallBack(TabletNotifyCallback callback) = 0;
  virtual void UnregisterDevNotifyCallBack(int handle) = 0;
  virtual void ChangeDeviceMode(int mode) = 0;
};

// A pad button as the X server numbers it (4 to 7 are the pad's ring or strip scrolling, no
// keys) as a tablet key. The pad's keys are the ones the vendor lets the teacher give a
// function to, so each arrives as the virtual key of its place (1, 2, 3, then 8 is 4 and so
// on) and goes through the binding's key-command table.
std::optional<TabletEvent> PadButtonEvent(std::uint32_t button, bool down);
// Whether an X input device of this name is a tablet's pad ("... Pad", "... Pad pad").
bool IsPadDeviceName(const std::string& name);

// The simulated tablet when VELMAR_FAKE_TABLET is set, else the X input extension.
std::unique_ptr<TabletSource> MakeTabletSource();

}  // namespace platform::devices
