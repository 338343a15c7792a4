// Mixing the microphone and the system sound: sample arithmetic per format and the order and
// pairing of blocks from two threads' worth of pushes.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "media/Tramino.h"
#include "media/src/capture/SoundMix.h"

namespace {

using tramino::MixSamplesSaturating;
using tramino::SoundMixer;

template <typename T>
std::vector<T> Mixed(int format, std::vector<T> a, const std::vector<T>& b) {
  MixSamplesSaturating(format, reinterpret_cast<std::uint8_t*>(a.data()),
                       reinterpret_cast<const std::uint8_t*>(b.data()), static_cast<int>(a.size() * sizeof(T)));
  return a;
}

TEST(SoundMix, SamplesAddAndSaturateInEachFormat) {
  EXPECT_EQ(Mixed<std::int16_t>(TRAMINO_SAMPLE_S16, {1000, 30000, -30000, -5}, {-400, 10000, -10000, 5}),
            (std::vector<std::int16_t>{600, 32767, -32768, 0}));
  EXPECT_EQ(Mixed<std::int16_t>(TRAMINO_SAMPLE_S16P, {32767}, {1}), (std::vector<std::int16_t>{32767}));
  constexpr auto kMax32 = std::numeric_limits<std::int32_t>::max();
  constexpr auto kMin32 = std::numeric_limits<std::int32_t>::min();
  EXPECT_EQ(Mixed<std::int32_t>(TRAMINO_SAMPLE_S32P, {kMax32 - 1, kMin32 + 1, 7}, {5, -5, -8}),
            (std::vector<std::int32_t>{kMax32, kMin32, -1}));
  EXPECT_EQ(Mixed<float>(TRAMINO_SAMPLE_FLTP, {0.25f, 0.75f, -0.75f}, {0.25f, 0.5f, -0.5f}),
            (std::vector<float>{0.5f, 1.0f, -1.0f}));
  EXPECT_EQ(Mixed<double>(TRAMINO_SAMPLE_DBL, {0.5, -0.9}, {0.25, -0.2}), (std::vector<double>{0.75, -1.0}));
  // Unsigned bytes centre on 128: silence plus silence stays silence.
  EXPECT_EQ(Mixed<std::uint8_t>(TRAMINO_SAMPLE_U8, {128, 200, 20, 138}, {128, 200, 20, 118}),
            (std::vector<std::uint8_t>{128, 255, 0, 128}));
  // A format the mixer does not know is left as it was.
  EXPECT_EQ(Mixed<std::int16_t>(99, {3}, {4}), (std::vector<std::int16_t>{3}));
}

class SoundMixerTest : public testing::Test {
 protected:
  SoundMixerTest()
      : m_mixer(TRAMINO_SAMPLE_S16, 3, [this](const std::uint8_t* data, int bytes) {
          std::vector<std::int16_t> block(static_cast<std::size_t>(bytes) / 2);
          std::memcpy(block.data(), data, static_cast<std::size_t>(bytes));
          m_out.push_back(block);
        }) {}

  void Push(SoundMixer::Input input, std::int16_t value) {
    const std::int16_t block[2] = {value, value};
    m_mixer.Push(input, reinterpret_cast<const std::uint8_t*>(block), sizeof block);
  }
  std::vector<std::int16_t> Firsts() const {
    std::vector<std::int16_t> firsts;
    for (const auto& block : m_out) firsts.push_back(block.at(0));
    return firsts;
  }

  SoundMixer m_mixer;
  std::vector<std::vector<std::int16_t>> m_out;
};

TEST_F(SoundMixerTest, BlocksGoOutPairedInArrivalOrder) {
  Push(SoundMixer::kMicrophone, 1);
  Push(SoundMixer::kMicrophone, 2);
  EXPECT_TRUE(m_out.empty()) << "a microphone block waits for the system sound of the same place";
  Push(SoundMixer::kSystemSound, 100);
  Push(SoundMixer::kSystemSound, 200);
  Push(SoundMixer::kSystemSound, 300);
  Push(SoundMixer::kMicrophone, 3);
  EXPECT_EQ(Firsts(), (std::vector<std::int16_t>{101, 202, 303}));
  EXPECT_EQ(m_out.front().size(), 2u);
}

TEST_F(SoundMixerTest, ASilentSourceHoldsTheOtherBackOnlyUpToTheLag) {
  for (std::int16_t i = 1; i <= 5; ++i) Push(SoundMixer::kSystemSound, i);
  // Three may wait; the older ones go out alone, in order.
  EXPECT_EQ(Firsts(), (std::vector<std::int16_t>{1, 2}));
  // The microphone's blocks for those two places come too late and are dropped: the stream
  // keeps its length.
  Push(SoundMixer::kMicrophone, 10);
  Push(SoundMixer::kMicrophone, 20);
  EXPECT_EQ(Firsts(), (std::vector<std::int16_t>{1, 2}));
  Push(SoundMixer::kMicrophone, 30);
  Push(SoundMixer::kSystemSound, 6);
  Push(SoundMixer::kMicrophone, 40);
  EXPECT_EQ(Firsts(), (std::vector<std::int16_t>{1, 2, 33, 44}));
  EXPECT_EQ(m_out.size(), 4u) << "blocks 5 and 6 wait for their partners";
  Push(SoundMixer::kMicrophone, 50);
  m_mixer.Flush();
  EXPECT_EQ(Firsts(), (std::vector<std::int16_t>{1, 2, 33, 44, 55, 6})) << "the end keeps what waited";
}

}  // namespace
