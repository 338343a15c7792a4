// The elapsed-time text of the program's jobs, recordings and saves.
// Thread: any.
#pragma once

#include <string>

// "%02d:%02d:%02d" of a length in milliseconds; hours are not wrapped (100:00:00), a negative
// length reads as 0.
std::string FormatDurationMs(long long ms);
