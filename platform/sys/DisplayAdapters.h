// The display adapters present (graphics cards and their kin), described the way Windows'
// device manager lists them. Read from the DRM devices of sysfs. Any thread.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform::sys {

inline constexpr const char* kDrmClassFolder = "/sys/class/drm";
// The class GUID Windows gives every display adapter.
inline constexpr const char* kDisplayClassGuid = "{4d36e968-e325-11ce-bfc1-08002be10318}";

struct DisplayAdapter {
  std::string friendlyName;    // "i915 8086:3E92"
  std::string className;       // "Display"
  std::string description;     // as friendlyName: sysfs has no marketing names
  std::string driver;          // the kernel driver: "i915", "amdgpu", "virtio-pci"
  std::string deviceInstance;  // "PCI\VEN_8086&DEV_3E92\0000:00:02.0"
  std::string classGuid;       // kDisplayClassGuid
};

// One entry per card ("card0", "card1", ...) below `drmFolder`, in card order; the connectors
// and render nodes of a card are not adapters. Empty when the folder cannot be read.
std::vector<DisplayAdapter> ListDisplayAdapters(const std::filesystem::path& drmFolder = kDrmClassFolder);

}  // namespace platform::sys
