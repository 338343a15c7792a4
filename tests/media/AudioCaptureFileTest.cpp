// The file half of dubbing on its own: a known amount of sound in, the same amount decoded
// back out of the finished file, also what the encoder and the converter still held at the
// end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "media/src/capture/AudioCapture.h"
#include "media/src/capture/AudioCaptureFile.h"
#include "tests/support/AvSession.h"
#include "tests/support/TestHome.h"

namespace {

using tramino::CAudioCaptureFile;

constexpr int kRate = 44100;
constexpr int kBlockFrames = 1024;  // what the microphone hands over at a time
constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max();

// A 440 Hz tone of that many sample frames, 16-bit interleaved.
std::vector<std::int16_t> Tone(int frames, int channels) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i) {
    const auto value = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440 * i / kRate));
    for (int c = 0; c < channels; ++c) samples[static_cast<std::size_t>(i) * channels + c] = value;
  }
  return samples;
}

TEST(AudioCaptureFile, TheFileHoldsAllTheSoundGivenWithinItsLimit) {
  struct Case {
    const char* name;
    const char* file;
    int channels;
    int frames;              // sound given, in sample frames
    std::int64_t limit;      // encoder frames the file may hold
    std::int64_t wantSamples;
    int frameSize;
    // A raw AAC stream has no place to say that its first frame is the encoder's start-up:
    // players play it too.
    int extraFrames;
  };
  const Case kCases[] = {
      {"mp3, a second that is no whole number of frames", "all.mp3", 2, 44100, kNoLimit, 44100, 1152, 0},
      {"mp3 from a mono microphone", "mono.mp3", 1, 30000, kNoLimit, 30000, 1152, 0},
      {"mp3 up to a limit of 10 frames", "limited.mp3", 2, 44100, 10, 11520, 1152, 0},
      {"mp3 shorter than one frame", "short.mp3", 2, 500, kNoLimit, 500, 1152, 0},
      {"aac in mp4", "all.m4a", 2, 44100, kNoLimit, 44100, 1024, 0},
      {"aac in mp4 up to a limit of 20 frames", "limited.m4a", 2, 44100, 20, 20480, 1024, 0},
      {"raw aac", "all.aac", 2, 44100, kNoLimit, 44100, 1024, 1},
  };
  const std::filesystem::path folder = testing_support::MakeTempDir("capture-file");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = (folder / c.file).string();
    CAudioCaptureFile file([&c] { return c.limit; });
    int rate = kRate;
    ASSERT_EQ(file.Open(path, &rate, c.channels), 0);
    ASSERT_EQ(rate, kRate);
    EXPECT_EQ(file.FrameSize(), c.frameSize);
    const std::vector<std::int16_t> tone = Tone(c.frames, c.channels);
    for (int done = 0; done < c.frames; done += kBlockFrames) {
      const int frames = std::min(kBlockFrames, c.frames - done);
      ASSERT_EQ(file.Write(tone.data() + static_cast<std::size_t>(done) * c.channels, frames), 0);
    }
    ASSERT_EQ(file.Finish(), 0);
    EXPECT_EQ(file.SamplesEncoded(), c.wantSamples);

    const std::vector<std::int16_t> decoded = testing_support::DecodeMono(path, kRate);
    const auto extra = static_cast<std::int64_t>(decoded.size()) - c.wantSamples;
    EXPECT_GE(extra, 0) << "sound was lost";
    EXPECT_LE(extra, static_cast<std::int64_t>(c.frameSize) * (1 + c.extraFrames));
  }
}

TEST(AudioCaptureFile, OpenFailuresNameTheirStep) {
  const std::filesystem::path folder = testing_support::MakeTempDir("capture-file");
  struct Case {
    const char* name;
    std::string path;
    int code;
  };
  const Case kCases[] = {
      {"unknown extension", (folder / "x.xyz").string(), tramino::kAcOutputContext},
      {"container without sound", (folder / "x.png").string(), tramino::kAcNoEncoder},
      {"folder that does not exist", (folder / "missing" / "x.mp3").string(), tramino::kAcFileOpen},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CAudioCaptureFile file([] { return kNoLimit; });
    int rate = kRate;
    EXPECT_EQ(file.Open(c.path, &rate, 2), c.code);
    EXPECT_FALSE(file.HeaderWritten());
    EXPECT_EQ(file.Finish(), 0) << "nothing to finish";
  }
}

}  // namespace
