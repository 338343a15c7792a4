#include "media/src/play/EngineClock.h"

#include <chrono>

namespace tramino {

std::int64_t NowMs() {
  using Clock = std::chrono::steady_clock;
  static const Clock::time_point first = Clock::now();
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - first).count();
}

std::int64_t SteadyUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace tramino
