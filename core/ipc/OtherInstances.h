// Other processes of the running program, run by the same user from the same program folder:
// both programs of the suite end them at start-up. Only this user's processes are ever looked
// at or ended; the same program of another install or test run is left alone. Any thread.
#pragma once

#include <vector>

#include "platform/sys/Processes.h"

// This user's other processes of the running executable started from its folder, in process
// order.
std::vector<platform::sys::ProcessEntry> OtherInstances();

// Ends every other process of this program.
void KillOtherInstances();
