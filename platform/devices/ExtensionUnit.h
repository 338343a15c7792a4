// The document camera's extension unit: the vendor control through which the program reads and
// writes registers of the camera's controller. One control of 4 bytes, set and read back.
//
// The Windows node numbers have no Linux counterpart: the unit is found by its GUID, so every
// node reaches the same unit and a second node is only a second try.
//
// Thread: one caller at a time per unit.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/av/Cameras.h"
#include "platform/base/Guid.h"

namespace platform::devices {

// {28F03370-6311-4A2E-BA2C-6890EB334016}
inline constexpr GUID kCameraExtensionUnitGuid = {
    0x28F03370, 0x6311, 0x4A2E, {0xBA, 0x2C, 0x68, 0x90, 0xEB, 0x33, 0x40, 0x16}};
inline constexpr int kCameraExtensionSelector = 1;
inline constexpr std::uint16_t kDocumentCameraVendor = 0x0AC8;

// The registers of the controller's SPI master, behind which the camera keeps its flash.
inline constexpr std::uint16_t kSpiEnableRegister = 0x1080;    // bit 0: master on
inline constexpr std::uint16_t kSpiStartRegister = 0x1081;     // bit 0: send, bit 1: receive
inline constexpr std::uint16_t kSpiSendRegister = 0x1082;      // the byte to send
inline constexpr std::uint16_t kSpiReceiveRegister = 0x1083;   // the byte received
inline constexpr std::uint16_t kSpiDoneRegister = 0x1084;      // bit 0: transfer done
inline constexpr std::uint16_t kSpiReadModeRegister = 0x1088;  // 3 before a flash read
inline constexpr std::uint16_t kSpiSelectRegister = 0x1091;    // bit 0: chip select, 0 selects

// A register write is {address low, address high, value, 0x00}; a read request carries this
// mark in place of the 0x00, and the value read comes back in byte 2.
inline constexpr std::uint8_t kXuReadRequestMark = 0xFF;

using XuData = std::array<std::uint8_t, 4>;

enum class XuRequest { SetCur, GetCur };

class ExtensionUnit {
 public:
  virtual ~ExtensionUnit() = default;
  // SetCur sends `data`; GetCur fills it. False when the camera did not take or answer it.
  virtual bool Query(int node, XuRequest request, XuData& data) = 0;
};

// The unit of a camera: the simulator of a fake of the maker (vendor 0AC8), the UVC unit of a
// real camera whose descriptors carry it; nothing otherwise.
std::shared_ptr<ExtensionUnit> OpenExtensionUnit(const av::CameraDevice& camera);

// The document cameras (vendor 0AC8) whose extension unit is found: the USB devices behind the
// nodes of the video class folder (tests pass a made-up one), then the fakes of the maker.
int CountDocumentCameraUnits();
int CountDocumentCameraUnits(const std::filesystem::path& videoClassFolder);

}  // namespace platform::devices
