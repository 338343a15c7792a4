/*
 * Sends control queries to a camera's extension unit through its video node. The unit id comes
 * from the USB device's descriptors file, read afresh by both HasUnit and Open. Open pairs that id
 * with the opened node, and Query then needs nothing but the two.
 */
#include "platform/devices/UvcExtensionUnit.h"

#include <fcntl.h>
#include <linux/usb/video.h>
#include <linux/uvcvideo.h>
#include <sys/ioctl.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/devices/UvcDescriptors.h"

namespace fs = std::filesystem;

namespace platform::devices {
namespace {

std::optional<int> UnitIdOf(const fs::path& usbDevice) {
  std::ifstream in(usbDevice / "descriptors", std::ios::binary);
  if (!in) return std::nullopt;
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return FindUvcExtensionUnit(bytes, kCameraExtensionUnitGuid);
}

}  // namespace

bool UvcExtensionUnit::HasUnit(const fs::path& usbDevice) { return UnitIdOf(usbDevice).has_value(); }

std::unique_ptr<UvcExtensionUnit> UvcExtensionUnit::Open(const fs::path& node, const fs::path& usbDevice) {
  const std::optional<int> unitId = UnitIdOf(usbDevice);
  // Looked up before the node is opened, so a camera without the unit is left untouched.
  if (!unitId) return nullptr;
  sys::UniqueFd fd(::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  if (!fd.IsValid()) return nullptr;
  return std::unique_ptr<UvcExtensionUnit>(new UvcExtensionUnit(std::move(fd), *unitId));
}

// The node argument is ignored, since the id found by Open addresses the unit. `data` is the
// source for a set and the destination for a get.
bool UvcExtensionUnit::Query(int, XuRequest request, XuData& data) {
  uvc_xu_control_query query{};
  query.unit = static_cast<__u8>(m_unitId);
  query.selector = kCameraExtensionSelector;
  query.query = request == XuRequest::SetCur ? UVC_SET_CUR : UVC_GET_CUR;
  query.size = static_cast<__u16>(data.size());
  query.data = data.data();
  return ::ioctl(m_fd.Get(), UVCIOC_CTRL_QUERY, &query) == 0;
}

}  // namespace platform::devices
