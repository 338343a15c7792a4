// The media writer: encoder settings, each container with its codecs, timestamps, thinning,
// padding, chroma order, files without sound, bad pictures and failing output.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "media/Tramino.h"
#include "media/src/MediaWriter.h"
#include "media/src/MediaWriterSettings.h"
#include "tests/media/WriterReadBack.h"
#include "tests/support/TestHome.h"

namespace {

using media_test::ContainerFacts;
using media_test::ReadContainer;
using tramino::CImgConvert;
using tramino::CMediaWriter;
using Fill = CMediaWriter::FillSilence;
using Chroma = CMediaWriter::Chroma;

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// A planar 4:2:0 picture of one colour, chroma planes in the order the engine uses (V, U).
std::vector<std::uint8_t> SolidYuvVU(int width, int height, std::uint8_t y, std::uint8_t u, std::uint8_t v) {
  const std::size_t luma = static_cast<std::size_t>(width) * height;
  std::vector<std::uint8_t> picture(luma + luma / 2, y);
  std::fill(picture.begin() + static_cast<std::ptrdiff_t>(luma), picture.begin() + static_cast<std::ptrdiff_t>(luma + luma / 4), v);
  std::fill(picture.begin() + static_cast<std::ptrdiff_t>(luma + luma / 4), picture.end(), u);
  return picture;
}

FrameInfo PictureInfo(int format, int width, int height, int ptsMs, int durationMs = 40) {
  FrameInfo info{};
  info.format = format;
  info.ptsMs = ptsMs;
  info.durationMs = durationMs;
  info.width = width;
  info.height = height;
  return info;
}

FrameInfo SoundInfo(int ptsMs) {
  FrameInfo info{};
  info.format = TRAMINO_FORMAT_SOUND;
  info.ptsMs = ptsMs;
  return info;
}

class Writer : public testing::Test {
 protected:
  std::filesystem::path File(const std::string& name) { return m_dir / name; }

  // Pushes count grey pictures 40 ms apart starting at startMs.
  void PushPictures(CMediaWriter& writer, int count, int startMs = 0, Fill fill = Fill::No) {
    const auto picture = SolidYuvVU(kWidth, kHeight, 128, 128, 128);
    for (int i = 0; i < count; ++i) {
      const FrameInfo info = PictureInfo(TRAMINO_PIX_YUV420P, kWidth, kHeight, startMs + i * 40);
      ASSERT_EQ(writer.PushFrame(info, picture.data(), static_cast<int>(picture.size()), fill, Chroma::VU), TRAMINO_OK)
          << i;
    }
  }
  // Pushes silent encoder frames that end within durationMs.
  void PushSilence(CMediaWriter& writer, int durationMs) {
    int format = 0, channels = 0, rate = 0, samples = 0;
    ASSERT_TRUE(writer.GetAudioFormat(&format, &channels, &rate, &samples));
    for (std::int64_t done = 0; (done + samples) * 1000 / rate <= durationMs; done += samples) {
      ASSERT_EQ(writer.PushFrame(SoundInfo(static_cast<int>(done * 1000 / rate)), nullptr, 1, Fill::No, Chroma::UV),
                TRAMINO_OK);
    }
  }

  std::filesystem::path m_dir = testing_support::MakeTempDir("writer");
};

TEST(WriterSettings, QuantiserRangeFollowsTheCodec) {
  struct Case {
    const char* name;
    AVCodecID codec;
    int quality;
    int qmin;
  } const kCases[] = {
      {"mpeg4 best", AV_CODEC_ID_MPEG4, 100, 1},       {"mpeg4 middle", AV_CODEC_ID_MPEG4, 50, 12},
      {"mpeg4 worst", AV_CODEC_ID_MPEG4, 0, 25},       {"h264 best", AV_CODEC_ID_H264, 100, 23},
      {"h264 worst", AV_CODEC_ID_H264, 0, 33},         {"flv1 worst", AV_CODEC_ID_FLV1, 0, 12},
      {"flv1 best", AV_CODEC_ID_FLV1, 100, 2},         {"msmpeg4v3 worst", AV_CODEC_ID_MSMPEG4V3, 0, 30},
      {"msmpeg4v3 best", AV_CODEC_ID_MSMPEG4V3, 100, 5},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tramino::VideoQmin(c.codec, c.quality), c.qmin);
  }
}

