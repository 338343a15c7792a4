// The table the device listings fill: at most 10 names of at most 255 bytes each, in the order
// the sound server lists the devices, with the names a listing leaves out skipped. Any thread.
#pragma once

#include <array>
#include <string>
#include <vector>

inline constexpr int kDeviceSlots = 10;
inline constexpr int kDeviceNameBytes = 256;  // with the terminating NUL

using DeviceNameTable = std::array<std::array<char, kDeviceNameBytes>, kDeviceSlots>;

// Microphones leave out "virtual" devices; speakers the "Default" and "DirectSound" ones (the
// words compared with case).
enum class DeviceListing { Microphones, Speakers };

// Writes the kept names into the table from its first slot, each cut on a whole UTF-8
// character to fit; returns how many were kept (0 to 10).
int FillDeviceNames(const std::vector<std::string>& names, DeviceListing listing, DeviceNameTable& table);
