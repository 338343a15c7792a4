#include "record/RecordServices.h"

#include <cstdio>

#include "core/SideProcesses.h"
#include "platform/av/Microphones.h"
#include "platform/base/Tick.h"
#include "platform/sys/Folders.h"

BOOL IsObsUsable() { return FALSE; }

BOOL HasDefaultRenderEndpoint() { return platform::av::DefaultSinkMonitor() ? TRUE : FALSE; }

void RunVelmarDogLed(BOOL on) {
  StartProgramInFolder(platform::sys::ProgramFolder(), kDogProgramName, {on ? "on" : "off"});
}

void RecordDebugLog(const std::string& text) {
  const char* blanks = " \t\r\n";
  const std::size_t begin = text.find_first_not_of(blanks);
  const std::string trimmed =
      begin == std::string::npos ? std::string() : text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
  std::fprintf(stderr, "【Record_Info】%s\r\n", trimmed.c_str());
}

void StopLeftoverRecorders(DWORD waitMs) {
  if (!IsProgramRunning("Tarvix")) return;
  StartProgramInFolder(platform::sys::ProgramFolder(), "Quorbel");
  const ULONGLONG start = GetTickCount64();
  while (IsProgramRunning("Tarvix") && GetTickCount64() - start < waitMs) Sleep(100);
}
