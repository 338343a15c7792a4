#include "board/CameraDevices.h"

#include <algorithm>
#include <cctype>

#include "platform/sys/UsbDevices.h"

namespace {

bool ContainsNoCase(const std::string& text, const char* id) {
  std::string upper = text;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  return upper.find(id) != std::string::npos;
}

bool AnyContains(const std::vector<std::string>& ids, const char* id) {
  return std::any_of(ids.begin(), ids.end(), [id](const std::string& text) { return ContainsNoCase(text, id); });
}

// The camera's extension unit is reached through UVC extension-unit controls, which the
// program cannot drive yet: no unit is ever attached, so nothing is opened or switched.
int AttachedUnitCount() { return 0; }
bool OpenUnit(int) { return false; }
void SetUnitLight(int) {}
void SetUnitPortrait(int) {}

}  // namespace

BOOL IsCameraPresentIn(const std::vector<std::string>& usbDeviceIds) {
  if (!AnyContains(usbDeviceIds, kDocumentCameraId)) return FALSE;
  for (const char* companion : kDocumentCameraCompanionIds) {
    if (AnyContains(usbDeviceIds, companion)) return TRUE;
  }
  return FALSE;
}

BOOL IsCameraPresent() { return IsCameraPresentIn(platform::sys::EnumUsbDeviceIds()); }

void StartCameraExtensionUnit(CameraUnitState& state) {
  state = CameraUnitState{};
  if (!IsCameraPresent() || AttachedUnitCount() < 1 || !OpenUnit(0)) return;
  state.found = 1;
  state.opened = 1;
}

void SwitchCameraLightOff() {
  CameraUnitState unit;
  StartCameraExtensionUnit(unit);
  if (unit.opened) SetUnitLight(0);
}

void SwitchCameraLightAndPortraitOff() {
  CameraUnitState unit;
  StartCameraExtensionUnit(unit);
  if (!unit.opened) return;
  SetUnitLight(0);
  SetUnitPortrait(0);
}

void SetCameraPortrait(BOOL on) {
  CameraUnitState unit;
  StartCameraExtensionUnit(unit);
  if (unit.opened) SetUnitPortrait(on ? 1 : 0);
}