TEST(WriterSettings, BitRateIsGivenOrComputed) {
  struct Case {
    const char* name;
    AVCodecID codec;
    int given;
    std::int64_t want;
  } const kCases[] = {
      {"mpeg4 computed", AV_CODEC_ID_MPEG4, 0, 1280LL * 720 * 25 * 12 / 150},
      {"msmpeg4v3 computed", AV_CODEC_ID_MSMPEG4V3, -5, 1280LL * 720 * 25 * 12 / 150},
      {"h264 computed", AV_CODEC_ID_H264, 0, 1280LL * 720 * 25 * 12 / 100},
      {"flv1 computed", AV_CODEC_ID_FLV1, 0, 1280LL * 720 * 25 * 12 / 100},
      {"given", AV_CODEC_ID_H264, 1, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tramino::VideoBitRate(c.codec, 1280, 720, 25, c.given), c.want);
  }
  EXPECT_STREQ(tramino::ContainerName(TRAMINO_CONTAINER_FLV_H264), "flv");
  EXPECT_STREQ(tramino::ContainerName(5), "avi");
  EXPECT_STREQ(tramino::ContainerName(-1), "avi");
  EXPECT_EQ(tramino::WriteErrorCode(AVERROR(ENOSPC)), TRAMINO_E_DISK_FULL);
  EXPECT_EQ(tramino::WriteErrorCode(AVERROR(EIO)), TRAMINO_E_WRITE);
}

TEST_F(Writer, EachContainerGetsItsCodecsAndPlaysForItsLength) {
  struct Case {
    const char* name;
    int container;
    const char* demuxer;  // start of the demuxer's name
    const char* video;
    const char* audio;
    int sampleFormat;
    int channels;
    int frameSamples;
  } const kCases[] = {
      {"mp4", TRAMINO_CONTAINER_MP4, "mov", "h264", "aac", TRAMINO_SAMPLE_FLTP, 2, 1024},
      {"avi", TRAMINO_CONTAINER_AVI, "avi", "mpeg4", "mp3", TRAMINO_SAMPLE_S32P, 1, 1152},
      {"flv", TRAMINO_CONTAINER_FLV, "flv", "flv1", "mp3", TRAMINO_SAMPLE_S32P, 1, 1152},
      {"asf", TRAMINO_CONTAINER_ASF, "asf", "msmpeg4v3", "wmav2", TRAMINO_SAMPLE_FLTP, 2, 2048},
      // What the join can copy into MP4.
      {"flv h264", TRAMINO_CONTAINER_FLV_H264, "flv", "h264", "aac", TRAMINO_SAMPLE_FLTP, 2, 1024},
      {"unknown type 7", 7, "avi", "mpeg4", "mp3", TRAMINO_SAMPLE_S32P, 1, 1152},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto path = File(std::string("out-") + std::to_string(c.container) + ".bin");
    CMediaWriter writer;
    ASSERT_EQ(writer.Open(c.container, kWidth, kHeight, 25, 50, path, 0, true), TRAMINO_OK);
    int format = -1, channels = 0, rate = 0, samples = 0;
    ASSERT_TRUE(writer.GetAudioFormat(&format, &channels, &rate, &samples));
    EXPECT_EQ(format, c.sampleFormat);
    EXPECT_EQ(channels, c.channels);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(samples, c.frameSamples);
    PushPictures(writer, 50);
    PushSilence(writer, 2000);
    ASSERT_EQ(writer.Close(CMediaWriter::CloseMode::Finish), TRAMINO_OK);

    const ContainerFacts facts = ReadContainer(path);
    ASSERT_TRUE(facts.opened);
    EXPECT_EQ(facts.format.rfind(c.demuxer, 0), 0u) << facts.format;
    EXPECT_EQ(facts.videoCodec, c.video);
    EXPECT_EQ(facts.audioCodec, c.audio);
    EXPECT_EQ(facts.width, kWidth);
    EXPECT_EQ(facts.height, kHeight);
    EXPECT_EQ(facts.videoPackets, 50);
    EXPECT_GT(facts.audioPackets, 0);

    const media_test::ProbeFacts probe = media_test::EngineProbe(path);
    ASSERT_EQ(probe.result, TRAMINO_OK);
    EXPECT_EQ(probe.width, kWidth);
    EXPECT_EQ(probe.height, kHeight);
    EXPECT_NEAR(probe.durationMs, 2000, 80);
    EXPECT_TRUE(probe.hasSound);
  }
}

