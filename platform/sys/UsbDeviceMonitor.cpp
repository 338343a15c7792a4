#include "platform/sys/UsbDeviceMonitor.h"

#include <libudev.h>
#include <poll.h>

#include <cstring>
#include <thread>

#include "platform/base/Diagnostic.h"
#include "platform/base/Thread.h"
#include "platform/sys/UsbDevices.h"

namespace platform::sys {

namespace {

constexpr int kPollMs = 200;  // how soon a stop request is seen

struct UdevFree {
  void operator()(udev* u) const { udev_unref(u); }
};
struct MonitorFree {
  void operator()(udev_monitor* m) const { udev_monitor_unref(m); }
};

}  // namespace

struct UsbDeviceMonitor::Impl {
  Callback onAdded;
  std::unique_ptr<udev, UdevFree> context;
  std::unique_ptr<udev_monitor, MonitorFree> monitor;
  std::jthread thread;  // last: stopped and joined first

  void Report(const std::filesystem::path& device) {
    const std::string id = UsbDeviceIdOf(device);
    if (!id.empty() && onAdded) onAdded(id);
  }

  void Run(std::stop_token stop) {
    pollfd watched{udev_monitor_get_fd(monitor.get()), POLLIN, 0};
    while (!stop.stop_requested()) {
      if (poll(&watched, 1, kPollMs) <= 0 || !(watched.revents & POLLIN)) continue;
      udev_device* device = udev_monitor_receive_device(monitor.get());
      if (!device) continue;
      const char* action = udev_device_get_action(device);
      const char* path = udev_device_get_syspath(device);
      if (action && path && std::strcmp(action, "add") == 0) Report(path);
      udev_device_unref(device);
    }
  }
};

UsbDeviceMonitor::UsbDeviceMonitor(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

UsbDeviceMonitor::~UsbDeviceMonitor() {
  if (m_impl->thread.joinable()) {
    m_impl->thread.request_stop();
    m_impl->thread.join();
  }
}

std::unique_ptr<UsbDeviceMonitor> UsbDeviceMonitor::Start(Callback onAdded) {
  auto impl = std::make_unique<Impl>();
  impl->onAdded = std::move(onAdded);
  impl->context.reset(udev_new());
  if (impl->context) impl->monitor.reset(udev_monitor_new_from_netlink(impl->context.get(), "udev"));
  if (!impl->monitor || udev_monitor_filter_add_match_subsystem_devtype(impl->monitor.get(), "usb", "usb_device") < 0 ||
      udev_monitor_enable_receiving(impl->monitor.get()) < 0) {
    platform::Diagnose(platform::DiagnosticLevel::Warning,
                      "usb-monitor: udev events cannot be watched; no device arrivals will be reported");
    return nullptr;
  }
  Impl* raw = impl.get();
  impl->thread = StartThread("usb-monitor", [raw](std::stop_token stop) { raw->Run(stop); });
  return std::unique_ptr<UsbDeviceMonitor>(new UsbDeviceMonitor(std::move(impl)));
}

void UsbDeviceMonitor::InjectAdded(const std::filesystem::path& sysfsDevice) { m_impl->Report(sysfsDevice); }

}  // namespace platform::sys
