#include "tools/velmartool/DeviceNameTable.h"

#include <cstring>
#include <string_view>

namespace {

bool Skipped(std::string_view name, DeviceListing listing) {
  if (listing == DeviceListing::Microphones) return name.find("virtual") != std::string_view::npos;
  return name.find("Default") != std::string_view::npos || name.find("DirectSound") != std::string_view::npos;
}

// The longest start of name that fits `limit` bytes without splitting a character.
std::size_t CutOnCharacter(std::string_view name, std::size_t limit) {
  if (name.size() <= limit) return name.size();
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

}  // namespace

int FillDeviceNames(const std::vector<std::string>& names, DeviceListing listing, DeviceNameTable& table) {
  int kept = 0;
  for (const std::string& name : names) {
    if (kept == kDeviceSlots) break;
    if (Skipped(name, listing)) continue;
    auto& slot = table[static_cast<std::size_t>(kept++)];
    const std::size_t length = CutOnCharacter(name, kDeviceNameBytes - 1);
    std::memcpy(slot.data(), name.data(), length);
    slot[length] = '\0';
  }
  return kept;
}
