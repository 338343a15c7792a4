// The running processes as the process list of /proc shows them, found by executable name and
// ended. Only processes of the calling user are ever ended. Any thread.
//
// Names follow the Windows habit of the suite's callers: "VelmarDog.exe" names the program
// VelmarDog (the ".exe" is dropped), and names compare without regard to ASCII case. A name
// alone says little here: another install, another build tree or a test run of the same user
// has programs of the same names. So a program looks for the processes of a name that were
// started from its own folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"
#include "platform/base/WinTypes.h"

namespace platform::sys {

struct ProcessEntry {
  DWORD pid = 0;
  DWORD uid = 0;           // owner: the user id of /proc/<pid>
  std::string exeName;     // file name of the executable; empty when it cannot be read
                           // (other users' processes, kernel threads)
  std::string argv0Name;   // file name of argv[0]; a program started through a link of
                           // another name (Tarvix -> ffmpeg) is known by it
  ULONGLONG startTime = 0; // start in clock ticks after boot; tells a reused pid apart
  std::string startFolder; // the folder the program was started from: argv[0]'s folder when
                           // argv[0] names one (made absolute against the process's working
                           // folder), else the executable's; empty when neither is known
};

// Every running process that could be read, in ascending pid order. Processes that ended but
// were not yet collected by their parent (zombies) are not listed: they run no more. A process
// caught in the middle of its exec, which shows no command line yet, is waited for briefly, so
// that a program started just before is listed under its argv[0].
std::vector<ProcessEntry> ListProcesses();
// One running process; nothing when it has ended.
std::optional<ProcessEntry> ReadProcess(DWORD pid);

DWORD CurrentProcessId();
DWORD CurrentUserId();

// The path and the file name of an executable from the text of its /proc/<pid>/exe link,
// without the " (deleted)" the kernel adds once the file was replaced (after an update, say).
std::string ExecutablePathFromLink(std::string_view linkText);
std::string ExecutableNameFromLink(std::string_view linkText);

// True when name (with or without ".exe", any case) is the process's executable file name or
// its argv[0] file name. The kernel's 15-character short name is never used: it would
// confuse longer names that share their first 15 characters.
bool ExecutableNameMatches(const ProcessEntry& process, std::string_view name);

// The folder a process was started from, from argv[0] as it was given, the process's working
// folder and the executable's path (see ProcessEntry::startFolder).
std::string StartFolderOf(std::string_view argv0, const std::filesystem::path& workingFolder,
                          std::string_view executablePath);

// True when the process was started from `folder` or a folder below it (obs/32bit/obs32 of the
// program folder is the program's). A link counts where it lies, not where it points: a
// Tarvix link to the system's ffmpeg belongs to the folder that holds the link, and a link of
// another folder to one of our programs belongs to that other folder. Symbolic links in the
// folders' paths do not count. An empty folder holds nothing.
bool StartedFromFolder(const ProcessEntry& process, const std::filesystem::path& folder);

// The entries of `processes` that match name, were started from `folder` (or below it) and
// belong to user `uid`, in list order, except that process `selfPid` comes last: a caller
// ending them all ends the others before itself.
std::vector<ProcessEntry> SelectOwnProcessesByName(const std::vector<ProcessEntry>& processes,
                                                   std::string_view name, const std::filesystem::path& folder,
                                                   DWORD uid, DWORD selfPid);

// Ends the process at once (SIGKILL). Refused (ERROR_ACCESS_DENIED) when it belongs to another
// user; ERROR_FILE_NOT_FOUND when it is gone or its pid now names another process.
Result<void> EndProcess(const ProcessEntry& process);
// Sends the process a signal (SIGINT asks a console program to finish as Ctrl+C would), with
// the same checks and errors as EndProcess.
Result<void> SignalProcess(const ProcessEntry& process, int signal);

}  // namespace platform::sys