// A sound stream that never receives anything must not hold the pictures back: the video
// queue fills up after ten packets and the writer has to write them alone.
TEST_F(Writer, PicturesAreWrittenWhenNoSoundEverArrives) {
  const auto path = File("nosound.mp4");
  CMediaWriter writer;
  ASSERT_EQ(writer.Open(TRAMINO_CONTAINER_MP4, kWidth, kHeight, 25, 50, path, 0, true), TRAMINO_OK);
  PushPictures(writer, 75);
  ASSERT_EQ(writer.Close(CMediaWriter::CloseMode::Finish), TRAMINO_OK);
  const ContainerFacts facts = ReadContainer(path);
  EXPECT_EQ(facts.videoPackets, 75);
  EXPECT_EQ(facts.audioPackets, 0);
}

TEST_F(Writer, SilenceFillKeepsTheSoundAsLongAsThePictures) {
  const auto path = File("silence.avi");
  CMediaWriter writer;
  ASSERT_EQ(writer.Open(TRAMINO_CONTAINER_AVI, kWidth, kHeight, 25, 50, path, 0, true), TRAMINO_OK);
  PushPictures(writer, 75, 0, Fill::Yes);
  ASSERT_EQ(writer.Close(CMediaWriter::CloseMode::Finish), TRAMINO_OK);
  const ContainerFacts facts = ReadContainer(path);
  EXPECT_EQ(facts.videoPackets, 75);
  EXPECT_NEAR(static_cast<double>(facts.audioEndMs), 3000.0, 100.0);
}

// Pictures without sound around a stretch whose sound comes with it (a timeline's track): the
// filled silence continues after that sound, so nothing later moves.
TEST_F(Writer, SilenceFillContinuesAfterSoundPushedBetween) {
  const auto path = File("silence-around-sound.mp4");
  CMediaWriter writer;
  ASSERT_EQ(writer.Open(TRAMINO_CONTAINER_MP4, kWidth, kHeight, 25, 50, path, 0, true), TRAMINO_OK);
  int format = 0, channels = 0, rate = 0, samples = 0;
  ASSERT_TRUE(writer.GetAudioFormat(&format, &channels, &rate, &samples));
  PushPictures(writer, 25, 0, Fill::Yes);
  std::int64_t done = 0;
  for (int i = 0; i < 25; ++i) {
    const int pictureMs = 1000 + i * 40;
    for (; (done + samples) * 1000 / rate <= pictureMs + 40; done += samples) {
      ASSERT_EQ(writer.PushFrame(SoundInfo(1000 + static_cast<int>(done * 1000 / rate)), nullptr, 1, Fill::No,
                                 Chroma::UV),
                TRAMINO_OK);
    }
    PushPictures(writer, 1, pictureMs, Fill::No);
  }
  PushPictures(writer, 25, 2000, Fill::Yes);
  ASSERT_EQ(writer.Close(CMediaWriter::CloseMode::Finish), TRAMINO_OK);
  const ContainerFacts facts = ReadContainer(path);
  EXPECT_EQ(facts.videoPackets, 75);
  EXPECT_NEAR(static_cast<double>(facts.audioEndMs), 3000.0, 100.0);
  EXPECT_NEAR(static_cast<double>(facts.audioMs), 3000.0, 100.0);
}

