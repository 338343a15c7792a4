/*
 * Feeds generated sound through the noise suppressor and measures what comes out. NoisySound makes
 * repeatable noise with or without a tone, ProcessInSlices passes it through in place in uneven
 * pieces, and Rms compares the loudness with a copy kept from before. The tests cover the noise
 * reduction, the survival and delay of a tone, and the refusal of unsupported formats.
 */
#include "platform/av/NoiseSuppressor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "tests/support/AvSession.h"

namespace {

using platform::av::NoiseSuppressor;

// Root mean square of the samples from `from` up to but not including `to`; the range must not be
// empty, as its length is the divisor. Samples 3 and 4 give sqrt(25 / 2), about 3.5.
double Rms(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

// Steady noise (and optionally a tone on top), channels interleaved.
std::vector<std::int16_t> NoisySound(int rate, int channels, double seconds, bool withTone) {
  // The fixed seed gives the same noise in every run, so a result near a limit does not come and
  // go.
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0, 1500);
  const auto frames = static_cast<std::size_t>(rate * seconds);
  std::vector<std::int16_t> sound(frames * channels);
  for (std::size_t i = 0; i < frames; ++i) {
    // A 1000 Hz tone, equal in all channels, while the noise is drawn anew for each. A peak of
    // 8000 plus noise of deviation 1500 stays well within 16 bits.
    const double tone = withTone ? 8000 * std::sin(2 * std::numbers::pi * 1000 * i / rate) : 0;
    for (int c = 0; c < channels; ++c) sound[i * channels + c] = static_cast<std::int16_t>(tone + noise(random));
  }
  return sound;
}

// Feeds the sound through in uneven slices, as devices deliver it.
void ProcessInSlices(NoiseSuppressor& suppressor, std::vector<std::int16_t>& sound, int channels) {
  const std::size_t frames = sound.size() / channels;
  // Counted in frames, not samples. At 44100 Hz only 441 is exactly 10 ms; the other sizes leave
  // remainders that the suppressor has to carry over to the next call.
  const std::size_t kSlices[] = {1254, 441, 6400, 1};
  std::size_t at = 0;
  for (std::size_t n = 0; at < frames; ++n) {
    // The last slice is cut to what is left, so Process never gets frames beyond the buffer.
    const std::size_t take = std::min(kSlices[n % 4], frames - at);
    suppressor.Process(sound.data() + at * channels, take);
    at += take;
  }
}

TEST(NoiseSuppressorTest, SteadyNoiseIsPushedDownAtEveryRate) {
  struct Case {
    int rate;
    int channels;
  };
  const Case kCases[] = {{8000, 1}, {16000, 1}, {32000, 2}, {44100, 2}, {48000, 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels");
    auto suppressor = NoiseSuppressor::Create(c.rate, c.channels, NoiseSuppressor::Policy::Aggressive);
    ASSERT_TRUE(suppressor) << suppressor.error().text;
    std::vector<std::int16_t> sound = NoisySound(c.rate, c.channels, 2.0, false);
    const std::vector<std::int16_t> before = sound;
    ProcessInSlices(**suppressor, sound, c.channels);
    // Judged on the second second, once the suppressor has learnt the noise.
    const std::size_t half = sound.size() / 2;
    // Measured against the same stretch of the input; half the RMS is a drop of about 6 dB.
    EXPECT_LT(Rms(sound, half, sound.size()), 0.5 * Rms(before, half, before.size()));
  }
}

TEST(NoiseSuppressorTest, AToneStaysAboveTheNoiseAndComesTenMillisecondsLate) {
  constexpr int kRate = 44100;
  auto suppressor = NoiseSuppressor::Create(kRate, 1, NoiseSuppressor::Policy::Medium);
  ASSERT_TRUE(suppressor) << suppressor.error().text;
  std::vector<std::int16_t> sound = NoisySound(kRate, 1, 2.0, true);
  const std::vector<std::int16_t> before = sound;
  ProcessInSlices(**suppressor, sound, 1);
  // 44100 / 100 is 441 samples, the 10 ms by which the output lags behind the input.
  for (int i = 0; i < kRate / 100; ++i) ASSERT_EQ(sound[i], 0) << "the first 10 ms are silence";
  // The sound is mono, so index kRate is where the second second begins.
  const std::vector<std::int16_t> secondHalf(sound.begin() + kRate, sound.end());
  EXPECT_EQ(testing_support::DominantFrequency(secondHalf, kRate), 1000);
  EXPECT_GT(Rms(sound, kRate, sound.size()), 300) << "the tone was not silenced";
}

TEST(NoiseSuppressorTest, UnusableFormatsAreRefused) {
  struct Case {
    int rate;
    int channels;
  };
  // 22050 Hz lies between rates that are accepted above, so a range check on the rate would not be
  // enough. Both 0 and 3 channels are refused at a rate that otherwise works.
  const Case kCases[] = {{0, 1}, {4000, 1}, {22050, 1}, {44100, 0}, {44100, 3}, {192000, 2}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels");
    EXPECT_FALSE(NoiseSuppressor::Create(c.rate, c.channels, NoiseSuppressor::Policy::Medium));
  }
}

}  // namespace
