// Device facts and the pixel walk of a line.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "platform/ui/gdi/DC.h"

namespace {

constexpr int kDotsPerInch = 96;

}  // namespace

int GetDeviceCaps(HDC, int index) {
  return index == LOGPIXELSX || index == LOGPIXELSY ? kDotsPerInch : 0;
}

int CDC::GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
  std::int64_t quotient = product / denominator;
  const std::int64_t remainder = product % denominator;
  // Half away from zero: twice the remainder reaching the divisor rounds the quotient out.
  if (2 * std::llabs(remainder) >= std::llabs(static_cast<std::int64_t>(denominator))) {
    quotient += ((product < 0) != (denominator < 0)) ? -1 : 1;
  }
  if (quotient > std::numeric_limits<int>::max() || quotient < std::numeric_limits<int>::min()) return -1;
  return static_cast<int>(quotient);
}

BOOL LineDDA(int x1, int y1, int x2, int y2, LINEDDAPROC proc, LPARAM data) {
  if (!proc) return FALSE;
  const std::int64_t dx = static_cast<std::int64_t>(x2) - x1;
  const std::int64_t dy = static_cast<std::int64_t>(y2) - y1;
  const std::int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
  // The minor axis moves by rounded fractions, so the walk stays within half a pixel of the
  // true line and visits each major-axis position once.
  for (std::int64_t i = 0; i < steps; ++i) {
    const std::int64_t ox = (2 * i * dx + (dx >= 0 ? steps : -steps)) / (2 * steps);
    const std::int64_t oy = (2 * i * dy + (dy >= 0 ? steps : -steps)) / (2 * steps);
    proc(static_cast<int>(x1 + ox), static_cast<int>(y1 + oy), data);
  }
  return TRUE;
}
