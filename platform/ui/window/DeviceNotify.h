// Device-interface notifications: a window registered for a device-interface class gets
// WM_DEVICECHANGE with DBT_DEVICEARRIVAL and a DEV_BROADCAST_DEVICEINTERFACE record (lParam,
// valid during the call) when such a device is plugged in. USB devices are seen through udev;
// the record's name is the Windows form "\\?\USB#VID_xxxx&PID_xxxx#<instance>#{class}".
// Thread: the UI thread; the notifications arrive on it.
#pragma once

#include <string>

#include "platform/base/Guid.h"
#include "platform/base/WinTypes.h"

inline constexpr UINT WM_DEVICECHANGE = 0x0219;
inline constexpr WPARAM DBT_DEVICEARRIVAL = 0x8000;
inline constexpr WPARAM DBT_DEVICEREMOVECOMPLETE = 0x8004;
inline constexpr DWORD DBT_DEVTYP_DEVICEINTERFACE = 0x00000005;
inline constexpr DWORD DEVICE_NOTIFY_WINDOW_HANDLE = 0x00000000;

// {A5DCBF10-6530-11D2-901F-00C04FB951ED}
inline constexpr const char* kGuidDevinterfaceUsbDeviceText = "{A5DCBF10-6530-11D2-901F-00C04FB951ED}";

struct DEV_BROADCAST_HDR {
  DWORD dbch_size = 0;
  DWORD dbch_devicetype = 0;
  DWORD dbch_reserved = 0;
};

struct DEV_BROADCAST_DEVICEINTERFACE {
  DWORD dbcc_size = sizeof(DEV_BROADCAST_DEVICEINTERFACE);
  DWORD dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  DWORD dbcc_reserved = 0;
  std::string dbcc_classguid;  // the interface class in its text form
  std::string dbcc_name;
};

using HDEVNOTIFY = void*;

// Registers `hwnd` for arrivals of USB device interfaces. When the system's device events
// cannot be watched (one line on standard error says so) the window gets none.
HDEVNOTIFY RegisterDeviceNotification(HWND hwnd, DWORD flags = DEVICE_NOTIFY_WINDOW_HANDLE);
BOOL UnregisterDeviceNotification(HDEVNOTIFY handle);

// The device-interface name of a USB device id as EnumUsbDeviceIds gives it
// ("USB\VID_0AC8&PID_C498\5&1A2B" -> "\\?\USB#VID_0AC8&PID_C498#5&1A2B#{A5DCBF10-...}").
std::string UsbInterfaceName(const std::string& usbDeviceId);

// Handles a USB device folder ("/sys/bus/usb/devices/1-1") as if udev had reported it added:
// every registered window gets its arrival (tests).
void InjectUsbDeviceArrival(const std::string& sysfsDevice);

namespace platform::ui::detail {
// The layer's own posted form of an arrival: lParam a heap record that the default window
// procedure hands to the window as WM_DEVICECHANGE and frees.
inline constexpr UINT kMsgPostedDeviceArrival = 0x03E0;
LRESULT DeliverPostedDeviceArrival(HWND hwnd, LPARAM record);
}  // namespace platform::ui::detail
