// Ending the recorder program `Tarvix` (a link to the ffmpeg program) cleanly: SIGINT is what
// ffmpeg takes as the user's Ctrl+C, after which it finishes the file it writes. Any thread.
#pragma once

#include <string_view>

#include "platform/base/WinTypes.h"

inline constexpr const char* kRecorderProgramName = "Tarvix";

// Sends SIGINT to every process of this user whose executable or argv[0] is the program; the
// process id of the last one signalled, 0 for none.
DWORD StopRecorderConsoles(std::string_view program = kRecorderProgramName);
