// The file decoder behind a clip: probing, what it delivers in direct and render mode, start
// positions, speeds, cuts and the sound that goes with the pictures.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "media/Tramino.h"
#include "media/src/Clip.h"
#include "media/src/SourceHandlerTable.h"
#include "media/src/decode/Decoder.h"
#include "tests/media/MediaFixtures.h"
#include "tests/support/TestHome.h"

namespace {

using media_test::Fixture;
using media_test::FixturePath;
using tramino::CClip;
using tramino::IDecoder;

// Everything a decoder delivers in direct mode.
struct Recorder {
  std::mutex lock;
  std::vector<FrameInfo> pictures;
  std::vector<FrameInfo> sounds;
  std::vector<std::uint8_t> firstPicture;
  std::atomic<int> ends{0};
  std::atomic<int> endResult{-1};

  static int OnFrame(FrameInfo* info, std::uint8_t** data, std::int32_t* bytes, void* user, std::uint8_t) {
    auto* self = static_cast<Recorder*>(user);
    std::lock_guard guard(self->lock);
    if (info->format == TRAMINO_FORMAT_SOUND) {
      self->sounds.push_back(*info);
    } else {
      if (self->pictures.empty()) self->firstPicture.assign(*data, *data + *bytes);
      self->pictures.push_back(*info);
    }
    return TRAMINO_OK;
  }
  static void OnEnd(int result, void* user) {
    auto* self = static_cast<Recorder*>(user);
    self->endResult = result;
    ++self->ends;
  }
  bool WaitForEnd() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (ends == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return ends > 0;
  }
  int SoundMs() {
    int total = 0;
    for (const FrameInfo& s : sounds) total += s.durationMs;
    return total;
  }
};

class FileDecoder : public testing::Test {
 protected:
  // Opens the fixture into m_clip with direct delivery into m_recorder; sound as 16-bit
  // stereo at 44.1 kHz in chunks of 1024 samples.
  void Open(Fixture fixture, bool withSound = false) { Open(FixturePath(fixture).string(), withSound); }
  void Open(const std::string& source, bool withSound) {
    ASSERT_EQ(m_clip.Open(source.c_str(), true, nullptr), TRAMINO_OK) << source;
    m_clip.SetEnableAudio(withSound);
    IDecoder* decoder = m_clip.Decoder();
    decoder->SetEnableAudio(withSound);
    decoder->SetFrameCallback(&Recorder::OnFrame, &m_recorder);
    decoder->SetEndCallback(&Recorder::OnEnd, &m_recorder);
    decoder->SetOutputAudioFormat(TRAMINO_SAMPLE_S16, 2, 44100, 1024);
  }
  // A fresh clip and recorder for the next row of a table.
  void Reopen(Fixture fixture, bool withSound = false) { Reopen(FixturePath(fixture).string(), withSound); }
  void Reopen(const std::string& source, bool withSound) {
    m_clip.Destroy();
    m_recorder.pictures.clear();
    m_recorder.sounds.clear();
    m_recorder.ends = 0;
    Open(source, withSound);
  }
  void DecodeAll(int offsetMs = 0) {
    ASSERT_EQ(m_clip.StartAt(offsetMs, IDecoder::Mode::Direct), TRAMINO_OK);
    ASSERT_TRUE(m_recorder.WaitForEnd());
    m_clip.Decoder()->StopDecoder(0);
  }
  void TearDown() override { m_clip.Destroy(); }

