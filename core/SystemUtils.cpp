/*
 * Ends the program's own processes, keeps the computer from idling or sleeping, and forwards
 * foreground requests to a callback installed at run time. Ending processes takes one reading of
 * the process list and filters it for each name. Each power request owns a static hold, made on
 * its first call and checked again on later ones.
 */
#include "core/SystemUtils.h"

#include <array>
#include <atomic>
#include <mutex>

#include "platform/sys/Folders.h"
#include "platform/sys/Inhibitor.h"
#include "platform/sys/Processes.h"
#include "platform/sys/SystemFacts.h"

namespace {

std::atomic<ForegroundWindowRaiser> s_foregroundRaiser{nullptr};

// One system hold for the life of the process, released by the inhibitor when the process
// ends. Guarded by m_lock: the inhibitor.
class ProcessWideHold {
 public:
  ProcessWideHold(platform::sys::InhibitWhat what, const char* why) : m_what(what), m_why(why) {}

  DWORD Take() {
    std::lock_guard lock(m_lock);
    // Held already: nothing changes. A hold that was lost (its process ended from outside)
    // is taken again.
    if (m_inhibitor.IsHeld()) return ERROR_SUCCESS;
    const auto result = m_inhibitor.Acquire(m_what, platform::sys::ProgramPath().filename().string(), m_why);
    return result ? ERROR_SUCCESS : static_cast<DWORD>(result.error().code);
  }

 private:
  const platform::sys::InhibitWhat m_what;
  const char* const m_why;
  std::mutex m_lock;
  platform::sys::Inhibitor m_inhibitor;
};

template <typename Names>
DWORD KillOwnProcesses(const Names& names, const std::filesystem::path& programFolder) {
  using namespace platform::sys;
  // All names are matched against this one snapshot, so a process started afterwards is not seen.
  const std::vector<ProcessEntry> processes = ListProcesses();
  DWORD lastEnded = 0;
  for (std::string_view name : names) {
    for (const ProcessEntry& process :
         SelectOwnProcessesByName(processes, name, programFolder, CurrentUserId(), CurrentProcessId())) {
      // A process that could not be ended leaves the result alone, so 0 also covers matches that
      // all failed.
      if (EndProcess(process)) lastEnded = process.pid;
    }
  }
  return lastEnded;
}

}  // namespace

DWORD KillProcessesByName(std::string_view exeName, const std::filesystem::path& programFolder) {
  return KillOwnProcesses(std::array{exeName}, programFolder);
}

DWORD KillProcessesByName(std::span<const char* const> exeNames, const std::filesystem::path& programFolder) {
  return KillOwnProcesses(exeNames, programFolder);
}

void ForceForegroundWindow(HWND window) {
  // Loaded once into a local, so the null test and the call use the same pointer even if another
  // thread removes the raiser in between.
  if (const ForegroundWindowRaiser raiser = s_foregroundRaiser.load()) raiser(window);
}

void SetForegroundWindowRaiser(ForegroundWindowRaiser raiser) { s_foregroundRaiser.store(raiser); }

bool IsWindows10() { return platform::sys::IsWindows10(); }

DWORD DisableScreenSaver() {
  // Separate from the hold in EnableKeepAwakeScheme, so both can be in force together.
  // Initialization of a local static is thread-safe, and Take locks after that.
  static ProcessWideHold hold(platform::sys::InhibitWhat::Idle, "The screen saver would cover the lesson");
  return hold.Take();
}

DWORD EnableKeepAwakeScheme() {
  static ProcessWideHold hold(platform::sys::InhibitWhat::IdleAndSleep, "Recording a lesson");
  return hold.Take();
}
