// Exports through the interface: timelines of several clips with an audio track into every
// container, timelines without sound, stopping and abandoning an export, and the progress and
// end reports an export runner follows.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/Tramino.h"
#include "tests/media/MediaFixtures.h"
#include "tests/media/WriterReadBack.h"
#include "tests/support/TestHome.h"

namespace {

using media_test::Fixture;
using media_test::FixturePath;
using Clock = std::chrono::steady_clock;

// What the exporter reports while it runs.
struct Reports {
  std::atomic<int> ends{0};
  std::atomic<int> endResult{-1};
  std::atomic<void*> endHandle{nullptr};
  std::atomic<void*> endUser{nullptr};
  std::atomic<int> endExtra{-1};
  std::atomic<int> sizeReports{0};
  std::atomic<void*> sizeHandle{nullptr};

  static int32_t OnEnd(void* handle, int32_t result, void* user, int32_t extra) {
    auto* self = static_cast<Reports*>(user);
    self->endHandle = handle;
    self->endUser = user;
    self->endExtra = extra;
    self->endResult = result;
    ++self->ends;
    return 0;
  }
  static void OnSize(void* handle, void* user) {
    auto* self = static_cast<Reports*>(user);
    self->sizeHandle = handle;
    ++self->sizeReports;
  }
};

class Export : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Tramino_InitLib(), TRAMINO_OK);
    ASSERT_EQ(Tramino_GetNewInstance(TRAMINO_EXPORTER, &m_exporter), TRAMINO_OK);
    ASSERT_EQ(Tramino_RegTaskJsCB(m_exporter, &Reports::OnEnd, &m_reports, 77), TRAMINO_OK);
    ASSERT_EQ(Tramino_RegVSizeCB(m_exporter, &Reports::OnSize, &m_reports), TRAMINO_OK);
  }
  void TearDown() override {
    Tramino_FreeInstance(&m_exporter);
    Tramino_FiniLib();
  }

  // A video clip cut to its first cutMs.
  CClip* AddVideo(Fixture fixture, int cutMs) {
    CClip* clip = nullptr;
    const std::string path = FixturePath(fixture).string();
    EXPECT_EQ(Tramino_AddVFile(m_exporter, path.c_str(), 3, 50, &clip, 1, 1, 0), TRAMINO_OK) << path;
    if (clip) {
      EXPECT_EQ(Tramino_SetInfo(m_exporter, clip, 0, cutMs, -1), TRAMINO_OK);
    }
    return clip;
  }
  CClip* AddTrackAudio(Fixture fixture, int timelineStartMs) {
    CClip* clip = nullptr;
    const std::string path = FixturePath(fixture).string();
    EXPECT_EQ(Tramino_AddAFile(m_exporter, 1, path.c_str(), 3, 50, &clip, 1, 1, 0), TRAMINO_OK) << path;
    if (clip) {
      EXPECT_EQ(Tramino_SetInfo(m_exporter, clip, -1, -1, timelineStartMs), TRAMINO_OK);
    }
    return clip;
  }
  void SetOutput(int container, const std::filesystem::path& file, int outWidth = 0, int outHeight = 0) {
    OutVParam params{};
    params.recordAudio = 1;
    params.micDevice = -1;
    params.micVolume = -1;
    params.outWidth = outWidth;
    params.outHeight = outHeight;
    ASSERT_EQ(Tramino_SetOutVParam(m_exporter, &params, 60, 0), TRAMINO_OK);
    ASSERT_EQ(Tramino_SetOutMediaTypeXxFileName(m_exporter, container, file.string().c_str()), TRAMINO_OK);
  }
  // Waits for the end report, polling the position as an export runner does.
  bool WaitForEnd(std::vector<int>* positions = nullptr) {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (m_reports.ends == 0 && Clock::now() < deadline) {
      if (positions) {
        int32_t ms = 0;
        if (Tramino_GetCurPosTime(m_exporter, &ms) == TRAMINO_OK) positions->push_back(ms);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    return m_reports.ends > 0;
  }

  void* m_exporter = nullptr;
  Reports m_reports;
  std::filesystem::path m_dir = testing_support::MakeTempDir("export");
};

// Three clips of one second (the second with MPEG-4 pictures and MP3 sound, the third without
// sound), a gap of one second between the first two, and an audio track that starts after 1.5 s
// of silence.
TEST_F(Export, TimelineWithAnAudioTrackGoesIntoEveryContainer) {
  struct Case {
    const char* name;
    int container;
    int outWidth;
    int outHeight;
    int wantWidth;
    int wantHeight;
  } const kCases[] = {
      {"mp4 at the source's size", TRAMINO_CONTAINER_MP4, 0, 0, 320, 240},
      {"avi rounded up to 16", TRAMINO_CONTAINER_AVI, 300, 200, 304, 208},
      {"flv", TRAMINO_CONTAINER_FLV, 0, 0, 320, 240},
      {"asf", TRAMINO_CONTAINER_ASF, 176, 144, 176, 144},
  };
  ASSERT_TRUE(AddVideo(Fixture::Mp4H264Aac, 1000));
  CClip* gap = nullptr;
  ASSERT_EQ(Tramino_AddVFile(m_exporter, "BlankSource:1000:320:240", 3, 50, &gap, 1, 1, 0), TRAMINO_OK);
  ASSERT_TRUE(AddVideo(Fixture::AviMpeg4Mp3, 1000));
  ASSERT_TRUE(AddVideo(Fixture::Mp4H264Silent, 1000));
  ASSERT_TRUE(AddTrackAudio(Fixture::WavAudio, 1500));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_reports.ends = 0;
    const auto file = m_dir / (std::string("timeline-") + std::to_string(c.container));
    SetOutput(c.container, file, c.outWidth, c.outHeight);
    ASSERT_EQ(Tramino_Run(m_exporter, nullptr, 0, 0, 0, 0), TRAMINO_OK);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(m_reports.endResult, TRAMINO_OK);
    ASSERT_EQ(Tramino_Stop(m_exporter, 0), TRAMINO_OK);

    int32_t width = 0, height = 0, period = 0, bitRate = 0, duration = 0;
    ASSERT_EQ(Tramino_GetFileInfo(file.string().c_str(), &width, &height, &period, &bitRate, &duration), 1);
    EXPECT_EQ(width, c.wantWidth);
    EXPECT_EQ(height, c.wantHeight);
    EXPECT_EQ(period, 40);
    // The file lasts as long as its longer stream, the pictures here; sound comes in whole
    // encoder frames (up to 46 ms each) and its encoder adds a little at the start.
    EXPECT_GE(duration, 4000 - 40);
    EXPECT_LE(duration, 4000 + 350);
    const media_test::ContainerFacts facts = media_test::ReadContainer(file);
    // 25 pictures a second, less one: the AVI file has no picture at 40 ms (its encoder
    // skipped it).
    EXPECT_EQ(facts.videoPackets, 99);
    // A clip ends before its cut end, so the last picture starts one frame before 4000 ms
    // (AVI, which stores no presentation times, reads back one frame later).
    EXPECT_NEAR(static_cast<double>(facts.lastVideoMs), 3960.0, 40.0);
    EXPECT_FALSE(facts.audioCodec.empty());
    EXPECT_GT(facts.audioPackets, 0);
    // Clip sound, silence and track sound fill the whole timeline, give or take a frame or two
    // (the encoder's first block included).
    EXPECT_NEAR(static_cast<double>(facts.audioMs), 4000.0, 80.0);
  }
}

