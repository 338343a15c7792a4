// Video input devices: the V4L2 capture devices of this computer, listed by name, and fake
// cameras for tests and for trying the program without a camera. A camera is opened through
// one of FFmpeg's device inputs; this module says which input, which URL and which options.
//
// Fake cameras come from the environment variable VELMAR_FAKE_CAMERAS (platform/base/
// FakeCameras.h), for example
//   VELMAR_FAKE_CAMERAS="VM-K5@0AC8:C498,0AC8:C497=testsrc2;Portrait=smptebars"
// Each shows FFmpeg's lavfi test source of that description ("testsrc2=duration=2" gives a
// camera that is unplugged after 2 seconds); USB ids after "@" give it a USB identity. Fakes are
// listed after the real devices.
//
// Thread: any.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/FakeCameras.h"

namespace platform::av {

struct CameraDevice {
  std::string name;  // as users see it and as "Camera:<name>" names it
  std::string path;  // "/dev/video0", or "lavfi:<source>" for a fake
  // "\\?\usb#vid_0ac8&pid_c498&mi_00#1-1#{...}\global" (CameraUsbIdentity.h); empty for a
  // camera that is not on USB.
  std::string devicePath;
  std::vector<UsbId> usbIds;          // its own id first; a fake's companions after it
  std::filesystem::path usbDevice;    // the USB device's sysfs folder; empty for a fake
  bool fake = false;
};

// Real devices that capture video, then the fakes.
std::vector<CameraDevice> ListCameras();
// The same with the sysfs class folder of the nodes given (tests pass a made-up tree).
std::vector<CameraDevice> ListCameras(const std::filesystem::path& videoClassFolder);

// How FFmpeg opens a camera: avformat_open_input(url, av_find_input_format(inputFormat),
// options).
struct CameraInput {
  std::string inputFormat;  // "video4linux2" or "lavfi"
  std::string url;
  std::vector<std::pair<std::string, std::string>> options;
};

// The input for a camera named as in a "Camera:" source; size is "<W>x<H>" or empty for the
// device's default. Nothing for an unknown name.
std::optional<CameraInput> ResolveCamera(const std::string& name, const std::string& size);

}  // namespace platform::av
