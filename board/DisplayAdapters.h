// The display adapters present, for the warning about several graphics cards. Any thread.
#pragma once

#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/sys/DisplayAdapters.h"

// Replaces the contents of `out` with one record per present adapter; TRUE when any was found.
BOOL EnumDisplayAdapters(std::vector<platform::sys::DisplayAdapter>& out);
