// Finds a UVC extension unit in a USB device's raw descriptors (sysfs "descriptors": the device
// descriptor followed by its configurations). Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/base/Guid.h"

namespace platform::devices {

// The unit id (bUnitID) of the first extension-unit descriptor whose GUID is `guid`, inside a
// VideoControl interface; nothing when there is none. A descriptor that runs past the end or
// claims a length below 2 ends the walk: what follows cannot be trusted.
std::optional<int> FindUvcExtensionUnit(std::span<const std::uint8_t> descriptors, const GUID& guid);

// The 16 bytes of a GUID as USB descriptors carry it: the first three fields little-endian.
void GuidToUsbBytes(const GUID& guid, std::uint8_t out[16]);

}  // namespace platform::devices
