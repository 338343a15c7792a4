// Watches for USB devices being plugged in, through udev's netlink events, on a thread of its
// own ("usb-monitor"). Each added device is reported with its id in the form EnumUsbDeviceIds
// gives ("USB\VID_0AC8&PID_C498\<instance>"). Thread: Start and the destructor on the owner's
// thread; the callback runs on the monitor's thread.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace platform::sys {

class UsbDeviceMonitor {
 public:
  using Callback = std::function<void(const std::string& usbDeviceId)>;

  // Null, with one line on standard error, when udev cannot be watched here.
  static std::unique_ptr<UsbDeviceMonitor> Start(Callback onAdded);
  ~UsbDeviceMonitor();
  UsbDeviceMonitor(const UsbDeviceMonitor&) = delete;
  UsbDeviceMonitor& operator=(const UsbDeviceMonitor&) = delete;

  // Handles a device folder as if udev had reported it added (tests, on the caller's thread).
  void InjectAdded(const std::filesystem::path& sysfsDevice);

 private:
  struct Impl;
  explicit UsbDeviceMonitor(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

}  // namespace platform::sys