TEST_F(Writer, WithoutSoundTheFileHasPicturesOnly) {
  const auto path = File("pictures.flv");
  CMediaWriter writer;
  ASSERT_EQ(writer.Open(TRAMINO_CONTAINER_FLV, kWidth, kHeight, 25, 50, path, 0, false), TRAMINO_OK);
  EXPECT_FALSE(writer.GetAudioFormat(nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(writer.PushFrame(SoundInfo(0), nullptr, 1, Fill::No, Chroma::UV), TRAMINO_E_MISSING);
  PushPictures(writer, 25, 0, Fill::Yes);
  ASSERT_EQ(writer.Close(CMediaWriter::CloseMode::Finish), TRAMINO_OK);
  const ContainerFacts facts = ReadContainer(path);
  EXPECT_EQ(facts.videoPackets, 25);
  EXPECT_TRUE(facts.audioCodec.empty());
}

TEST_F(Writer, PicturesForTheSameOutputFrameAreDropped) {
  const auto path = File("same-frame.avi");
  CMediaWriter writer;
  ASSERT_EQ(writer.Open(TRAMINO_CONTAINER_AVI, kWidth, kHeight, 25, 50, path, 0, false), TRAMINO_OK);
  const auto picture = SolidYuvVU(kWidth, kHeight, 100, 128, 128);
  for (int ms : {0, 10, 40, 50, 80}) {
    EXPECT_EQ(writer.PushFrame(PictureInfo(TRAMINO_PIX_YUV420P, kWidth, kHeight, 1000 + ms, 10), picture.data(),
                               static_cast<int>(picture.size()), Fill::No, Chroma::VU),
              TRAMINO_OK);
  }
  ASSERT_EQ(writer.Close(CMediaWriter::CloseMode::Finish), TRAMINO_OK);
  EXPECT_EQ(ReadContainer(path).videoPackets, 3);
}

// The first time pushed is time 0 of the file, wherever it lies: a timeline may start below
// 0, and the next push must not take over as the first.
TEST_F(Writer, TheFirstTimeIsTimeZeroEvenBelowZero) {
  struct Case {
    const char* name;
    int startMs;
  } const kCases[] = {
      {"one picture before 0", -40},
      {"a second before 0", -1000},
      {"just before 0", -1},
      {"at 0", 0},
      {"later", 5000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto path = File("negative.mp4");
    CMediaWriter writer;
    ASSERT_EQ(writer.Open(TRAMINO_CONTAINER_MP4, kWidth, kHeight, 25, 50, path, 0, true), TRAMINO_OK);
    PushPictures(writer, 5, c.startMs);
    // Two sound frames a second apart: the second one belongs one second into the file.
    ASSERT_EQ(writer.PushFrame(SoundInfo(c.startMs), nullptr, 1, Fill::No, Chroma::UV), TRAMINO_OK);
    ASSERT_EQ(writer.PushFrame(SoundInfo(c.startMs + 1000), nullptr, 1, Fill::No, Chroma::UV), TRAMINO_OK);
    ASSERT_EQ(writer.Close(CMediaWriter::CloseMode::Finish), TRAMINO_OK);
    const ContainerFacts facts = ReadContainer(path);
    EXPECT_EQ(facts.videoPackets, 5);
    EXPECT_EQ(facts.videoEndMs, 200);
    EXPECT_NEAR(static_cast<double>(facts.audioEndMs), 1023.0, 30.0);
  }
}

TEST_F(Writer, MinimumIntervalThinsThePictures) {
  const auto path = File("thin.mp4");
  CMediaWriter writer;
  writer.SetMinFrameInterval(100);
  ASSERT_EQ(writer.Open(TRAMINO_CONTAINER_MP4, kWidth, kHeight, 10, 50, path, 0, false), TRAMINO_OK);
  PushPictures(writer, 50);  // 2 s at 25 fps: one in three is kept
  ASSERT_EQ(writer.Close(CMediaWriter::CloseMode::Finish), TRAMINO_OK);
  const ContainerFacts facts = ReadContainer(path);
  EXPECT_EQ(facts.videoPackets, 17);
  EXPECT_NEAR(static_cast<double>(facts.videoEndMs), 2000.0, 100.0);
}

TEST_F(Writer, OtherSizesArePaddedToTheAspectUnlessStretched) {
  struct Case {
    const char* name;
    CImgConvert::Stretch stretch;
    bool barsAtTheSides;
  } const kCases[] = {
      {"keep aspect", CImgConvert::Stretch::Keep, true},
      {"stretch", CImgConvert::Stretch::Never, false},
  };
  // A white 4:3 picture into a 16:9 file.
  const auto white = SolidYuvVU(kWidth, kHeight, 235, 128, 128);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto path = File(std::string(c.name) + ".mp4");
    CMediaWriter writer(c.stretch);
    ASSERT_EQ(writer.Open(TRAMINO_CONTAINER_MP4, 640, 360, 25, 100, path, 0, false), TRAMINO_OK);
    for (int i = 0; i < 5; ++i) {
      ASSERT_EQ(writer.PushFrame(PictureInfo(TRAMINO_PIX_YUV420P, kWidth, kHeight, i * 40), white.data(),
                                 static_cast<int>(white.size()), Fill::No, Chroma::VU),
                TRAMINO_OK);
    }
    ASSERT_EQ(writer.Close(CMediaWriter::CloseMode::Finish), TRAMINO_OK);
    const media_test::Picture picture = media_test::FirstPicture(path);
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 360);
    EXPECT_GT(picture.Luma(320, 180), 200);
    if (c.barsAtTheSides) {
      EXPECT_LT(picture.Luma(8, 180), 40);
      EXPECT_LT(picture.Luma(631, 180), 40);
    } else {
      EXPECT_GT(picture.Luma(8, 180), 200);
    }
  }
}

TEST_F(Writer, ColoursSurviveEitherChromaOrderAndRgbPictures) {
  // Pure red: Y 81, U 90, V 240 (BT.601 limited range).
  const auto redVU = SolidYuvVU(kWidth, kHeight, 81, 90, 240);
  auto redUV = redVU;
  const std::size_t luma = static_cast<std::size_t>(kWidth) * kHeight;
  std::swap_ranges(redUV.begin() + static_cast<std::ptrdiff_t>(luma),
                   redUV.begin() + static_cast<std::ptrdiff_t>(luma + luma / 4),
                   redUV.begin() + static_cast<std::ptrdiff_t>(luma + luma / 4));
  std::vector<std::uint8_t> redBgr(luma * 3);
  for (std::size_t i = 0; i < luma; ++i) redBgr[i * 3 + 2] = 255;

  struct Case {
    const char* name;
    int format;
    const std::vector<std::uint8_t>* pixels;
    Chroma chroma;
  } const kCases[] = {
      {"yuv V before U", TRAMINO_PIX_YUV420P, &redVU, Chroma::VU},
      {"yuv U before V", TRAMINO_PIX_YUV420P, &redUV, Chroma::UV},
      {"rgb24 with VU", TRAMINO_PIX_RGB24, &redBgr, Chroma::VU},
      {"rgb24 with UV", TRAMINO_PIX_RGB24, &redBgr, Chroma::UV},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto path = File("red.mp4");
    CMediaWriter writer;
    ASSERT_EQ(writer.Open(TRAMINO_CONTAINER_MP4, kWidth, kHeight, 25, 100, path, 0, false), TRAMINO_OK);
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(writer.PushFrame(PictureInfo(c.format, kWidth, kHeight, i * 40), c.pixels->data(),
                                 static_cast<int>(c.pixels->size()), Fill::No, c.chroma),
                TRAMINO_OK);
    }
    ASSERT_EQ(writer.Close(CMediaWriter::CloseMode::Finish), TRAMINO_OK);
    const media_test::Picture picture = media_test::FirstPicture(path);
    ASSERT_EQ(picture.width, kWidth);
    EXPECT_NEAR(picture.V(80, 60), 240, 12);
    EXPECT_NEAR(picture.U(80, 60), 90, 12);
  }
}

