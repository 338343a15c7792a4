#include "record/RecordServices.h"

#include <filesystem>
#include <system_error>

#include "core/Log.h"
#include "core/ipc/SideProcesses.h"
#include "core/SystemProbes.h"
#include "platform/av/Microphones.h"
#include "platform/base/Tick.h"
#include "platform/sys/Folders.h"
#include "record/RecorOBSApp.h"

BOOL IsObsUsable() {
  std::string name, type;
  int count = 0, mhz = 0;
  GetCpuInfo(name, type, count, mhz);
  std::error_code ec;
  const bool present = std::filesystem::is_regular_file(platform::sys::ProgramFolder() / kObsRecorderPath, ec);
  return count >= 3 && present ? TRUE : FALSE;
}

BOOL HasDefaultRenderEndpoint() { return platform::av::DefaultSinkMonitor() ? TRUE : FALSE; }

void RunVelmarDogLed(BOOL on) {
  StartProgramInFolder(platform::sys::ProgramFolder(), kDogProgramName, {on ? "on" : "off"});
}

void RecordDebugLog(const std::string& text) {
  const char* blanks = " \t\r\n";
  const std::size_t begin = text.find_first_not_of(blanks);
  const std::string trimmed =
      begin == std::string::npos ? std::string() : text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
  LogInfo("【Record_Info】%s", trimmed.c_str());
}

void StopLeftoverRecorders(DWORD waitMs) {
  if (!IsProgramRunning("Tarvix")) return;
  StartProgramInFolder(platform::sys::ProgramFolder(), "Quorbel");
  const ULONGLONG start = GetTickCount64();
  while (IsProgramRunning("Tarvix") && GetTickCount64() - start < waitMs) Sleep(100);
}
