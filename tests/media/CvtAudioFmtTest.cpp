#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "media/Tramino.h"
#include "media/src/CvtAudioFmt.h"

namespace {

using tramino::CCvtAudioFmt;

std::vector<std::uint8_t> StereoS16(int samples) {
  std::vector<std::uint8_t> data(static_cast<std::size_t>(samples) * 4);
  for (int i = 0; i < samples; ++i) {
    const std::int16_t value = static_cast<std::int16_t>((i % 100) * 100);
    std::memcpy(&data[i * 4], &value, 2);
    std::memcpy(&data[i * 4 + 2], &value, 2);
  }
  return data;
}

TEST(CvtAudioFmt, ChunkDefaultsToOnePushAtTheOutputRate) {
  CCvtAudioFmt cvt;
  ASSERT_EQ(cvt.StartCvt(2, 48000, TRAMINO_SAMPLE_S16, 2, 44100, TRAMINO_SAMPLE_S16), TRAMINO_OK);
  const auto block = StereoS16(1000);
  ASSERT_EQ(cvt.Push(block.data(), static_cast<int>(block.size()), 0), TRAMINO_OK);
  EXPECT_EQ(cvt.ChunkSamples(), 919) << "1000 samples at 48 kHz are at most 919 at 44.1 kHz";
  std::uint8_t* data = nullptr;
  int bytes = 0, pts = 0, ms = 0;
  // The resampler keeps a few samples back, so the first push does not fill a whole chunk.
  EXPECT_FALSE(cvt.Peek(&data, &bytes, &pts, &ms));
  ASSERT_EQ(cvt.Push(block.data(), static_cast<int>(block.size()), 20), TRAMINO_OK);
  ASSERT_TRUE(cvt.Peek(&data, &bytes, &pts, &ms));
  EXPECT_EQ(bytes, 919 * 4);
  EXPECT_EQ(pts, 0);
  EXPECT_EQ(ms, 20);
  cvt.Consume();
  EXPECT_FALSE(cvt.Peek(&data, &bytes, &pts, &ms)) << "less than a chunk is left";
}

TEST(CvtAudioFmt, ChunkClockRunsAndJumpsForwardOnly) {
  CCvtAudioFmt cvt;
  ASSERT_EQ(cvt.StartCvt(2, 44100, TRAMINO_SAMPLE_S16, 2, 44100, TRAMINO_SAMPLE_S16), TRAMINO_OK);
  ASSERT_EQ(cvt.SetChunk(441, true), TRAMINO_OK);  // 10 ms
  const auto block = StereoS16(882);
  struct Step {
    int pushPts;
    std::vector<int> wantChunks;
  };
  const Step kSteps[] = {
      {1000, {1000, 1010}},  // the first push sets the clock
      {1020, {1020, 1030}},  // in time
      {1500, {1500, 1510}},  // a gap: the clock jumps
      {1200, {1520, 1530}},  // earlier sound never moves it back
  };
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.pushPts);
    ASSERT_EQ(cvt.Push(block.data(), static_cast<int>(block.size()), step.pushPts), TRAMINO_OK);
    std::vector<int> got;
    std::uint8_t* data;
    int bytes, pts, ms;
    while (cvt.Peek(&data, &bytes, &pts, &ms)) {
      got.push_back(pts);
      cvt.Consume();
    }
    EXPECT_EQ(got, step.wantChunks);
  }
}

TEST(CvtAudioFmt, PlanarOutputIsJoinedPlaneAfterPlane) {
  CCvtAudioFmt cvt;
  ASSERT_EQ(cvt.StartCvt(2, 44100, TRAMINO_SAMPLE_S16, 2, 44100, TRAMINO_SAMPLE_FLTP), TRAMINO_OK);
  ASSERT_EQ(cvt.SetChunk(100, true), TRAMINO_OK);
  std::vector<std::uint8_t> block(100 * 4);
  for (int i = 0; i < 100; ++i) {
    const std::int16_t left = 16384, right = -16384;
    std::memcpy(&block[i * 4], &left, 2);
    std::memcpy(&block[i * 4 + 2], &right, 2);
  }
  ASSERT_EQ(cvt.Push(block.data(), static_cast<int>(block.size()), 0), TRAMINO_OK);
  std::uint8_t* data;
  int bytes, pts, ms;
  ASSERT_TRUE(cvt.Peek(&data, &bytes, &pts, &ms));
  ASSERT_EQ(bytes, 100 * 4 * 2);
  float first, second;
  std::memcpy(&first, data, 4);
  std::memcpy(&second, data + 100 * 4, 4);
  EXPECT_NEAR(first, 0.5f, 0.01f);
  EXPECT_NEAR(second, -0.5f, 0.01f);
}

TEST(CvtAudioFmt, RefusesWhatItCannotConvert) {
  CCvtAudioFmt cvt;
  EXPECT_EQ(cvt.StartCvt(2, 44100, TRAMINO_SAMPLE_S16, 2, 44100, -1), TRAMINO_E_ARGUMENT);
  EXPECT_FALSE(cvt.IsStarted());
  ASSERT_EQ(cvt.StartCvt(2, 44100, TRAMINO_SAMPLE_S16, 1, 22050, TRAMINO_SAMPLE_S16), TRAMINO_OK);
  const std::uint8_t half[2] = {0, 0};
  EXPECT_EQ(cvt.Push(half, 2, 0), TRAMINO_E_MISSING) << "not one whole stereo sample";
}

}  // namespace
