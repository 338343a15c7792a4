// The engine's millisecond clock for frame pacing. Any thread.
#pragma once

#include <cstdint>

namespace tramino {

// Milliseconds since the first call in the process (which answers 0), from a monotonic clock.
std::int64_t NowMs();

// Microseconds of std::chrono::steady_clock since its own epoch: the clock on which captured
// pictures and sound are dated (the sound server's capture times are given on it).
std::int64_t SteadyUs();

}  // namespace tramino
