// The crash handler of a program: on a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT,
// SIGTRAP) it writes a minidump "<program>_crash.dmp" and, through the helper program
// VelmarCrashReport, a readable report "<program>_crash.log" into "<Documents>/<program>/error"
// (both overwritten), names them on standard error and ends the process by the signal's
// default action.
//
// The handler runs on an alternate signal stack (this thread's, set up here, and each thread
// started through platform::StartThread) and stays async-signal-safe until a fresh process
// takes over: everything it needs is prepared here. A crash inside the handler ends the
// process.
//
// This library touches the system directly (signals, ptrace, /proc), as platform/ does: a
// crashed process can no longer rely on the layers above.
#pragma once

#include <filesystem>

namespace crashdump {

struct CrashFiles {
  std::filesystem::path folder;  // "<Documents>/<program>/error"
  std::filesystem::path dump;
  std::filesystem::path report;
};

// The files of the running program.
CrashFiles CrashFilesOfThisProgram();

// Installs (again) the handlers. Call it on the main thread first thing, and once more at the
// end of the start-up, in case a library put its own handler in place meanwhile.
void InstallCrashHandler();

}  // namespace crashdump
