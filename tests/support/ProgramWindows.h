// The main program's top-level windows as the end-to-end tests find them on the X server: by
// their titles, which are the program's own texts in either language.
#pragma once

#include "platform/base/WinTypes.h"

namespace testing_support {

inline constexpr char kMainTitle[] = "Velmar微课";  // the main frame
inline constexpr char kDeskTitle[] = "电脑桌面";     // desktop mode's tool window
// How long a window or a log line of a starting program may take on a busy machine.
inline constexpr DWORD kProgramLimitMs = 30000;

}  // namespace testing_support
