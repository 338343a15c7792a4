#include "platform/av/Cameras.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/av/CameraUsbIdentity.h"

namespace platform::av {
namespace {

std::vector<CameraDevice> FakeCameras() {
  std::vector<CameraDevice> fakes;
  const std::vector<FakeCameraEntry> entries = FakeCamerasFromEnvironment();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    CameraDevice fake;
    fake.name = entries[i].name;
    fake.path = "lavfi:" + entries[i].source;
    fake.usbIds = entries[i].usbIds;
    fake.fake = true;
    // The same instance as the fake's entries among the USB devices (platform/sys/UsbDevices.h).
    if (!fake.usbIds.empty()) fake.devicePath = CameraDevicePath(fake.usbIds.front(), 0, "fake-" + std::to_string(i));
    fakes.push_back(std::move(fake));
  }
  return fakes;
}

// The card name of a V4L2 node that captures video; nothing for other nodes (metadata nodes
// of the same camera, output devices).
std::optional<std::string> CaptureCardName(const std::filesystem::path& node) {
  const int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  v4l2_capability caps{};
  const bool ok = ::ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0;
  ::close(fd);
  if (!ok) return std::nullopt;
  const std::uint32_t flags = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
  if (!(flags & V4L2_CAP_VIDEO_CAPTURE)) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(caps.card),
                     strnlen(reinterpret_cast<const char*>(caps.card), sizeof(caps.card)));
}

std::vector<CameraDevice> RealCameras(const std::filesystem::path& videoClassFolder) {
  std::vector<CameraDevice> devices;
  std::error_code error;
  std::vector<std::filesystem::path> nodes;
  for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
    const std::string file = entry.path().filename().string();
    if (file.rfind("video", 0) == 0) nodes.push_back(entry.path());
  }
  // /dev/video2 before /dev/video10.
  std::sort(nodes.begin(), nodes.end(), [](const auto& a, const auto& b) {
    const std::string x = a.filename().string(), y = b.filename().string();
    return x.size() != y.size() ? x.size() < y.size() : x < y;
  });
  for (const auto& node : nodes) {
    std::optional<std::string> name = CaptureCardName(node);
    if (!name) continue;
    CameraDevice device;
    device.name = std::move(*name);
    device.path = node.string();
    if (std::optional<CameraUsbIdentity> usb = ReadCameraUsbIdentity(videoClassFolder, node.filename().string())) {
      device.devicePath = CameraDevicePath(usb->id, usb->interfaceNumber, usb->port);
      device.usbIds.push_back(usb->id);
      device.usbDevice = usb->usbDevice;
      // uvcvideo's card name is the product string cut to 31 bytes: the whole one is the name.
      if (!usb->product.empty()) device.name = usb->product;
    }
    devices.push_back(std::move(device));
  }
  return devices;
}

}  // namespace

std::vector<CameraDevice> ListCameras() { return ListCameras(kVideoClassFolder); }

std::vector<CameraDevice> ListCameras(const std::filesystem::path& videoClassFolder) {
  std::vector<CameraDevice> all = RealCameras(videoClassFolder);
  std::vector<CameraDevice> fakes = FakeCameras();
  all.insert(all.end(), fakes.begin(), fakes.end());
  return all;
}

std::optional<CameraInput> ResolveCamera(const std::string& name, const std::string& size) {
  for (const CameraDevice& fake : FakeCameras()) {
    if (fake.name != name) continue;
    CameraInput input{"lavfi", fake.path.substr(std::strlen("lavfi:")), {}};
    // The size becomes the test source's own option.
    if (!size.empty()) input.url += (input.url.find('=') == std::string::npos ? "=size=" : ":size=") + size;
    // Test sources make pictures as fast as they are read; a camera gives them in real time.
    input.url += ",realtime";
    return input;
  }
  for (const CameraDevice& device : RealCameras(kVideoClassFolder)) {
    if (device.name != name) continue;
    CameraInput input{"video4linux2", device.path, {}};
    if (!size.empty()) input.options.emplace_back("video_size", size);
    return input;
  }
  return std::nullopt;
}

}  // namespace platform::av
