/*
 * Turns a block of 16-bit sound samples into a level from 56 to 100 for display. MicLevelOf
 * transforms the samples with ForwardFft and averages the logarithmic strength of the lower half
 * of the bins.
 */
#include "record/MicLevel.h"

#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>

bool ForwardFft(std::vector<std::complex<double>>& data) {
  const std::size_t n = data.size();
  // Zero needs its own test, as it would pass the power-of-two one. A refused block is left
  // unchanged.
  if (n == 0 || (n & (n - 1)) != 0) return false;
  // Bit-reversed order first, so the butterflies can work on neighbouring blocks.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    // Counts j up from its top bit: for n = 8, i = 1, 2, 3 give j = 4, 2, 6. Swapping only when i
    // < j keeps a pair from being swapped back.
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(data[i], data[j]);
  }
  for (std::size_t size = 2; size <= n; size <<= 1) {
    const double angle = -2.0 * std::numbers::pi / static_cast<double>(size);
    const std::complex<double> step(std::cos(angle), std::sin(angle));
    for (std::size_t start = 0; start < n; start += size) {
      std::complex<double> w(1.0, 0.0);
      for (std::size_t k = 0; k < size / 2; ++k) {
        const std::complex<double> even = data[start + k];
        const std::complex<double> odd = data[start + k + size / 2] * w;
        data[start + k] = even + odd;
        data[start + k + size / 2] = even - odd;
        w *= step;
      }
    }
  }
  return true;
}

std::optional<int> MicLevelOf(const std::uint8_t* pcm, int bytes) {
  if (!pcm || bytes < 2) return std::nullopt;
  const std::size_t n = static_cast<std::size_t>(bytes / 2);
  std::vector<std::complex<double>> x(n);
  for (std::size_t k = 0; k < n; ++k) {
    // Low byte first; the cast restores the sign, so bytes 00 80 give -32768.
    const auto sample = static_cast<std::int16_t>(pcm[2 * k] | (pcm[2 * k + 1] << 8));
    x[k] = std::complex<double>(sample, 0.0);
  }
  if (!ForwardFft(x)) return std::nullopt;
  const std::size_t half = n / 2;
  if (half == 0) return std::nullopt;
  double sum = 0.0;
  for (std::size_t k = 0; k < half; ++k) {
    const double power = x[k].real() * x[k].real() + x[k].imag() * x[k].imag();
    sum += 10.0 * std::log10(std::sqrt(power));
  }
  // A silent bin gives minus infinity (and the sum with it): nothing to show.
  if (!(sum > 0.0)) return std::nullopt;
  // A mean of 40 gives 80; 25 gives 50, raised to 56.
  const int level = static_cast<int>(sum / static_cast<double>(half) * 2.0);
  return level < 56 ? 56 : level > 100 ? 100 : level;
}
