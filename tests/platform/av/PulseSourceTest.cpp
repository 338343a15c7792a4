/*
 * Reads live sound from the AvSession server while a 440 Hz tone plays, and finds that tone again
 * in the recorded data. FirstChannel brings each sample format to 16-bit mono so that one
 * frequency check serves all. The other tests cover how a stream ends, by interruption or by the
 * loss of its source, and which requests Open refuses. Both endings are final: later reads return
 * the same status.
 */
#include "platform/av/PulseSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/support/AvSession.h"

namespace {

using platform::av::PulseSource;
using platform::av::SampleKind;
using platform::av::SoundFormat;
using testing_support::AvSession;

// The first channel of interleaved samples as 16-bit values.
std::vector<std::int16_t> FirstChannel(const std::vector<std::uint8_t>& data, const SoundFormat& format) {
  const int bytes = format.sample == SampleKind::U8 ? 1 : format.sample == SampleKind::S16 ? 2 : 4;
  std::vector<std::int16_t> mono;
  // Steps one whole frame at a time and ignores an incomplete frame at the end.
  for (std::size_t at = 0; at + bytes * format.channels <= data.size(); at += bytes * format.channels) {
    const std::uint8_t* p = &data[at];
    switch (format.sample) {
      // Unsigned 8-bit sound is silent at 128, so 0 becomes -32768 and 255 becomes 32512.
      case SampleKind::U8: mono.push_back(static_cast<std::int16_t>((p[0] - 128) * 256)); break;
      case SampleKind::S16: {
        std::int16_t v;
        // Copied because a byte buffer need not be aligned for wider types.
        std::memcpy(&v, p, 2);
        mono.push_back(v);
        break;
      }
      case SampleKind::S32: {
        std::int32_t v;
        std::memcpy(&v, p, 4);
        // Keeps the upper 16 bits, which carry the loudest part of the sample.
        mono.push_back(static_cast<std::int16_t>(v >> 16));
        break;
      }
      // Serves Float32, where full scale is 1.0 and becomes 32767. Any other kind ending up here
      // would be read as a 4-byte float.
      default: {
        float v;
        std::memcpy(&v, p, 4);
        mono.push_back(static_cast<std::int16_t>(v * 32767));
      }
    }
  }
  return mono;
}

class PulseSourceTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AvSession::Get().Ok());
    // Held in the fixture so that the tone lasts for the whole test body.
    m_tone = AvSession::Get().PlayTone(440);
  }
  std::unique_ptr<AvSession::Tone> m_tone;
};

TEST_F(PulseSourceTest, ReadsTheMicrophoneInTheFormatAskedFor) {
  struct Case {
    const char* name;
    SoundFormat format;
  };
  const Case kCases[] = {
      {"16-bit stereo at the device's rate", {2, 44100, SampleKind::S16}},
      {"16-bit mono at 48 kHz", {1, 48000, SampleKind::S16}},
      {"8-bit mono", {1, 22050, SampleKind::U8}},
      {"float stereo", {2, 44100, SampleKind::Float32}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto source = PulseSource::Open(AvSession::kMicrophone, c.format, 4096, "test");
    ASSERT_TRUE(source) << source.error().text;
    EXPECT_EQ((*source)->SourceName(), AvSession::kMicrophone);
    // Half a second, in blocks; the first blocks may still be the silence before the tone.
    std::vector<std::uint8_t> block(4096);
    std::vector<std::uint8_t> all;
    // For 16-bit stereo at 44100 Hz this is 44100 * 4 / 2 = 88200 bytes, reached after 22 blocks.
    const std::size_t want = static_cast<std::size_t>(c.format.rate * (*source)->BytesPerFrame()) / 2;
    while (all.size() < want) {
      ASSERT_EQ((*source)->Read(block.data(), block.size()), PulseSource::ReadStatus::Ok);
      // 4096 is a multiple of every frame size used here (1, 2, 4 and 8 bytes), so the joined
      // blocks stay aligned to frames.
      all.insert(all.end(), block.begin(), block.end());
    }
    EXPECT_EQ(testing_support::DominantFrequency(FirstChannel(all, c.format), c.format.rate), 440);
  }
}

TEST_F(PulseSourceTest, InterruptEndsAWaitingRead) {
  auto source = PulseSource::Open("", {2, 44100, SampleKind::S16}, 4096, "test");
  ASSERT_TRUE(source) << source.error().text;
  // 44100 frames of 4 bytes for ten seconds: the read cannot be satisfied before the interruption
  // after 200 ms.
  std::vector<std::uint8_t> tenSeconds(44100 * 4 * 10);
  // Declared after the source, so it is joined before the source is destroyed.
  std::jthread interrupter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    (*source)->Interrupt();
  });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ((*source)->Read(tenSeconds.data(), tenSeconds.size()), PulseSource::ReadStatus::Interrupted);
  // Well below the ten seconds that a read running to its end would take.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  std::uint8_t small[64];
  EXPECT_EQ((*source)->Read(small, sizeof small), PulseSource::ReadStatus::Interrupted) << "and every later read";
}

TEST_F(PulseSourceTest, ANamedSourceThatGoesAwayFailsTheStream) {
  auto microphone = AvSession::Get().AddMicrophone("velmar_spare_mic", "Spare-Microphone");
  ASSERT_TRUE(microphone);
  auto source = PulseSource::Open("velmar_spare_mic", {2, 44100, SampleKind::S16}, 4096, "test");
  ASSERT_TRUE(source) << source.error().text;
  std::vector<std::uint8_t> block(4096);
  // Shows that the stream was delivering before its source is taken away.
  ASSERT_EQ((*source)->Read(block.data(), block.size()), PulseSource::ReadStatus::Ok);
  ASSERT_TRUE(microphone->Unload());
  // Moved to the default microphone, which hears the same tone, the stream would go on
  // reading for as long as one cares to wait.
  auto status = PulseSource::ReadStatus::Ok;
  const auto started = std::chrono::steady_clock::now();
  // Sound already buffered may still be read after the unload, so Ok is tolerated for a while; the
  // five seconds end the loop if the stream never fails.
  while (status == PulseSource::ReadStatus::Ok && std::chrono::steady_clock::now() - started < std::chrono::seconds(5)) {
    status = (*source)->Read(block.data(), block.size());
  }
  EXPECT_EQ(status, PulseSource::ReadStatus::Failed);
  EXPECT_EQ((*source)->Read(block.data(), block.size()), PulseSource::ReadStatus::Failed) << "and every later read";
}

TEST_F(PulseSourceTest, UnknownSourcesAndFormatsAreRefused) {
  // Each call spoils one thing in an otherwise usable request: the name, the channel count, the
  // sample kind and the block size.
  EXPECT_FALSE(PulseSource::Open("no such microphone", {2, 44100, SampleKind::S16}, 4096, "test"));
  EXPECT_FALSE(PulseSource::Open("", {0, 44100, SampleKind::S16}, 4096, "test"));
  EXPECT_FALSE(PulseSource::Open("", {2, 44100, SampleKind::Other}, 4096, "test"));
  EXPECT_FALSE(PulseSource::Open("", {2, 44100, SampleKind::S16}, 0, "test"));
}

}  // namespace
