// Priority changes of a running thread.
#pragma once

#include "platform/base/Thread.h"

namespace platform {

// Changes the calling thread's priority, for a thread that does a short urgent step first and
// its long work after. Without the right to raise it, a background thread stays where it is.
void SetCurrentThreadPriority(ThreadPriority priority);

}  // namespace platform
