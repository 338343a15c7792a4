#include "platform/ui/window/DeviceNotify.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sys/UsbDeviceMonitor.h"
#include "platform/sys/UsbDevices.h"
#include "platform/ui/window/Wnd.h"

namespace {

// The windows registered and the one monitor that serves them; the monitor runs while any
// window is registered.
struct Registry {
  std::mutex lock;
  // Guarded by lock:
  std::vector<std::unique_ptr<HWND>> windows;  // a handle's address is its notification handle
  std::unique_ptr<platform::sys::UsbDeviceMonitor> monitor;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// Any thread: posts the arrival to each registered window, which gets it on the UI thread.
void Broadcast(const std::string& usbDeviceId) {
  Registry& registry = TheRegistry();
  std::vector<HWND> targets;
  {
    std::lock_guard guard(registry.lock);
    for (const auto& hwnd : registry.windows) targets.push_back(*hwnd);
  }
  for (HWND hwnd : targets) {
    auto record = std::make_unique<DEV_BROADCAST_DEVICEINTERFACE>();
    record->dbcc_classguid = kGuidDevinterfaceUsbDeviceText;
    record->dbcc_name = UsbInterfaceName(usbDeviceId);
    if (::PostMessage(hwnd, platform::ui::detail::kMsgPostedDeviceArrival, 0, reinterpret_cast<LPARAM>(record.get()))) {
      record.release();  // the window's default procedure frees it
    }
  }
}

}  // namespace

std::string UsbInterfaceName(const std::string& usbDeviceId) {
  std::string name = usbDeviceId;
  std::replace(name.begin(), name.end(), '\\', '#');
  return "\\\\?\\" + name + "#" + kGuidDevinterfaceUsbDeviceText;
}

HDEVNOTIFY RegisterDeviceNotification(HWND hwnd, DWORD) {
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.lock);
  // Without udev the window stays registered but hears of no arrival (Start logged why).
  if (!registry.monitor) registry.monitor = platform::sys::UsbDeviceMonitor::Start(&Broadcast);
  registry.windows.push_back(std::make_unique<HWND>(hwnd));
  return registry.windows.back().get();
}

BOOL UnregisterDeviceNotification(HDEVNOTIFY handle) {
  Registry& registry = TheRegistry();
  std::unique_ptr<platform::sys::UsbDeviceMonitor> stopping;
  {
    std::lock_guard guard(registry.lock);
    auto it = std::find_if(registry.windows.begin(), registry.windows.end(),
                           [handle](const std::unique_ptr<HWND>& hwnd) { return hwnd.get() == handle; });
    if (it == registry.windows.end()) return FALSE;
    registry.windows.erase(it);
    if (registry.windows.empty()) stopping = std::move(registry.monitor);
  }
  // Joined outside the lock: the monitor's thread may be waiting for it in Broadcast.
  stopping.reset();
  return TRUE;
}

void InjectUsbDeviceArrival(const std::string& sysfsDevice) {
  Registry& registry = TheRegistry();
  platform::sys::UsbDeviceMonitor* monitor = nullptr;
  {
    std::lock_guard guard(registry.lock);
    monitor = registry.monitor.get();
  }
  if (monitor) {
    monitor->InjectAdded(sysfsDevice);
  } else if (const std::string id = platform::sys::UsbDeviceIdOf(sysfsDevice); !id.empty()) {
    Broadcast(id);
  }
}

namespace platform::ui::detail {

LRESULT DeliverPostedDeviceArrival(HWND hwnd, LPARAM record) {
  const std::unique_ptr<DEV_BROADCAST_DEVICEINTERFACE> owned(reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE*>(record));
  if (!owned) return 0;
  return ::SendMessage(hwnd, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(owned.get()));
}

}  // namespace platform::ui::detail
