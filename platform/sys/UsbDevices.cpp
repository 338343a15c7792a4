#include "platform/sys/UsbDevices.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "platform/base/FakeCameras.h"
#include "platform/base/FakeTablet.h"
#include "platform/sys/TextFile.h"

namespace fs = std::filesystem;

namespace platform::sys {
namespace {

std::string FirstLine(const fs::path& file) {
  std::string text = ReadWholeFile(file);
  const std::size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.resize(end);
  return text;
}

bool IsHexId(const std::string& text) {
  return text.size() == 4 && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); });
}

// Windows builds the instance from the serial number only when every character of it is
// printable ASCII other than a blank or a comma; otherwise it makes one up from the port.
bool IsUsableSerial(const std::string& serial) {
  return !serial.empty() &&
         std::all_of(serial.begin(), serial.end(), [](unsigned char c) { return c > 0x20 && c < 0x7F && c != ','; });
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

}  // namespace

fs::path UsbDevicesFolder() {
  const char* folder = std::getenv(kUsbDevicesFolderVariable);
  return folder && *folder ? fs::path(folder) : fs::path(kUsbDevicesFolder);
}

std::vector<std::string> EnumUsbDeviceIds() {
  std::vector<std::string> ids = EnumUsbDeviceIds(UsbDevicesFolder());
  std::vector<std::string> fakes = FakeUsbDeviceIds();
  ids.insert(ids.end(), fakes.begin(), fakes.end());
  return ids;
}

std::vector<std::string> FakeUsbDeviceIds() {
  std::vector<std::string> ids;
  const std::vector<FakeCameraEntry> fakes = FakeCamerasFromEnvironment();
  for (std::size_t i = 0; i < fakes.size(); ++i) {
    for (const UsbId& id : fakes[i].usbIds) {
      char text[64];
      std::snprintf(text, sizeof text, "USB\\VID_%04X&PID_%04X\\FAKE-%zu", id.vendor, id.product, i);
      ids.emplace_back(text);
    }
  }
  if (const std::optional<FakeTabletEntry> tablet = FakeTabletFromEnvironment()) {
    char text[64];
    std::snprintf(text, sizeof text, "USB\\VID_%04X&PID_%04X\\FAKE-TABLET", tablet->usbId.vendor, tablet->usbId.product);
    ids.emplace_back(text);
  }
  return ids;
}

std::vector<std::string> EnumUsbDeviceIds(const fs::path& devicesFolder) {
  std::vector<std::string> ports;
  std::error_code ec;
  for (fs::directory_iterator it(devicesFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // "usb1" is a root hub and "1-1:1.0" an interface of device "1-1".
    if (name.starts_with("usb") || name.find(':') != std::string::npos) continue;
    ports.push_back(name);
  }
  std::sort(ports.begin(), ports.end());

  std::vector<std::string> ids;
  for (const std::string& port : ports) {
    if (std::string id = UsbDeviceIdOf(devicesFolder / port); !id.empty()) ids.push_back(std::move(id));
  }
  return ids;
}

std::string UsbDeviceIdOf(const fs::path& device) {
  const std::string port = device.filename().string();
  const std::string vendor = FirstLine(device / "idVendor");
  const std::string product = FirstLine(device / "idProduct");
  if (!IsHexId(vendor) || !IsHexId(product)) return {};
  const std::string serial = FirstLine(device / "serial");
  return Upper("USB\\VID_" + vendor + "&PID_" + product + "\\" + (IsUsableSerial(serial) ? serial : port));
}

}  // namespace platform::sys
