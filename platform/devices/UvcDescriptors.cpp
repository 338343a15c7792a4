/*
 * Walks a blob of length-prefixed USB descriptors and finds the id of one extension unit. The walk
 * remembers whether the latest interface descriptor was a VideoControl one, and only then compares
 * class-specific records. The GUID is turned into its wire bytes first, so the match is a plain
 * byte comparison.
 */
#include "platform/devices/UvcDescriptors.h"

#include <algorithm>

namespace platform::devices {
namespace {

constexpr std::uint8_t kInterfaceDescriptor = 0x04;
constexpr std::uint8_t kClassSpecificInterface = 0x24;
constexpr std::uint8_t kVideoClass = 0x0E;
constexpr std::uint8_t kVideoControlSubclass = 0x01;
constexpr std::uint8_t kExtensionUnitSubtype = 0x06;  // in a VideoStreaming interface 0x06 is a format
constexpr std::size_t kExtensionUnitMinLength = 24;   // header, unit id, GUID, control and pin counts

}  // namespace

void GuidToUsbBytes(const GUID& guid, std::uint8_t out[16]) {
  // Lowest byte first: a Data1 of 0x12345678 becomes 78 56 34 12.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(guid.Data1 >> (8 * i));
  for (int i = 0; i < 2; ++i) out[4 + i] = static_cast<std::uint8_t>(guid.Data2 >> (8 * i));
  for (int i = 0; i < 2; ++i) out[6 + i] = static_cast<std::uint8_t>(guid.Data3 >> (8 * i));
  std::copy(guid.Data4, guid.Data4 + 8, out + 8);
}

std::optional<int> FindUvcExtensionUnit(std::span<const std::uint8_t> descriptors, const GUID& guid) {
  std::uint8_t wanted[16];
  GuidToUsbBytes(guid, wanted);
  bool inVideoControl = false;
  std::size_t at = 0;
  while (at + 2 <= descriptors.size()) {
    const std::size_t length = descriptors[at];
    // A length of 0 would leave `at` in place and loop forever.
    if (length < 2 || at + length > descriptors.size()) break;
    const std::span<const std::uint8_t> d = descriptors.subspan(at, length);
    if (d[1] == kInterfaceDescriptor && length >= 7) {
      // Holds for the class-specific descriptors that follow, until the next interface descriptor
      // replaces it.
      inVideoControl = d[5] == kVideoClass && d[6] == kVideoControlSubclass;
    } else if (inVideoControl && d[1] == kClassSpecificInterface && length >= kExtensionUnitMinLength &&
               d[2] == kExtensionUnitSubtype && std::equal(wanted, wanted + 16, d.begin() + 4)) {
      return d[3];
    }
    at += length;
  }
  return std::nullopt;
}

}  // namespace platform::devices
