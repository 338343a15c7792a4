// Which USB device a V4L2 camera node belongs to, read from sysfs, and the device path that
// names the camera the way the program's callers expect it ("\\?\usb#vid_0ac8&pid_c498&mi_00#
// ..."): they recognise the document camera by the ids in that text. Any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/FakeCameras.h"

namespace platform::av {

inline constexpr const char* kVideoClassFolder = "/sys/class/video4linux";

struct CameraUsbIdentity {
  UsbId id;
  int interfaceNumber = 0;            // the USB interface the node captures from
  std::string product;                // the device's product string, as its maker wrote it
  std::string port;                   // the device's sysfs name: "1-1.2"
  std::filesystem::path usbDevice;    // its sysfs folder, which holds "descriptors"
};

// The identity of node `node` ("video0") below `videoClassFolder` (tests pass a made-up tree):
// <folder>/<node>/device is the USB interface, its parent the USB device. Nothing for a node
// that is not on USB.
std::optional<CameraUsbIdentity> ReadCameraUsbIdentity(const std::filesystem::path& videoClassFolder,
                                                       std::string_view node);

// "\\?\usb#vid_0ac8&pid_c498&mi_00#<instance>#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\global",
// all in lower case.
std::string CameraDevicePath(const UsbId& id, int interfaceNumber, std::string_view instance);

}  // namespace platform::av
