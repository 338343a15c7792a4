// The extension unit of a real camera over uvcvideo's UVCIOC_CTRL_QUERY on its /dev/videoN node.
// Thread: one caller at a time.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/devices/ExtensionUnit.h"
#include "platform/sys/UniqueFd.h"

namespace platform::devices {

class UvcExtensionUnit final : public ExtensionUnit {
 public:
  // Nothing when the USB device's descriptors hold no unit of kCameraExtensionUnitGuid or the
  // node does not open.
  static std::unique_ptr<UvcExtensionUnit> Open(const std::filesystem::path& node,
                                                const std::filesystem::path& usbDevice);
  // Whether the USB device's descriptors hold the unit, without opening anything.
  static bool HasUnit(const std::filesystem::path& usbDevice);

  bool Query(int node, XuRequest request, XuData& data) override;

 private:
  UvcExtensionUnit(sys::UniqueFd fd, int unitId) : m_fd(std::move(fd)), m_unitId(unitId) {}

  sys::UniqueFd m_fd;
  int m_unitId = 0;
};

}  // namespace platform::devices
