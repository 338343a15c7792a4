// The two clocks of the engine: timeline time (Cc) and a clip's source time (Ff), both in
// milliseconds, converted by the clip's speed index. Pure functions; any thread.
#pragma once

#include <cstdint>

namespace tramino {

constexpr int kSpeedNormal = 3;

// Indices 0..6 are x1/4, x1/3, x1/2, x1, x2, x3, x4; any other index converts unchanged.
bool IsValidSpeedIndex(int speedIndex);

// Division truncates toward zero; multiplication wraps like the fixed-width integer it is.
std::int32_t CcToFf(int speedIndex, std::int32_t ms);
std::int32_t FfToCc(int speedIndex, std::int32_t ms);
std::int64_t CcToFf64(int speedIndex, std::int64_t ms);
std::int64_t FfToCc64(int speedIndex, std::int64_t ms);

}  // namespace tramino