TEST_F(Writer, BadPicturesAreRefused) {
  const auto path = File("bad.avi");
  CMediaWriter writer;
  const auto picture = SolidYuvVU(kWidth, kHeight, 128, 128, 128);
  const int bytes = static_cast<int>(picture.size());
  EXPECT_EQ(writer.PushFrame(PictureInfo(TRAMINO_PIX_YUV420P, kWidth, kHeight, 0), picture.data(), bytes, Fill::No,
                             Chroma::VU),
            TRAMINO_E_MISSING)
      << "closed writer";
  ASSERT_EQ(writer.Open(TRAMINO_CONTAINER_AVI, kWidth, kHeight, 25, 50, path, 0, false), TRAMINO_OK);
  struct Case {
    const char* name;
    FrameInfo info;
    const std::uint8_t* data;
    int bytes;
  } const kCases[] = {
      {"no data", PictureInfo(TRAMINO_PIX_YUV420P, kWidth, kHeight, 0), nullptr, 0},
      {"width 0", PictureInfo(TRAMINO_PIX_YUV420P, 0, kHeight, 0), picture.data(), bytes},
      {"height 0", PictureInfo(TRAMINO_PIX_YUV420P, kWidth, 0, 0), picture.data(), bytes},
      {"format -1", PictureInfo(-1, kWidth, kHeight, 0), picture.data(), bytes},
      {"unknown format", PictureInfo(99, kWidth, kHeight, 0), picture.data(), bytes},
      {"buffer too short", PictureInfo(TRAMINO_PIX_YUV420P, kWidth, kHeight, 0), picture.data(), bytes - 1},
      {"rgb buffer too short", PictureInfo(TRAMINO_PIX_RGB24, kWidth, kHeight, 0), picture.data(), bytes},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(writer.PushFrame(c.info, c.data, c.bytes, Fill::No, Chroma::VU), TRAMINO_E_ARGUMENT);
  }
  EXPECT_EQ(writer.Close(CMediaWriter::CloseMode::Finish), TRAMINO_OK);
}

