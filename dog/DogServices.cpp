#include "dog/DogServices.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "core/Log.h"
#include "core/ipc/SideProcesses.h"
#include "platform/sys/Folders.h"
#include "platform/sys/UsbDevices.h"

namespace {

bool AnyUsbDeviceContains(std::string_view id) {
  for (std::string instance : platform::sys::EnumUsbDeviceIds()) {
    std::transform(instance.begin(), instance.end(), instance.begin(), [](unsigned char c) { return std::toupper(c); });
    if (instance.find(id) != std::string::npos) return true;
  }
  return false;
}

// "VelmarWeiKe.exe" names the program file "VelmarWeiKe".
std::string ProgramFile(std::string_view name) {
  std::string file(name);
  if (file.size() > 4 && file.ends_with(".exe")) file.resize(file.size() - 4);
  return file;
}

}  // namespace

BOOL IsUsbC497Present() { return AnyUsbDeviceContains(kC497DeviceId) ? TRUE : FALSE; }
BOOL IsUsbC498Present() { return AnyUsbDeviceContains(kC498DeviceId) ? TRUE : FALSE; }
BOOL IsMainProgramRunning() { return IsProgramRunning(kMainProgramName); }

bool IsProgramBesideMe(std::string_view name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(platform::sys::ProgramFolder() / ProgramFile(name), ec);
}

BOOL StartProgramBesideMe(std::string_view name, const std::string& argument) {
  std::vector<std::string> args;
  if (!argument.empty()) args.push_back(argument);
  return StartProgramInFolder(platform::sys::ProgramFolder(), ProgramFile(name), args);
}

void DogDebugOutput(std::string_view text) { LogWrite(kLogInfo, text); }
