// Ending the recorder program `Tarvix` (a link to the ffmpeg program) cleanly: SIGINT is what
// ffmpeg takes as the user's Ctrl+C, after which it finishes the file it writes. Any thread.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/base/WinTypes.h"
#include "platform/sys/Folders.h"

inline constexpr const char* kRecorderProgramName = "Tarvix";

// Sends SIGINT to every process of this user whose executable or argv[0] is the program and
// that was started from programFolder (the stopper's own folder, where the main program starts
// its recorders): the recordings of another install or test run go on. The process id of the
// last one signalled, 0 for none.
DWORD StopRecorderConsoles(std::string_view program = kRecorderProgramName,
                           const std::filesystem::path& programFolder = platform::sys::ProgramFolder());
