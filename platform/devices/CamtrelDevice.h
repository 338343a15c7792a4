// The real camera. Its units are the document cameras whose extension unit is found
// (ExtensionUnit.h). No document gives the registers of its keys, light and portrait mode, so
// they come from a device description beside the program (kCamtrelDescriptionFile,
// CamtrelDescription.h; none is shipped). A call the description does not name, or names through
// a transport this build lacks, answers "not supported": reads fail, the light and portrait
// mode do nothing, and that is reported once.
//
// HID bits are read from the input reports of the /dev/hidrawN device whose USB parent is the
// C497 camera (0AC8:C497), the latest report of each id counting; the light is written as an
// output report; the HID device counts as a unit too. Bits of the extension unit itself are
// not driven: the unit's one control is the controller's register access, and which registers
// hold keys, light or portrait mode is not known.
//
// Thread: any; calls are serialised.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/devices/Camtrel.h"
#include "platform/devices/CamtrelDescription.h"
#include "platform/devices/ExtensionUnit.h"
#include "platform/sys/UniqueFd.h"

namespace platform::devices {

inline constexpr const char* kCamtrelDescriptionFile = "Camtrel.json";
inline constexpr const char* kHidrawClassFolder = "/sys/class/hidraw";
inline constexpr const char* kDeviceFolder = "/dev";

class CamtrelDevice final : public Camtrel {
 public:
  // hidrawClass and devices: where the HID devices are listed and opened; countUnits: the
  // document cameras with their extension unit (tests pass fakes of all three).
  explicit CamtrelDevice(std::filesystem::path descriptionFile,
                         std::filesystem::path hidrawClass = kHidrawClassFolder,
                         std::filesystem::path devices = kDeviceFolder,
                         std::function<int()> countUnits = [] { return CountDocumentCameraUnits(); });

  int GetDeviceCount() override;
  int Open(int index) override;
  int ReadKey() override;
  int GetPortraitKey(unsigned char* down) override;
  int GetRecordKey(unsigned char* down) override;
  int SetLight(int on) override;
  int SetLightC498(int on) override;
  int SetPortrait(int on) override;

 private:
  // The extension units, or 1 for the camera's HID device. Under m_lock.
  int CountUnits();
  // Reads the description once; false (reported) without a usable one. Under m_lock.
  bool Load();
  // The description's bit for a call when this build can reach it; else reports once and
  // gives nothing. After Load, under m_lock.
  const CamtrelBit* Usable(const std::optional<CamtrelBit>& bit, const char* call);
  // Opens the camera's HID device when it is not open. Under m_lock.
  bool OpenHid();
  // Takes every report that waits. Under m_lock.
  void DrainReports();
  int ReadHidBit(const CamtrelBit& bit, unsigned char* down);
  void Report(const std::string& line);

  const std::filesystem::path m_descriptionFile;
  const std::filesystem::path m_hidrawClass;
  const std::filesystem::path m_devices;
  const std::function<int()> m_countUnits;
  std::mutex m_lock;
  // Guarded by m_lock:
  bool m_loaded = false;
  std::optional<CamtrelDescription> m_description;
  bool m_reported = false;
  sys::UniqueFd m_hid;
  std::map<int, std::vector<unsigned char>> m_reports;  // the latest input report per id
};

}  // namespace platform::devices
