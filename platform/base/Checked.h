// Conversions of numbers read from outside (documents, containers, peers) into the narrower
// types the code works in, without undefined behaviour on absurd values. Pure; any thread.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace platform {

// The value held to the int range: for sums and differences worked out in 64 bits.
constexpr int ClampToInt(std::int64_t value) {
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// Sums and differences of 64-bit values read from outside, held to the 64-bit range.
constexpr std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}
constexpr std::int64_t SaturatingSub(std::int64_t a, std::int64_t b) {
  std::int64_t difference = 0;
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

// The whole part of a double as T, or nothing when it is not a number or does not fit: a
// time or rate read from a file is skipped then, never converted out of range.
template <typename T>
std::optional<T> CheckedFromDouble(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double whole = std::trunc(value);
  // Both bounds are powers of two, so comparing with them in double is exact.
  const double high = std::ldexp(1.0, std::numeric_limits<T>::digits);
  const double low = std::numeric_limits<T>::is_signed ? -high : 0.0;
  if (whole < low || whole >= high) return std::nullopt;
  return static_cast<T>(whole);
}

}  // namespace platform
