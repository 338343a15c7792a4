/*
 * Selects the running program's other processes by file name, folder and user, then ends them one
 * after another.
 */
#include "core/ipc/OtherInstances.h"

#include "platform/sys/Folders.h"

std::vector<platform::sys::ProcessEntry> OtherInstances() {
  using namespace platform::sys;
  const DWORD self = CurrentProcessId();
  std::vector<ProcessEntry> others = SelectOwnProcessesByName(ListProcesses(), ProgramPath().filename().string(),
                                                              ProgramFolder(), CurrentUserId(), self);
  std::erase_if(others, [self](const ProcessEntry& process) { return process.pid == self; });
  return others;
}

void KillOtherInstances() {
  // The result is dropped, so a process that could not be ended does not keep the loop from the
  // rest.
  for (const auto& process : OtherInstances()) (void)platform::sys::EndProcess(process);
}