TEST_F(Export, TimelineWithoutSoundFinishesWithPicturesOnly) {
  ASSERT_TRUE(AddVideo(Fixture::Mp4H264Silent, 2000));
  const auto file = m_dir / "silent.mp4";
  SetOutput(TRAMINO_CONTAINER_MP4, file);
  ASSERT_EQ(Tramino_Run(m_exporter, nullptr, 0, 0, 0, 0), TRAMINO_OK);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(m_reports.endResult, TRAMINO_OK);
  ASSERT_EQ(Tramino_Stop(m_exporter, 0), TRAMINO_OK);
  const media_test::ContainerFacts facts = media_test::ReadContainer(file);
  EXPECT_NEAR(facts.videoPackets, 50, 1);
  EXPECT_TRUE(facts.audioCodec.empty());
}

TEST_F(Export, GrabbingAPictureFirstKeepsTheClipsSound) {
  CClip* clip = AddVideo(Fixture::Mp4H264Aac, 1000);
  ASSERT_TRUE(clip);
  FrameInfo info{};
  void* picture = nullptr;
  int32_t bytes = 0;
  ASSERT_EQ(Tramino_GetVFileFirstFrame(m_exporter, clip, &info, &picture, &bytes), TRAMINO_OK);
  Tramino_FreeBuf(&picture);
  const auto file = m_dir / "grabbed.mp4";
  SetOutput(TRAMINO_CONTAINER_MP4, file);
  ASSERT_EQ(Tramino_Run(m_exporter, nullptr, 0, 0, 0, 0), TRAMINO_OK);
  ASSERT_TRUE(WaitForEnd());
  ASSERT_EQ(Tramino_Stop(m_exporter, 0), TRAMINO_OK);
  const media_test::ContainerFacts facts = media_test::ReadContainer(file);
  EXPECT_EQ(facts.videoPackets, 25);
  EXPECT_FALSE(facts.audioCodec.empty()) << "the grab switched the clip's sound off for good";
  EXPECT_NEAR(static_cast<double>(facts.audioEndMs), 1000.0, 24.0);
}

