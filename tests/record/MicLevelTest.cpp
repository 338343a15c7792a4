#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <optional>
#include <vector>

#include "record/MicLevel.h"

namespace {

// Little-endian 16-bit samples of a reproducible noise of the given amplitude.
std::vector<std::uint8_t> Noise(int samples, int amplitude) {
  std::vector<std::uint8_t> bytes;
  std::uint32_t state = 12345;
  for (int i = 0; i < samples; ++i) {
    state = state * 1103515245u + 12345u;
    const int value = static_cast<int>((state >> 16) % (2 * amplitude + 1)) - amplitude;
    const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  return bytes;
}

TEST(MicLevel, TheTransformAgreesWithTheDefinition) {
  for (std::size_t n : {1u, 2u, 8u, 64u}) {
    SCOPED_TRACE(n);
    std::vector<std::complex<double>> data(n);
    for (std::size_t j = 0; j < n; ++j) data[j] = {std::sin(0.7 * j) * 100 + j, 0.0};
    std::vector<std::complex<double>> want(n);
    for (std::size_t k = 0; k < n; ++k) {
      for (std::size_t j = 0; j < n; ++j) {
        want[k] += data[j] * std::polar(1.0, -2.0 * std::numbers::pi * double(j * k) / double(n));
      }
    }
    ASSERT_TRUE(ForwardFft(data));
    for (std::size_t k = 0; k < n; ++k) EXPECT_LT(std::abs(data[k] - want[k]), 1e-6) << k;
  }
  std::vector<std::complex<double>> odd(12, {1.0, 0.0});
  EXPECT_FALSE(ForwardFft(odd));
  EXPECT_EQ(odd[0], std::complex<double>(1.0, 0.0));
}

TEST(MicLevel, BuffersGiveALevelOnTheMetersScaleOrNothing) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> pcm;
    std::optional<int> low;  // nothing: no level at all
    int high;
  };
  const Case kCases[] = {
      {"1024 bytes of speech-loud noise", Noise(512, 300), 60, 85},
      {"1000 bytes: 500 samples is no power of two", Noise(500, 300), std::nullopt, 0},
      {"silence", std::vector<std::uint8_t>(1024, 0), std::nullopt, 0},
      {"very loud noise is held at the top", Noise(512, 30000), 100, 100},
      {"faint noise is held at the bottom", Noise(512, 10), 56, 56},
      {"one sample has no spectrum to average", Noise(1, 300), std::nullopt, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::optional<int> level = MicLevelOf(c.pcm.data(), static_cast<int>(c.pcm.size()));
    if (!c.low) {
      EXPECT_FALSE(level.has_value());
      continue;
    }
    ASSERT_TRUE(level.has_value());
    EXPECT_GE(*level, *c.low);
    EXPECT_LE(*level, c.high);
  }
  EXPECT_FALSE(MicLevelOf(nullptr, 1024).has_value());
}

}  // namespace
