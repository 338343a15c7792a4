// The USB devices present, named the way Windows names their device instances, because the
// callers recognise devices by comparing those names ("VID_0AC8&PID_C497"). Read from sysfs.
// Any thread.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform::sys {

inline constexpr const char* kUsbDevicesFolder = "/sys/bus/usb/devices";
// Names a folder read in place of kUsbDevicesFolder, with the same layout (a folder per device
// holding idVendor, idProduct and serial), so that tests plug and unplug devices during a run.
inline constexpr const char* kUsbDevicesFolderVariable = "VELMAR_USB_DEVICES_FOLDER";

// kUsbDevicesFolder, or the folder kUsbDevicesFolderVariable names when it is set.
std::filesystem::path UsbDevicesFolder();

// "USB\VID_0AC8&PID_C497\<instance>" for every device below `devicesFolder`, upper-case, in
// port order. The instance is the device's serial number when it has a usable one (as Windows
// takes it), else its port path ("1-1.2"). Root hubs and the interfaces of a device are not
// devices of their own and are left out. Empty when the folder cannot be read.
std::vector<std::string> EnumUsbDeviceIds(const std::filesystem::path& devicesFolder);
// The devices of UsbDevicesFolder(), then every USB id of the fake cameras
// (platform/base/FakeCameras.h) as "USB\VID_0AC8&PID_C498\FAKE-<n>", n counting the fakes.
std::vector<std::string> EnumUsbDeviceIds();
// The ids the fake cameras add, in that form, and the fake tablet's (platform/base/FakeTablet.h)
// as "USB\VID_28BD&PID_0905\FAKE-TABLET".
std::vector<std::string> FakeUsbDeviceIds();
// The id of one device folder ("/sys/bus/usb/devices/1-1.2") in the same form; empty for a
// folder that is no USB device.
std::string UsbDeviceIdOf(const std::filesystem::path& device);

}  // namespace platform::sys
