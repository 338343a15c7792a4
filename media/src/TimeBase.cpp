#include "media/src/TimeBase.h"

#include <type_traits>

namespace tramino {
namespace {

// How the source clock relates to the timeline clock at a speed: source = timeline x factor
// (multiply) or timeline / factor.
struct Scale {
  bool multiply = true;
  std::int64_t factor = 1;
};

Scale SourcePerTimeline(int speedIndex) {
  switch (speedIndex) {
    case 0: return {false, 4};
    case 1: return {false, 3};
    case 2: return {false, 2};
    case 4: return {true, 2};
    case 5: return {true, 3};
    case 6: return {true, 4};
    default: return {true, 1};
  }
}

enum class Direction { ToSource, ToTimeline };

// Multiplication wraps (as unsigned arithmetic of the same width does) instead of overflowing.
template <typename T>
T Convert(int speedIndex, T ms, Direction direction) {
  using Unsigned = std::make_unsigned_t<T>;
  const Scale s = SourcePerTimeline(speedIndex);
  const bool multiply = s.multiply == (direction == Direction::ToSource);
  if (multiply) return static_cast<T>(static_cast<Unsigned>(ms) * static_cast<Unsigned>(s.factor));
  return static_cast<T>(ms / static_cast<T>(s.factor));
}

}  // namespace

bool IsValidSpeedIndex(int speedIndex) { return speedIndex >= 0 && speedIndex <= 6; }

std::int32_t CcToFf(int speedIndex, std::int32_t ms) { return Convert(speedIndex, ms, Direction::ToSource); }
std::int32_t FfToCc(int speedIndex, std::int32_t ms) { return Convert(speedIndex, ms, Direction::ToTimeline); }
std::int64_t CcToFf64(int speedIndex, std::int64_t ms) { return Convert(speedIndex, ms, Direction::ToSource); }
std::int64_t FfToCc64(int speedIndex, std::int64_t ms) { return Convert(speedIndex, ms, Direction::ToTimeline); }

}  // namespace tramino
