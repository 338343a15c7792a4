#include "tools/quorbel/RecorderStop.h"

#include <csignal>

#include "platform/sys/Processes.h"

DWORD StopRecorderConsoles(std::string_view program, const std::filesystem::path& programFolder) {
  namespace sys = platform::sys;
  DWORD last = 0;
  // Never this process, whatever it is called: the signal would end the stopper itself.
  const DWORD self = sys::CurrentProcessId();
  for (const sys::ProcessEntry& process :
       sys::SelectOwnProcessesByName(sys::ListProcesses(), program, programFolder, sys::CurrentUserId(), self)) {
    if (process.pid == self) continue;
    // A recorder that has ended meanwhile, or whose pid now names another process, is skipped.
    if (sys::SignalProcess(process, SIGINT)) last = process.pid;
  }
  return last;
}
