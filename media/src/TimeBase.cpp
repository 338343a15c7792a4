#include "media/src/TimeBase.h"

namespace tramino {
namespace {

// Factor of the source clock against the timeline clock: below 0 divides, above 0 multiplies.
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

template <typename T, typename U>
T Apply(bool multiply, std::int64_t factor, T ms) {
  if (multiply) return static_cast<T>(static_cast<U>(ms) * static_cast<U>(factor));
  return static_cast<T>(ms / static_cast<T>(factor));
}

}  // namespace

bool IsValidSpeedIndex(int speedIndex) { return speedIndex >= 0 && speedIndex <= 6; }

std::int32_t CcToFf(int speedIndex, std::int32_t ms) {
  const Scale s = SourcePerTimeline(speedIndex);
  return Apply<std::int32_t, std::uint32_t>(s.multiply, s.factor, ms);
}

std::int32_t FfToCc(int speedIndex, std::int32_t ms) {
  const Scale s = SourcePerTimeline(speedIndex);
  return Apply<std::int32_t, std::uint32_t>(!s.multiply, s.factor, ms);
}

std::int64_t CcToFf64(int speedIndex, std::int64_t ms) {
  const Scale s = SourcePerTimeline(speedIndex);
  return Apply<std::int64_t, std::uint64_t>(s.multiply, s.factor, ms);
}

std::int64_t FfToCc64(int speedIndex, std::int64_t ms) {
  const Scale s = SourcePerTimeline(speedIndex);
  return Apply<std::int64_t, std::uint64_t>(!s.multiply, s.factor, ms);
}

}  // namespace tramino
