#include "platform/devices/ExtensionUnit.h"

#include <algorithm>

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

int CountDocumentCameraUnits() {
  const std::vector<av::CameraDevice> cameras = av::ListCameras();
  return static_cast<int>(std::count_if(cameras.begin(), cameras.end(), [](const av::CameraDevice& camera) {
    return IsOfTheMaker(camera) && (camera.fake || UvcExtensionUnit::HasUnit(camera.usbDevice));
  }));
}

}  // namespace platform::devices
