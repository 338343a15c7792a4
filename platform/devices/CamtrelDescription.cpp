/*
 * Turns the JSON text of a device description into range-checked CamtrelBit values. The text is
 * parsed whole, then a table pairs each entry name with its member and sends it through the same
 * entry parser. An absent entry leaves its member empty and is no error, while the first malformed
 * one fails the whole read, so a caller gets either a checked description or an error.
 */
#include "platform/devices/CamtrelDescription.h"

#include <json/json.h>

#include <fstream>
#include <sstream>

#include "platform/base/WinTypes.h"

namespace platform::devices {
namespace {

constexpr int kMaxReportBytes = 64;

// A missing name and an explicit null look alike here: an optional field then keeps the default
// already in out, a required one fails. out is written only after the range check.
bool ReadInt(const Json::Value& object, const char* name, int low, int high, int& out, bool required = true) {
  const Json::Value& value = object[name];
  if (value.isNull()) return !required;
  if (!value.isInt() || value.asInt() < low || value.asInt() > high) return false;
  out = value.asInt();
  return true;
}

Result<std::optional<CamtrelBit>> ParseBit(const Json::Value& root, const char* call) {
  const Json::Value& entry = root[call];
  if (entry.isNull()) return std::optional<CamtrelBit>();
  CamtrelBit bit;
  bool ok = entry.isObject();
  // An entry with both names is read as "hid" and its "xu" is ignored.
  if (ok && entry.isMember("hid")) {
    const Json::Value& hid = entry["hid"];
    ok = hid.isObject() && ReadInt(hid, "report", 0, 255, bit.report, false) &&
         ReadInt(hid, "byte", 0, kMaxReportBytes - 1, bit.byte) && ReadInt(hid, "bit", 0, 7, bit.bit, false);
  } else if (ok && entry.isMember("xu")) {
    const Json::Value& xu = entry["xu"];
    bit.transport = CamtrelBit::Transport::ExtensionUnit;
    // The last test needs size and byte read first: a control of size 2 takes byte 0 or 1, and
    // byte 2 is refused although it is within the general range.
    ok = xu.isObject() && ReadInt(xu, "unit", 1, 255, bit.unit) && ReadInt(xu, "selector", 1, 255, bit.selector) &&
         ReadInt(xu, "size", 1, kMaxReportBytes, bit.size) && ReadInt(xu, "byte", 0, kMaxReportBytes - 1, bit.byte) &&
         ReadInt(xu, "bit", 0, 7, bit.bit, false) && bit.byte < bit.size;
  } else {
    ok = false;
  }
  if (!ok) return MakeError(ERROR_INVALID_PARAMETER, std::string("entry \"") + call + "\" is not a valid hid or xu bit");
  return std::optional<CamtrelBit>(bit);
}

}  // namespace

Result<CamtrelDescription> ReadCamtrelDescription(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return MakeError(ERROR_FILE_NOT_FOUND, "no " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  const std::string bytes = text.str();
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  // Valid JSON that is not an object, such as a list, is refused here because ParseBit looks
  // entries up by name.
  if (!reader->parse(bytes.data(), bytes.data() + bytes.size(), &root, &errors) || !root.isObject()) {
    return MakeError(ERROR_INVALID_PARAMETER, file.filename().string() + " does not parse: " + errors);
  }
  CamtrelDescription description;
  struct Slot {
    const char* name;
    std::optional<CamtrelBit> CamtrelDescription::*member;
  };
  const Slot slots[] = {{"portraitKey", &CamtrelDescription::portraitKey},
                        {"recordKey", &CamtrelDescription::recordKey},
                        {"light", &CamtrelDescription::light},
                        {"keyRegister", &CamtrelDescription::keyRegister},
                        {"lightC498", &CamtrelDescription::lightC498}};
  for (const Slot& slot : slots) {
    Result<std::optional<CamtrelBit>> bit = ParseBit(root, slot.name);
    if (!bit) return Unexpected{bit.error()};
    description.*slot.member = *bit;
  }
  return description;
}

}  // namespace platform::devices
