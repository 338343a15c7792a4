// The fake cameras of VELMAR_FAKE_CAMERAS, for tests and for trying the program without a
// camera: a list of "<name>[@<ids>]=<lavfi source>" separated by ";", for example
//   VELMAR_FAKE_CAMERAS="VM-K5@0AC8:C498,0AC8:C497=testsrc2;Portrait=smptebars"
// <ids> are USB "vendor:product" pairs in hex, separated by ",": the first is the camera's own
// (its device path names it), and every one of them is listed among the USB devices present,
// so that a fake can stand for the document camera with its companion interfaces.
// Malformed entries are skipped. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr const char* kFakeCamerasVariable = "VELMAR_FAKE_CAMERAS";

struct UsbId {
  std::uint16_t vendor = 0;
  std::uint16_t product = 0;
  friend bool operator==(const UsbId&, const UsbId&) = default;
};

struct FakeCameraEntry {
  std::string name;
  std::string source;       // the lavfi source description: "testsrc2=duration=2"
  std::vector<UsbId> usbIds;  // empty for a fake without USB identity
};

std::vector<FakeCameraEntry> ParseFakeCameras(std::string_view text);
// The fakes of the variable as it is now; empty when it is not set.
std::vector<FakeCameraEntry> FakeCamerasFromEnvironment();

}  // namespace platform
