#include "app/OtherInstances.h"

#include "platform/sys/Processes.h"
#include "platform/x11/XDisplay.h"

InstanceSweep PlanInstanceSweep(const std::vector<DWORD>& others, const std::set<DWORD>& showingWindows) {
  InstanceSweep sweep;
  for (const DWORD pid : others) {
    if (sweep.kept == 0 && showingWindows.count(pid)) {
      sweep.kept = pid;
    } else {
      sweep.toEnd.push_back(pid);
    }
  }
  return sweep;
}

BOOL FindWindowedInstance() {
  const std::vector<platform::sys::ProcessEntry> others = OtherInstances();
  if (others.empty()) return FALSE;
  std::vector<DWORD> pids;
  for (const auto& process : others) pids.push_back(process.pid);
  const InstanceSweep sweep = PlanInstanceSweep(pids, platform::x11::ProcessesWithTopLevelWindows());
  for (const auto& process : others) {
    if (process.pid != sweep.kept) (void)platform::sys::EndProcess(process);
  }
  return sweep.kept != 0 ? TRUE : FALSE;
}
