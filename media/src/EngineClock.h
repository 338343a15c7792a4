// The engine's millisecond clock for frame pacing. Any thread.
#pragma once

#include <cstdint>

namespace tramino {

// Milliseconds since the first call in the process (which answers 0), from a monotonic clock.
std::int64_t NowMs();

}  // namespace tramino