  CClip m_clip;
  Recorder m_recorder;
};

TEST_F(FileDecoder, DeliversEveryPictureAndTheSoundOnce) {
  Open(Fixture::Mp4H264Aac, true);
  DecodeAll();
  EXPECT_EQ(m_recorder.ends, 1);
  EXPECT_EQ(m_recorder.endResult, TRAMINO_OK);
  ASSERT_EQ(m_recorder.pictures.size(), 100u);
  for (std::size_t i = 0; i < m_recorder.pictures.size(); ++i) {
    const FrameInfo& p = m_recorder.pictures[i];
    ASSERT_EQ(p.ptsMs, static_cast<int>(i) * 40) << i;
    EXPECT_EQ(p.format, TRAMINO_PIX_YUV420P);
    EXPECT_EQ(p.width, 320);
    EXPECT_EQ(p.height, 240);
    EXPECT_EQ(p.frameNumber, static_cast<int>(i));
  }
  EXPECT_NEAR(m_recorder.SoundMs(), 4000, 100);
  for (std::size_t i = 1; i < m_recorder.sounds.size(); ++i) {
    EXPECT_GE(m_recorder.sounds[i].ptsMs, m_recorder.sounds[i - 1].ptsMs);
  }
  EXPECT_EQ(m_recorder.sounds.front().channels, 2);
  EXPECT_EQ(m_recorder.sounds.front().bitsPerSample, 16);
}

TEST_F(FileDecoder, PicturesLeaveWithVBeforeU) {
  Open(Fixture::RedMp4);
  DecodeAll();
  const std::vector<std::uint8_t>& red = m_recorder.firstPicture;
  ASSERT_EQ(red.size(), 320u * 240u * 3u / 2u);
  const std::size_t luma = 320 * 240;
  EXPECT_NEAR(red[luma + 100], 240, 8) << "V first";
  EXPECT_NEAR(red[luma + luma / 4 + 100], 90, 8) << "then U";
}

TEST_F(FileDecoder, StartPositionsSeekAndSkipWhatEndsBefore) {
  struct Case {
    const char* name;
    int offsetMs;
    int firstPts;
    std::size_t count;
  };
  const Case kCases[] = {
      {"from the start", 0, 0, 100},
      {"on a key frame", 2000, 2000, 50},
      {"between key frames", 2500, 2480, 38},
      {"the last picture", 3970, 3960, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Reopen(Fixture::Mp4H264Silent);
    DecodeAll(c.offsetMs);
    ASSERT_EQ(m_recorder.pictures.size(), c.count);
    EXPECT_EQ(m_recorder.pictures.front().ptsMs, c.firstPts);
    for (const FrameInfo& p : m_recorder.pictures) EXPECT_GT(p.ptsMs + 40, c.offsetMs);
  }
}

TEST_F(FileDecoder, SpeedRepeatsOrDropsPictures) {
  struct Case {
    const char* name;
    int speed;
    std::size_t count;
    int firstPts;
  };
  const Case kCases[] = {
      {"x1/2 shows each picture twice", TRAMINO_SPEED_HALF, 200, 0},
      {"x1/4 four times", TRAMINO_SPEED_QUARTER, 400, 0},
      {"x2 keeps every second", TRAMINO_SPEED_DOUBLE, 50, 20},
      {"x4 every fourth", TRAMINO_SPEED_QUADRUPLE, 25, 30},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Reopen(Fixture::Mp4H264Silent);
    ASSERT_EQ(m_clip.SetInfoAndSpeed(-1, -1, 0, c.speed), TRAMINO_OK);
    DecodeAll();
    ASSERT_EQ(m_recorder.pictures.size(), c.count);
    EXPECT_EQ(m_recorder.pictures.front().ptsMs, c.firstPts);
    for (std::size_t i = 1; i < m_recorder.pictures.size(); ++i) {
      ASSERT_EQ(m_recorder.pictures[i].ptsMs - m_recorder.pictures[i - 1].ptsMs, 40) << i;
    }
  }
}

TEST_F(FileDecoder, CutStartsAtZeroAndEndsBeforeTheCutEnd) {
  // The clip's length counts [start, end): the place at the cut end belongs to the next clip.
  struct Case {
    const char* name;
    std::string source;
    int start, end, speed;
    std::size_t count;
    int lastPts;
    int soundMs;
  };
  const Case kCases[] = {
      {"the first second", FixturePath(Fixture::Mp4H264Aac).string(), 0, 1000, TRAMINO_SPEED_NORMAL, 25, 960, 1000},
      {"from one second to three", FixturePath(Fixture::Mp4H264Aac).string(), 1000, 3000, TRAMINO_SPEED_NORMAL, 50,
       1960, 2000},
      {"half a second slowed to one", FixturePath(Fixture::Mp4H264Aac).string(), 0, 500, TRAMINO_SPEED_HALF, 25, 960,
       1000},
      {"a blank source", "BlankSource:1000:64:48", 0, 400, TRAMINO_SPEED_NORMAL, 10, 360, 400},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Reopen(c.source, true);
    ASSERT_EQ(m_clip.SetInfoAndSpeed(c.start, c.end, 0, c.speed), TRAMINO_OK);
    int length = 0;
    ASSERT_EQ(m_clip.Length(&length), TRAMINO_OK);
    DecodeAll();
    EXPECT_EQ(m_recorder.endResult, TRAMINO_OK) << "reaching the cut end is a normal end";
    ASSERT_EQ(m_recorder.pictures.size(), c.count);
    EXPECT_EQ(m_recorder.pictures.front().ptsMs, 0);
    EXPECT_EQ(m_recorder.pictures.front().frameNumber, 0);
    EXPECT_EQ(m_recorder.pictures.back().ptsMs, c.lastPts);
    EXPECT_EQ(m_recorder.pictures.back().ptsMs + 40, length) << "the last picture ends where the clip does";
    EXPECT_NEAR(m_recorder.SoundMs(), c.soundMs, 50);
    for (const FrameInfo& s : m_recorder.sounds) {
      ASSERT_LE(s.ptsMs + s.durationMs, length) << "no sound past the cut end, at " << s.ptsMs;
    }
  }
}

TEST_F(FileDecoder, CutEndingAfterTheFileHoldsTheLastPictureAndFillsSilence) {
  Open(Fixture::Mp4H264Aac, true);
  m_clip.Decoder()->SetCut(-1, 6000, TRAMINO_SPEED_NORMAL, 50);
  ASSERT_EQ(m_clip.Decoder()->StartDecoder(0, IDecoder::Mode::Direct), TRAMINO_OK);
  ASSERT_TRUE(m_recorder.WaitForEnd());
  m_clip.Decoder()->StopDecoder(0);
  ASSERT_EQ(m_recorder.pictures.size(), 101u);
  const FrameInfo& tail = m_recorder.pictures.back();
  EXPECT_EQ(tail.ptsMs, 4000);
  EXPECT_EQ(tail.durationMs, 1960);
  EXPECT_NEAR(m_recorder.SoundMs(), 6000, 100);
}

TEST_F(FileDecoder, RenderModeFillsThePoolWithTheDisplayDelay) {
  Open(Fixture::Mp4H264Silent);
  m_clip.Decoder()->SetFrameCallback(nullptr, nullptr);
  ASSERT_EQ(m_clip.StartAt(0, IDecoder::Mode::Render), TRAMINO_OK);
  std::vector<int> pts;
  for (;;) {
    FrameInfo* info = nullptr;
    std::uint8_t* data = nullptr;
    int bytes = 0;
    bool ended = false;
    const int result = m_clip.Decoder()->ReadVideoFrame(&info, &data, &bytes, &ended);
    if (ended) {
      EXPECT_EQ(result, TRAMINO_OK);
      break;
    }
    ASSERT_EQ(result, TRAMINO_OK);
    EXPECT_EQ(bytes, 320 * 240 * 3 / 2);
    pts.push_back(info->ptsMs);
    m_clip.Decoder()->MarkHeld(true);
  }
  m_clip.Decoder()->StopDecoder(0);
  ASSERT_EQ(pts.size(), 100u);
  EXPECT_EQ(pts.front(), 300);
  EXPECT_EQ(pts.back(), 3960 + 300);
  FrameInfo* info = nullptr;
  std::uint8_t* data = nullptr;
  int bytes = 0;
  EXPECT_EQ(m_clip.Decoder()->ReadVideoFrame(&info, &data, &bytes, nullptr), TRAMINO_E_MISSING) << "stopped";
}

TEST_F(FileDecoder, IndexedFileSeeksThroughItsIndex) {
  Open(Fixture::TsH264Aac);
  const tramino::MediaInfo* info = m_clip.Decoder()->GetMediaInfo();
  ASSERT_GE(info->IndexSize(), 3u) << "one entry per key frame";
  EXPECT_NEAR(info->durationMs, 3000, 80);
  DecodeAll(1500);
  ASSERT_FALSE(m_recorder.pictures.empty());
  EXPECT_GE(m_recorder.pictures.front().ptsMs, 1460);
  EXPECT_LE(m_recorder.pictures.front().ptsMs, 1500);
  EXPECT_NEAR(m_recorder.pictures.back().ptsMs, 2960, 40);
}

TEST(FileProbe, TimesBeyondTheIntRangeAreSkippedAndTheFileStillOpens) {
  std::unique_ptr<IDecoder> decoder;
  ASSERT_EQ(tramino::OpenSource(FixturePath(Fixture::MkvTimeJump).string().c_str(), true, nullptr, &decoder), TRAMINO_OK);
  const tramino::MediaInfo& info = *decoder->GetMediaInfo();
  EXPECT_FALSE(info.audioOnly);
  EXPECT_EQ(info.IndexSize(), 2u) << "the key frames at 0 s and 0.5 s; those 3e6 s later are skipped";
  EXPECT_GT(info.durationMs, 900);
  EXPECT_LT(info.durationMs, 1200) << "the first second only";
  EXPECT_GE(info.frameCount, 10);
  EXPECT_LE(info.frameCount, 11);
  tramino::DestroyDecoder(decoder);
}

TEST(FileProbe, MediaInformationOfGeneratedFiles) {
  const std::filesystem::path subtitles = testing_support::MakeTempDir() / "words.srt";
  testing_support::WriteFileBytes(subtitles, "1\n00:00:00,000 --> 00:00:01,000\nhello\n\n");
  struct Case {
    const char* name;
    std::string source;
    int want;
    bool audioOnly;
    bool indexed;
  };
  const Case kCases[] = {
      {"mp4", FixturePath(Fixture::Mp4H264Aac).string(), TRAMINO_OK, false, false},
      {"transport stream needs an index", FixturePath(Fixture::TsH264Aac).string(), TRAMINO_OK, false, true},
      {"mp3 with a cover picture is sound", FixturePath(Fixture::Mp3WithCover).string(), TRAMINO_OK, true, true},
      {"wav is indexed by its demuxer's rule", FixturePath(Fixture::WavAudio).string(), TRAMINO_OK, true, true},
      {"subtitles alone are no media", subtitles.string(), TRAMINO_E_UNRECOGNISED, false, false},
      {"garbage", FixturePath(Fixture::Garbage).string(), TRAMINO_E_FORMAT, false, false},
      {"camera without a name", "Camera:", TRAMINO_E_OPEN_INPUT, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<IDecoder> decoder;
    ASSERT_EQ(tramino::OpenSource(c.source.c_str(), true, nullptr, &decoder), c.want);
    if (c.want != TRAMINO_OK) {
      EXPECT_EQ(decoder, nullptr);
      continue;
    }
    const tramino::MediaInfo& info = *decoder->GetMediaInfo();
    EXPECT_EQ(info.audioOnly, c.audioOnly);
    EXPECT_EQ(info.pixelFormat, c.audioOnly ? -1 : TRAMINO_PIX_YUV420P);
    EXPECT_EQ(info.IndexSize() > 0, c.indexed);
    EXPECT_TRUE(info.seekFlags & tramino::MediaInfo::kCanSeek);
    EXPECT_TRUE(info.HasUsableAudio()) << "every one of these files has sound";
    tramino::DestroyDecoder(decoder);
  }
}

TEST(FileProbe, AFileRewrittenOrReplacedIsProbedAnew) {
  namespace fs = std::filesystem;
  const fs::path file = testing_support::MakeTempDir() / "lesson.mp4";
  const auto facts = [&](int* width, bool* sound) {
    std::unique_ptr<IDecoder> decoder;
    EXPECT_EQ(tramino::OpenSource(file.string().c_str(), true, nullptr, &decoder), TRAMINO_OK);
    if (!decoder) return -1;
    const tramino::MediaInfo& info = *decoder->GetMediaInfo();
    const int duration = info.durationMs;
    *width = info.width;
    *sound = info.HasUsableAudio();
    tramino::DestroyDecoder(decoder);
    return duration;
  };
  int width = 0;
  bool sound = false;
  fs::copy_file(FixturePath(Fixture::Mp4H264Aac), file);
  EXPECT_NEAR(facts(&width, &sound), 4000, 100);
  EXPECT_NEAR(facts(&width, &sound), 4000, 100) << "the same file, asked again";
  EXPECT_TRUE(sound);

  // Rewritten in place with its old modification time put back: the same inode and times.
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  fs::copy_file(FixturePath(Fixture::RedMp4), file, fs::copy_options::overwrite_existing);
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  EXPECT_NEAR(facts(&width, &sound), 1000, 100);

  // Replaced by another file under the same name.
  const fs::path other = file.parent_path() / "other.mp4";
  fs::copy_file(FixturePath(Fixture::Mp4H264Silent), other);
  fs::rename(other, file);
  EXPECT_NEAR(facts(&width, &sound), 4000, 100);
  EXPECT_FALSE(sound);
}

TEST(Clip, LengthOnTheTimeline) {
  struct Case {
    const char* name;
    int start, end, speed;
    int want;
  };
  const Case kCases[] = {
      {"whole source", -1, -1, TRAMINO_SPEED_NORMAL, 4000},
      {"open end at x2", 1000, -1, TRAMINO_SPEED_DOUBLE, 1500},
      {"cut at x1/4", 1000, 3000, TRAMINO_SPEED_QUARTER, 8000},
      {"x3 truncates", 0, 1000, TRAMINO_SPEED_TRIPLE, 333},
  };
  CClip clip;
  ASSERT_EQ(clip.Open(FixturePath(Fixture::Mp4H264Silent).c_str(), true, nullptr), TRAMINO_OK);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(clip.SetInfoAndSpeed(c.start, c.end, 0, c.speed), TRAMINO_OK);
    int length = 0;
    ASSERT_EQ(clip.Length(&length), TRAMINO_OK);
    EXPECT_EQ(length, c.want);
  }
  CClip empty;
  int length = 0;
  EXPECT_EQ(empty.Length(&length), TRAMINO_E_NOT_STARTED);
  EXPECT_EQ(empty.StartAt(0, IDecoder::Mode::Direct), TRAMINO_E_NOT_STARTED);
}

TEST(Clip, CopiesShareTheSourceFacts) {
  CClip clip;
  ASSERT_EQ(clip.Open(FixturePath(Fixture::Mp4H264Silent).c_str(), true, nullptr), TRAMINO_OK);
  ASSERT_EQ(clip.SetInfoAndSpeed(500, 2500, 1000, TRAMINO_SPEED_HALF), TRAMINO_OK);
  std::unique_ptr<CClip> copy;
  ASSERT_EQ(clip.Clone(&copy), TRAMINO_OK);
  EXPECT_TRUE(clip.SameAs(copy.get()));
  EXPECT_EQ(copy->Decoder()->GetMediaInfo(), clip.Decoder()->GetMediaInfo());
  copy->SetVolume(10);
  EXPECT_FALSE(clip.SameAs(copy.get()));
  CClip none;
  EXPECT_EQ(none.Clone(&copy), TRAMINO_E_MISSING);
}

TEST(Volume, ScalesSamplesWithinTheirRange) {
  struct Case {
    const char* name;
    int volume;
    std::int16_t in;
    std::int16_t want;
  };
  const Case kCases[] = {
      {"50 leaves it", 50, 1000, 1000},  {"0 silences", 0, 1000, 0},     {"-5 acts as 0", -5, 1000, 0},
      {"25 halves", 25, 1000, 500},      {"100 triples", 100, 1000, 3000}, {"150 acts as 100", 150, 1000, 3000},
      {"clamped high", 100, 20000, 32767}, {"clamped low", 100, -20000, -32768},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::int16_t sample = c.in;
    tramino::ApplyVolume(reinterpret_cast<std::uint8_t*>(&sample), 2, TRAMINO_SAMPLE_S16, c.volume);
    EXPECT_EQ(sample, c.want);
  }
  float f = 0.25f;
  tramino::ApplyVolume(reinterpret_cast<std::uint8_t*>(&f), 4, TRAMINO_SAMPLE_FLTP, 100);
  EXPECT_FLOAT_EQ(f, 0.75f) << "floating-point sound is scaled as numbers, not as 16-bit words";
  std::uint8_t u8 = 138;
  tramino::ApplyVolume(&u8, 1, TRAMINO_SAMPLE_U8, 0);
  EXPECT_EQ(u8, 128) << "unsigned 8-bit silence sits in the middle";
}

}  // namespace
