// Windows result codes for system failures: the callers of this layer were written against
// them and test a few by value (80, 183, ...). Any thread.
#pragma once

#include <string_view>

#include "platform/base/Result.h"
#include "platform/base/WinTypes.h"

namespace platform::sys {

// The Windows code closest to an errno value; ERROR_GEN_FAILURE when none is close.
DWORD Win32ErrorFromErrno(int errnoValue);

// An error for a failed system call: the Windows code of errnoValue and a text naming the
// call, its subject and the system's message, for the log.
Unexpected ErrnoError(int errnoValue, std::string_view call, std::string_view subject);

}  // namespace platform::sys
