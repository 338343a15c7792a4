#include "board/camera/CameraDevices.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "board/camera/CameraFlash.h"
#include "platform/devices/Camtrel.h"
#include "platform/devices/ExtensionUnit.h"
#include "platform/sys/UsbDevices.h"

namespace {

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

bool AnyContains(const std::vector<std::string>& ids, const char* id) {
  return std::any_of(ids.begin(), ids.end(), [id](const std::string& text) { return Upper(text).find(id) != std::string::npos; });
}

bool IsDocumentCamera(const platform::av::CameraDevice& camera) {
  return IsCameraCapturePath(camera.devicePath.empty() ? camera.path : camera.devicePath) == TRUE;
}

std::string ReadModelText(const platform::av::CameraDevice& camera) {
  BYTE text[kCameraInfoBytes] = {};
  const std::shared_ptr<platform::devices::ExtensionUnit> unit = platform::devices::OpenExtensionUnit(camera);
  (void)ReadCameraFlash(kCameraInfoAddress, text, kCameraInfoBytes, unit.get());
  return std::string(reinterpret_cast<const char*>(text), strnlen(reinterpret_cast<const char*>(text), sizeof text));
}

}  // namespace

BOOL IsCameraPresentIn(const std::vector<std::string>& usbDeviceIds) {
  if (!AnyContains(usbDeviceIds, kDocumentCameraId)) return FALSE;
  for (const char* companion : kDocumentCameraCompanionIds) {
    if (AnyContains(usbDeviceIds, companion)) return TRUE;
  }
  return FALSE;
}

BOOL IsCameraPresent() { return IsCameraPresentIn(platform::sys::EnumUsbDeviceIds()); }

BOOL IsCameraCapturePath(const std::string& devicePath) {
  const std::size_t vid = devicePath.find("vid_");
  if (vid == std::string::npos) return FALSE;
  return Upper(devicePath.substr(vid + 4, 13)) == kDocumentCameraCaptureId ? TRUE : FALSE;
}

BOOL IsCameraCaptureDevicePresent() {
  const std::vector<platform::av::CameraDevice> cameras = platform::av::ListCameras();
  return std::any_of(cameras.begin(), cameras.end(), IsDocumentCamera) ? TRUE : FALSE;
}

std::string ReadCameraInfoString() { return ReadCameraInfoStringOf(platform::av::ListCameras()); }

std::string ReadCameraInfoStringOf(const std::vector<platform::av::CameraDevice>& cameras) {
  std::string name;
  for (const platform::av::CameraDevice& camera : cameras) {
    if (!IsDocumentCamera(camera)) continue;
    name = camera.name;
    // The K5 and its brothers share the name; the flash tells which one this is.
    if (name == kCameraModelK5) return ReadModelText(camera);
  }
  return name;
}

void StartCameraExtensionUnit(CameraUnitState& state) {
  state = CameraUnitState{};
  platform::devices::Camtrel& camtrel = platform::devices::GetCamtrel();
  if (!IsCameraPresent() || camtrel.GetDeviceCount() < 1) return;
  camtrel.Open(0);
  state.opened = 1;
  state.ready = 1;
}

void SwitchCameraLightOff() {
  CameraUnitState unit;
  StartCameraExtensionUnit(unit);
  if (unit.ready && unit.opened) platform::devices::GetCamtrel().SetLight(0);
}

void SwitchCameraLightAndPortraitOff() {
  CameraUnitState unit;
  StartCameraExtensionUnit(unit);
  if (!(unit.ready && unit.opened)) return;
  platform::devices::GetCamtrel().SetLight(0);
  platform::devices::GetCamtrel().SetPortrait(0);
}

void SetCameraPortrait(BOOL on) {
  CameraUnitState unit;
  StartCameraExtensionUnit(unit);
  if (unit.ready && unit.opened) platform::devices::GetCamtrel().SetPortrait(on ? 1 : 0);
}