TEST_F(Export, ProgressClimbsToTheEndAndReportsCarryTheExportersHandle) {
  ASSERT_TRUE(AddVideo(Fixture::Mp4H264Aac, 2000));
  ASSERT_TRUE(AddVideo(Fixture::Mp4H264Silent, 1000));
  SetOutput(TRAMINO_CONTAINER_MP4, m_dir / "progress.mp4");
  ASSERT_EQ(Tramino_Run(m_exporter, nullptr, 0, 0, 0, 0), TRAMINO_OK);
  std::vector<int> positions;
  ASSERT_TRUE(WaitForEnd(&positions));
  int32_t total = 0;
  ASSERT_EQ(Tramino_GetCsTotalTimes(m_exporter, &total), TRAMINO_OK);
  EXPECT_EQ(total, 3000);
  int32_t last = 0;
  ASSERT_EQ(Tramino_GetCurPosTime(m_exporter, &last), TRAMINO_OK);
  positions.push_back(last);
  for (std::size_t i = 1; i < positions.size(); ++i) ASSERT_GE(positions[i], positions[i - 1]) << i;
  // The position is the last written picture's time less 300 ms; the last picture starts at
  // most one frame before the end.
  EXPECT_GE(last + 300, total - 40);
  EXPECT_LE(last + 300, total);
  EXPECT_EQ(m_reports.endHandle, m_exporter);
  EXPECT_EQ(m_reports.endUser, &m_reports);
  EXPECT_EQ(m_reports.endExtra, 0);
  EXPECT_GE(m_reports.sizeReports, 1);
  EXPECT_EQ(m_reports.sizeHandle, m_exporter);
  EXPECT_EQ(Tramino_Stop(m_exporter, 0), TRAMINO_OK);
}

TEST_F(Export, StoppingEarlyFinishesOrAbandonsTheFile) {
  struct Case {
    const char* name;
    int flag;
  } const kCases[] = {{"finish", 0}, {"abandon", 1}};
  ASSERT_TRUE(AddVideo(Fixture::Mp4H264Aac, 4000));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_reports.ends = 0;
    const auto file = m_dir / (std::string(c.name) + ".mp4");
    SetOutput(TRAMINO_CONTAINER_MP4, file);
    ASSERT_EQ(Tramino_Run(m_exporter, nullptr, 0, 0, 0, 0), TRAMINO_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(Tramino_Stop(m_exporter, c.flag), TRAMINO_OK);
    // Nothing is written once the stop has returned.
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    ASSERT_FALSE(ec);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(std::filesystem::file_size(file), size);
    const media_test::ContainerFacts facts = media_test::ReadContainer(file);
    EXPECT_TRUE(facts.opened);
    EXPECT_LT(facts.videoPackets, 100);
  }
  // The exporter is idle again and exports the whole clip.
  m_reports.ends = 0;
  const auto file = m_dir / "again.mp4";
  SetOutput(TRAMINO_CONTAINER_MP4, file);
  ASSERT_EQ(Tramino_Run(m_exporter, nullptr, 0, 0, 0, 0), TRAMINO_OK);
  ASSERT_TRUE(WaitForEnd());
  ASSERT_EQ(Tramino_Stop(m_exporter, 0), TRAMINO_OK);
  EXPECT_NEAR(media_test::ReadContainer(file).videoPackets, 100, 1);
}

TEST_F(Export, RunRefusesWhatCannotBeExported) {
  SetOutput(TRAMINO_CONTAINER_MP4, m_dir / "empty.mp4");
  EXPECT_EQ(Tramino_Run(m_exporter, nullptr, 0, 0, 0, 0), TRAMINO_E_NOT_STARTED) << "empty clip list";
  ASSERT_TRUE(AddVideo(Fixture::Mp4H264Silent, 1000));
  SetOutput(TRAMINO_CONTAINER_MP4, m_dir / "missing" / "out.mp4");
  EXPECT_EQ(Tramino_Run(m_exporter, nullptr, 0, 0, 0, 0), TRAMINO_E_FILE_OPEN);
  EXPECT_EQ(Tramino_Pause(m_exporter, 1), TRAMINO_OK);
  EXPECT_EQ(Tramino_SeekPTimeXxStartPlay(m_exporter, 500), TRAMINO_OK);
  EXPECT_EQ(Tramino_Refresh(m_exporter), TRAMINO_E_NOT_SUPPORTED);
  EXPECT_EQ(Tramino_Stop(m_exporter, 0), TRAMINO_OK);
}

}  // namespace
