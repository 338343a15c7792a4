// What a clean exit leaves in the settings for the next start: "Exit_State" "OK" and the
// local time of the exit under "Exit". A start that finds "ERROR" instead knows the last run
// crashed. Any thread.
#pragma once

#include <string>

#include "platform/base/Tick.h"

// "YYYY-MM-DD hh:mm:ss".
std::string FormatExitTime(const SYSTEMTIME& time);

// Stores "OK" and the current local time.
void RecordCleanExit();