// A relative name such as "pipe:1.avi" would otherwise be FFmpeg's pipe protocol (the
// program's standard output).
TEST_F(Writer, NamesThatLookLikeUrlsAreFiles) {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(m_dir);
  CMediaWriter writer;
  const int opened = writer.Open(TRAMINO_CONTAINER_AVI, kWidth, kHeight, 25, 50, "pipe:1.avi", 0, false);
  if (opened == TRAMINO_OK) PushPictures(writer, 5);
  const int closed = writer.Close(CMediaWriter::CloseMode::Finish);
  std::filesystem::current_path(previous);
  ASSERT_EQ(opened, TRAMINO_OK);
  EXPECT_EQ(closed, TRAMINO_OK);
  EXPECT_EQ(ReadContainer("file:" + (m_dir / "pipe:1.avi").string()).videoPackets, 5);
}

TEST_F(Writer, FileWithoutAnyFrameIsStillFinished) {
  const auto path = File("empty.avi");
  CMediaWriter writer;
  ASSERT_EQ(writer.Open(TRAMINO_CONTAINER_AVI, kWidth, kHeight, 25, 50, path, 0, true), TRAMINO_OK);
  EXPECT_EQ(writer.Close(CMediaWriter::CloseMode::Finish), TRAMINO_OK);
  EXPECT_TRUE(ReadContainer(path).opened);
  EXPECT_EQ(writer.Close(CMediaWriter::CloseMode::Finish), TRAMINO_OK) << "second close";
}

TEST_F(Writer, OutputThatCannotBeWrittenIsReported) {
  CMediaWriter writer;
  EXPECT_EQ(writer.Open(TRAMINO_CONTAINER_MP4, kWidth, kHeight, 25, 50, File("missing") / "out.mp4", 0, true),
            TRAMINO_E_FILE_OPEN);
  EXPECT_FALSE(writer.IsOpen());
  if (std::filesystem::exists("/dev/full")) {
    for (int container : {TRAMINO_CONTAINER_AVI, TRAMINO_CONTAINER_MP4, TRAMINO_CONTAINER_FLV,
                          TRAMINO_CONTAINER_ASF}) {
      SCOPED_TRACE(container);
      EXPECT_EQ(writer.Open(container, kWidth, kHeight, 25, 50, "/dev/full", 0, true), TRAMINO_E_DISK_FULL);
      EXPECT_FALSE(writer.IsOpen());
    }
  }
  EXPECT_EQ(writer.Open(TRAMINO_CONTAINER_MP4, kWidth, kHeight, 0, 50, File("nofps.mp4"), 0, false),
            TRAMINO_E_ENCODER_OPEN);
  EXPECT_FALSE(std::filesystem::exists(File("nofps.mp4")));
}

// Writes noise pictures into a file that may not grow past 64 KiB; 0 when both the pushes and
// Close reported the failed write.
int WriteIntoTooSmallRoom(const std::filesystem::path& path) {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = 64 * 1024;
  setrlimit(RLIMIT_FSIZE, &limit);
  CMediaWriter writer;
  if (writer.Open(TRAMINO_CONTAINER_AVI, kWidth, kHeight, 25, 100, path, 4000000, false) != TRAMINO_OK) return 90;
  // Noise does not compress: every picture is large.
  std::mt19937 random(7);
  std::vector<std::uint8_t> noise(static_cast<std::size_t>(kWidth) * kHeight * 3 / 2);
  int refused = 0;
  for (int i = 0; i < 100; ++i) {
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());
    const int r = writer.PushFrame(PictureInfo(TRAMINO_PIX_YUV420P, kWidth, kHeight, i * 40), noise.data(),
                                   static_cast<int>(noise.size()), Fill::No, Chroma::VU);
    if (r != TRAMINO_OK) refused = r;
  }
  const int closed = writer.Close(CMediaWriter::CloseMode::Finish);
  return refused == TRAMINO_E_WRITE && closed == TRAMINO_E_WRITE ? 0 : 100 + closed;
}

// A write that fails while the writer thread is writing makes the pushes and Close report it,
// and the file is either finished or gone, never left half written.
TEST_F(Writer, FailingWritesAreReportedAndLeaveNoBrokenFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto path = File("limited.avi");
  EXPECT_EXIT(_exit(WriteIntoTooSmallRoom(path)), testing::ExitedWithCode(0), "");
  if (std::filesystem::exists(path)) {
    EXPECT_TRUE(ReadContainer(path).opened);
  }
}

}  // namespace
