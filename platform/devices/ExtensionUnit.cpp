#include "platform/devices/ExtensionUnit.h"

#include <optional>
#include <set>
#include <system_error>

#include "platform/av/CameraUsbIdentity.h"

#include "platform/devices/ExtensionUnitSimulator.h"
#include "platform/devices/UvcExtensionUnit.h"

namespace platform::devices {
namespace {

bool IsOfTheMaker(const av::CameraDevice& camera) {
  return !camera.usbIds.empty() && camera.usbIds.front().vendor == kDocumentCameraVendor;
}

}  // namespace

std::shared_ptr<ExtensionUnit> OpenExtensionUnit(const av::CameraDevice& camera) {
  if (camera.fake) return IsOfTheMaker(camera) ? SimulatedExtensionUnit(camera.name) : nullptr;
  if (camera.usbDevice.empty()) return nullptr;
  return UvcExtensionUnit::Open(camera.path, camera.usbDevice);
}

int CountDocumentCameraUnits() { return CountDocumentCameraUnits(av::kVideoClassFolder); }

int CountDocumentCameraUnits(const std::filesystem::path& videoClassFolder) {
  // Read from sysfs alone: the library is asked this while waiting for a camera, and opening
  // the nodes would wake every camera each time. A camera has several nodes, one USB device.
  std::set<std::filesystem::path> cameras;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(videoClassFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::optional<av::CameraUsbIdentity> usb =
        av::ReadCameraUsbIdentity(videoClassFolder, it->path().filename().string());
    if (usb && usb->id.vendor == kDocumentCameraVendor && UvcExtensionUnit::HasUnit(usb->usbDevice)) {
      cameras.insert(usb->usbDevice);
    }
  }
  int count = static_cast<int>(cameras.size());
  for (const FakeCameraEntry& fake : FakeCamerasFromEnvironment()) {
    if (!fake.usbIds.empty() && fake.usbIds.front().vendor == kDocumentCameraVendor) ++count;
  }
  return count;
}

}  // namespace platform::devices
