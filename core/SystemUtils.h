// Process, window, system-version and power helpers of the main program. None writes to the
// log: failure shows only in the result. Any thread unless noted.
#pragma once

#include <filesystem>
#include <span>
#include <string_view>

#include "platform/base/WinTypes.h"
#include "platform/sys/Folders.h"

// Ends at once every process of the current user whose executable is named exeName ("obs32.exe"
// and "obs32" alike, any case) and that was started from programFolder or a folder below it
// (platform::sys::StartedFromFolder): the programs of another install, build tree or test run
// are not ours to end, whatever their names. Other users' processes are never touched. When
// the calling program names itself, the others are ended first and this process last. Returns
// the pid of the last process ended, 0 when none.
DWORD KillProcessesByName(std::string_view exeName,
                          const std::filesystem::path& programFolder = platform::sys::ProgramFolder());
// The same for several names, from one reading of the process list (which costs a file read
// per process and name otherwise), name after name.
DWORD KillProcessesByName(std::span<const char* const> exeNames,
                          const std::filesystem::path& programFolder = platform::sys::ProgramFolder());

// Brings a top-level window to the front and gives it the input focus. The UI layer does the
// work: it installs its raiser at start-up; until then the call does nothing.
// Thread: the UI thread (the raiser runs on the caller's thread).
void ForceForegroundWindow(HWND window);
using ForegroundWindowRaiser = void (*)(HWND window);
// Installs (or, with nullptr, removes) the UI layer's raiser. Any thread.
void SetForegroundWindowRaiser(ForegroundWindowRaiser raiser);

// Windows 10 gets defaults tuned for it elsewhere in the program; never true here.
bool IsWindows10();

// Keeps the screen saver and screen blanking away for the rest of this run. Once it worked, a
// later call changes nothing; after a failure a later call tries again. Nothing in the
// system's settings changes: the hold ends with the process, however it ends.
// Returns 0, or the error code: ERROR_FILE_NOT_FOUND when systemd-inhibit is not installed,
// ERROR_NOT_SUPPORTED when it refused.
DWORD DisableScreenSaver();

// Keeps the display on and the computer from sleeping or hibernating for the rest of this run
// (called before each recording). Same rules and results as DisableScreenSaver.
DWORD EnableKeepAwakeScheme();
