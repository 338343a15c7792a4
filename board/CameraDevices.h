// The document camera as the program finds it among the USB devices, and its extension unit,
// through which the program switches the camera's light and portrait mode. Any thread.
#pragma once

#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

// The camera shows up as its main interface and one of two companion devices.
inline constexpr const char* kDocumentCameraId = "VID_0AC8&PID_C497";
inline constexpr const char* kDocumentCameraCompanionIds[] = {"VID_0AC8&PID_C498", "VID_0AC8&PID_C499"};

// TRUE when the device identifiers (compared in capitals) include the camera and one of its
// companions.
BOOL IsCameraPresentIn(const std::vector<std::string>& usbDeviceIds);
// The same for the USB devices present now.
BOOL IsCameraPresent();

// What StartCameraExtensionUnit found: both 1 once unit 0 is open, both 0 otherwise.
struct CameraUnitState {
  int found = 0;
  int opened = 0;
};

// Opens the camera's extension unit when the camera is present and a unit is attached.
void StartCameraExtensionUnit(CameraUnitState& state);

// Switch the camera's light (and portrait mode) off, when the camera and its unit are there.
void SwitchCameraLightOff();
void SwitchCameraLightAndPortraitOff();
// Tells the camera whether the portrait is on, when the camera and its unit are there;
// failures are ignored.
void SetCameraPortrait(BOOL on);
