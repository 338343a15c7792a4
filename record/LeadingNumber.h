// The whole number at the start of a text of the recorder program's output ("frame=   12",
// "size=    2048kB"): blanks, an optional sign and decimal digits, read as the C library's
// strtoll reads them and held to the int range, since the text may hold any number of digits.
// What a text without a digit stands for differs between the readers, so each one says it.
// Pure; any thread.
#pragma once

#include <algorithm>
#include <limits>
#include <string_view>

inline long long LeadingNumber(std::string_view text, long long noDigits) {
  constexpr long long kLargest = std::numeric_limits<int>::max();
  constexpr long long kSmallest = std::numeric_limits<int>::min();
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return noDigits;
  long long magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    magnitude = std::min(magnitude * 10 + (text[i] - '0'), kLargest + 1);
  return negative ? std::max(-magnitude, kSmallest) : std::min(magnitude, kLargest);
}
