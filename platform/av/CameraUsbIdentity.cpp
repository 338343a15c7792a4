#include "platform/av/CameraUsbIdentity.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/base/AsciiCase.h"

namespace fs = std::filesystem;

namespace platform::av {
namespace {

std::string FirstLine(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::optional<unsigned> ParseHex(const std::string& text, std::size_t digits) {
  if (text.empty() || text.size() > digits) return std::nullopt;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<CameraUsbIdentity> ReadCameraUsbIdentity(const fs::path& videoClassFolder, std::string_view node) {
  std::error_code ec;
  const fs::path device = fs::canonical(videoClassFolder / node / "device", ec);
  if (ec) return std::nullopt;
  CameraUsbIdentity identity;
  // uvcvideo hangs the node below the interface; a driver that binds the whole device puts it
  // below the device itself.
  fs::path usbDevice = device;
  if (const std::optional<unsigned> number = ParseHex(FirstLine(device / "bInterfaceNumber"), 2)) {
    identity.interfaceNumber = static_cast<int>(*number);
    usbDevice = device.parent_path();
  }
  const std::optional<unsigned> vendor = ParseHex(FirstLine(usbDevice / "idVendor"), 4);
  const std::optional<unsigned> product = ParseHex(FirstLine(usbDevice / "idProduct"), 4);
  if (!vendor || !product) return std::nullopt;
  identity.id = UsbId{static_cast<std::uint16_t>(*vendor), static_cast<std::uint16_t>(*product)};
  identity.product = FirstLine(usbDevice / "product");
  identity.port = usbDevice.filename().string();
  identity.usbDevice = usbDevice;
  return identity;
}

std::string CameraDevicePath(const UsbId& id, int interfaceNumber, std::string_view instance) {
  char head[64];
  std::snprintf(head, sizeof head, "\\\\?\\usb#vid_%04x&pid_%04x&mi_%02x#", id.vendor, id.product,
                static_cast<unsigned>(interfaceNumber) & 0xFFu);
  std::string path = head;
  path += instance;
  path += "#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global";
  return AsciiLower(path);
}

}  // namespace platform::av
