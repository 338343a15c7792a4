// The screen recorder's clock and the placing of sound on it: moments mapped around the start
// and pauses, and sound blocks that come early, late, overlapping or across a pause turned
// into one unbroken stream that starts at the recording's start.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "media/Tramino.h"
#include "media/src/capture/RecordingClock.h"
#include "media/src/capture/SoundAligner.h"

namespace {

using tramino::RecordingClock;
using tramino::SoundAligner;

TEST(RecordingClock, MomentsAroundTheStartAndPauses) {
  RecordingClock clock;
  EXPECT_FALSE(clock.TimelineUs(5000).has_value()) << "nothing lies in a recording not started";
  clock.Start(1000000);
  clock.Pause(3000000);
  clock.Resume(4500000);
  clock.Pause(6000000);  // still running
  // recorded: what the recording holds at that moment (a pause holds where it began).
  struct Case {
    const char* name;
    std::int64_t at;
    std::optional<std::int64_t> want;
    std::optional<std::int64_t> recorded;
  };
  const Case kCases[] = {
      {"before the start", 999999, std::nullopt, std::nullopt},
      {"the start", 1000000, 0, 0},
      {"before the pause", 2999999, 1999999, 1999999},
      {"inside the pause", 3500000, std::nullopt, 2000000},
      {"the end of the pause", 4500000, 2000000, 2000000},
      {"after the pause", 5000000, 2500000, 2500000},
      {"inside the running pause", 7000000, std::nullopt, 3500000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(clock.TimelineUs(c.at), c.want);
    EXPECT_EQ(clock.RecordedUs(c.at), c.recorded);
  }
}

TEST(RecordingClock, StretchesAreCutAtTheStartAndAtPauses) {
  RecordingClock clock;
  clock.Start(1000);
  clock.Pause(2000);
  clock.Resume(2500);
  struct Case {
    const char* name;
    std::int64_t from;
    std::int64_t length;
    std::vector<RecordingClock::Piece> want;
  };
  const Case kCases[] = {
      {"wholly before the start", 0, 1000, {}},
      {"across the start", 500, 1000, {{500, 500, 0}}},
      {"inside", 1200, 300, {{0, 300, 200}}},
      {"across the pause", 1800, 1000, {{0, 200, 800}, {700, 300, 1000}}},
      {"inside the pause", 2100, 200, {}},
      {"after the pause", 3000, 100, {{0, 100, 1500}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<RecordingClock::Piece> got = clock.Map(c.from, c.length);
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].offsetUs, c.want[i].offsetUs);
      EXPECT_EQ(got[i].lengthUs, c.want[i].lengthUs);
      EXPECT_EQ(got[i].timelineUs, c.want[i].timelineUs);
    }
  }
}

// Mono 16-bit at 1000 Hz, blocks of 10 samples: a sample is a millisecond, and each sample
// carries the millisecond of the steady clock it was captured at, so the output shows where
// every sample landed.
struct Stream {
  RecordingClock clock;
  std::vector<std::int16_t> out;
  SoundAligner aligner{clock, TRAMINO_SAMPLE_S16, 1, 1000, 10, [this](const std::uint8_t* data, int bytes) {
                         const auto* s = reinterpret_cast<const std::int16_t*>(data);
                         out.insert(out.end(), s, s + bytes / 2);
                       }};
  void Push(std::int64_t fromMs, int samples) {
    std::vector<std::int16_t> block(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i) block[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(fromMs + i);
    aligner.Push(reinterpret_cast<const std::uint8_t*>(block.data()), samples, fromMs * 1000);
  }
};

TEST(SoundAligner, SoundIsPlacedByWhenItWasCaptured) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::int64_t, int>> blocks;  // (captured at ms, samples)
    std::vector<std::int16_t> want;                    // 0 for silence
  };
  // Start at 100 ms.
  const Case kCases[] = {
      {"sound from before the start is left out", {{90, 10}, {100, 10}}, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109}},
      {"a block across the start keeps its later part", {{95, 10}, {105, 5}}, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109}},
      {"a late source is preceded by silence", {{120, 10}}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                             120, 121, 122, 123, 124, 125, 126, 127, 128, 129}},
      {"a wavering date does not move the stream", {{100, 10}, {113, 10}},
       {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122}},
      {"an overlap is dropped", {{100, 20}, {100, 30}},
       {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114,
        115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Stream s;
    s.clock.Start(100000);
    for (const auto& [at, samples] : c.blocks) s.Push(at, samples);
    s.aligner.Flush();
    EXPECT_EQ(s.out, c.want);
  }
}

TEST(SoundAligner, APauseIsCutOutOfTheSound) {
  Stream s;
  s.clock.Start(0);
  s.clock.Pause(15000);
  s.clock.Resume(1015000);  // a second away
  s.Push(0, 10);
  s.Push(10, 10);           // its second half falls into the pause
  s.Push(500, 10);          // inside the pause
  s.Push(1015, 10);
  s.aligner.Flush();
  const std::vector<std::int16_t> want = {0,  1,    2,    3,    4,    5,    6,    7,    8,    9,
                                          10, 11,   12,   13,   14,   1015, 1016, 1017, 1018, 1019,
                                          1020, 1021, 1022, 1023, 1024, 0,    0,    0,    0,    0};
  EXPECT_EQ(s.out, want);
  EXPECT_EQ(s.aligner.SilenceAdded(), 0);
}

// What the recorder tells of its sound at a file's end: silence made up before the source's
// first sound (the file started before the source could deliver) apart from gaps later on.
TEST(SoundAligner, SilenceBeforeTheFirstSoundIsCountedApart) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::int64_t, int>> blocks;  // (captured at ms, samples); start at 100 ms
    std::int64_t silence, beforeFirst;
  };
  const Case kCases[] = {
      {"sound from the start", {{100, 10}, {110, 10}}, 0, 0},
      {"a late first block", {{150, 10}, {160, 10}}, 50, 50},
      {"a gap later on", {{100, 10}, {140, 10}}, 30, 0},
      {"both", {{130, 10}, {170, 10}}, 60, 30},
      {"sound only from before the start", {{80, 10}}, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Stream s;
    s.clock.Start(100000);
    for (const auto& [at, samples] : c.blocks) s.Push(at, samples);
    EXPECT_EQ(s.aligner.SilenceAdded(), c.silence);
    EXPECT_EQ(s.aligner.SilenceBeforeFirstSound(), c.beforeFirst);
  }
}

TEST(SoundAligner, PlanarBlocksKeepTheirPlanesApart) {
  RecordingClock clock;
  clock.Start(0);
  std::vector<float> out;
  // Stereo planar floats at 1000 Hz, blocks of 8 samples: the block is left plane, right plane.
  SoundAligner aligner(clock, TRAMINO_SAMPLE_FLTP, 2, 1000, 8, [&](const std::uint8_t* data, int bytes) {
    const auto* f = reinterpret_cast<const float*>(data);
    out.insert(out.end(), f, f + bytes / 4);
  });
  const float late[] = {1, 2, 3, 4, -1, -2, -3, -4};  // captured 12 ms late: 12 samples of silence first
  aligner.Push(reinterpret_cast<const std::uint8_t*>(late), 4, 12000);
  aligner.Flush();
  std::vector<float> want(16, 0.0f);  // the first block: silence on both planes
  want.insert(want.end(), {0, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0, -1, -2, -3, -4});
  EXPECT_EQ(out, want);
}

}  // namespace
