// The device description of the real camera ("Camtrel.json" beside the programs): where each
// call of the library finds its key or light, since no document gives the registers.
//
//   { "portraitKey": {"hid": {"report": 1, "byte": 2, "bit": 0}},
//     "recordKey":   {"hid": {"report": 1, "byte": 2, "bit": 1}},
//     "light":       {"hid": {"report": 2, "byte": 1, "bit": 0}},
//     "keyRegister": {"xu": {"unit": 4, "selector": 3, "size": 2, "byte": 0}},
//     "lightC498":   {"xu": {"unit": 4, "selector": 4, "size": 2, "byte": 0, "bit": 0}} }
//
// "hid": a byte and bit of a report of the /dev/hidrawN device whose USB parent is 0AC8:C497;
// "report" is the report id (0: the device numbers no reports) and "byte" counts after the id.
// Keys are read from input reports, the light is written as an output report. "xu": a control of the camera's
// extension unit (unit id, selector, control size, byte and bit). Thread: any.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/base/Result.h"

namespace platform::devices {

struct CamtrelBit {
  enum class Transport { Hid, ExtensionUnit };
  Transport transport = Transport::Hid;
  int report = 0;    // hid: the report id, 0 for none
  int unit = 0;      // xu: the unit id
  int selector = 0;  // xu: the control selector
  int size = 0;      // xu: the control's size in bytes
  int byte = 0;
  int bit = 0;
};

struct CamtrelDescription {
  std::optional<CamtrelBit> portraitKey;
  std::optional<CamtrelBit> recordKey;
  std::optional<CamtrelBit> light;
  std::optional<CamtrelBit> keyRegister;
  std::optional<CamtrelBit> lightC498;
};

// Errors: ERROR_FILE_NOT_FOUND without the file; ERROR_INVALID_PARAMETER for a text that does not
// parse or an entry out of range (a byte past 63, a bit past 7, neither "hid" nor "xu").
Result<CamtrelDescription> ReadCamtrelDescription(const std::filesystem::path& file);

}  // namespace platform::devices
