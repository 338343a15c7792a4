// The document camera as the program finds it among the USB devices and the cameras, its model
// text, and its extension-unit library, through which the program switches the camera's light
// and portrait mode. Any thread unless said.
#pragma once

#include <string>
#include <vector>

#include "platform/av/Cameras.h"
#include "platform/base/WinTypes.h"

// The camera shows up as its main interface and one of two companion devices.
inline constexpr const char* kDocumentCameraId = "VID_0AC8&PID_C497";
inline constexpr const char* kDocumentCameraCompanionIds[] = {"VID_0AC8&PID_C498", "VID_0AC8&PID_C499"};
// The picture interface as the text after "vid_" in a camera's device path begins.
inline constexpr const char* kDocumentCameraCaptureId = "0AC8&PID_C498";
// The model whose flash holds the text that tells it apart from its brothers.
inline constexpr const char* kCameraModelK5 = "VM-K5";

// TRUE when the device identifiers (compared in capitals) include the camera and one of its
// companions.
BOOL IsCameraPresentIn(const std::vector<std::string>& usbDeviceIds);
// The same for the USB devices present now.
BOOL IsCameraPresent();

// TRUE when the device path names the camera's picture interface: the 13 characters after
// the first "vid_" (in small letters, as the paths write it) are "0AC8&PID_C498" in any case.
BOOL IsCameraCapturePath(const std::string& devicePath);
// Whether one of the cameras is the document camera's picture interface. Called every 100 ms
// while a view waits for the camera.
BOOL IsCameraCaptureDevicePresent();

// The name of the document camera; for a "VM-K5", the model text in its flash (empty when the
// flash holds none). Empty without a document camera. Thread: the window thread (the flash is
// read by one caller at a time).
std::string ReadCameraInfoString();
std::string ReadCameraInfoStringOf(const std::vector<platform::av::CameraDevice>& cameras);

// What StartCameraExtensionUnit did: both 1 once unit 0 was opened, both 0 otherwise.
struct CameraUnitState {
  int opened = 0;
  int ready = 0;
};

// Opens the camera's extension unit when the camera is present and a unit is attached.
void StartCameraExtensionUnit(CameraUnitState& state);

// Switch the camera's light (and portrait mode) off, when the camera and its unit are there.
void SwitchCameraLightOff();
void SwitchCameraLightAndPortraitOff();
// Tells the camera whether the portrait is on, when the camera and its unit are there;
// failures are ignored.
void SetCameraPortrait(BOOL on);
