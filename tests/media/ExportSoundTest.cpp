// An export keeps the whole sound of every clip, whichever of its threads runs behind: the
// pictures (a slow picture consumer), the sound (the pictures reach the clip's end first) or
// the thread that started the export. The exporter's test seams hold one thread while the
// others go on, so that each order happens on every run instead of only on a loaded machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/Tramino.h"
#include "media/src/Clip.h"
#include "media/src/write/Exporter.h"
#include "tests/media/MediaFixtures.h"
#include "tests/media/WriterReadBack.h"
#include "tests/support/TestHome.h"

namespace {

using media_test::Fixture;
using media_test::FixturePath;

constexpr int kClipMs = 1000;
constexpr int kFrameMs = 40;
// One sound block of the writer's AAC encoder lasts 1024 samples at 44.1 kHz, about 23 ms.
constexpr int kBlockMs = 24;
// Only a broken engine keeps a held thread waiting this long.
constexpr auto kPatience = std::chrono::seconds(10);

enum class Lag {
  None,
  Pictures,  // every picture takes a while to write
  Sound,     // a clip's sound waits until its pictures have reached the clip's end
  Run,       // the thread that started the export goes on only after the export has ended
};

// Sits in the exporter's seams and end report: holds the lagging thread and notes the order in
// which pictures and sound reach the writer. Every clip lasts kClipMs on the timeline.
class Pacer {
 public:
  explicit Pacer(Lag lag) : m_lag(lag) {}

  tramino::CExporter::Seams Seams() {
    return {[this] { OnStarted(); }, [this](const FrameInfo& info) { OnFrame(info); }};
  }
  static std::int32_t OnEnd(void*, std::int32_t result, void* user, std::int32_t) {
    auto* self = static_cast<Pacer*>(user);
    std::lock_guard guard(self->m_lock);
    self->m_ended = true;
    self->m_endResult = result;
    self->m_changed.notify_all();
    return 0;
  }

  bool WaitForEnd() {
    std::unique_lock guard(m_lock);
    return m_changed.wait_for(guard, kPatience, [this] { return m_ended; });
  }
  int EndResult() {
    std::lock_guard guard(m_lock);
    return m_endResult;
  }
  bool GaveUpWaiting() {
    std::lock_guard guard(m_lock);
    return m_gaveUp;
  }
  // The sound blocks in the order they reached the writer.
  std::vector<FrameInfo> Sound() {
    std::lock_guard guard(m_lock);
    return m_sound;
  }

 private:
  static int LastPictureOf(int clip) { return clip * kClipMs + kClipMs - kFrameMs; }

  void OnStarted() {
    if (m_lag != Lag::Run) return;
    std::unique_lock guard(m_lock);
    if (!m_changed.wait_for(guard, kPatience, [this] { return m_ended; })) m_gaveUp = true;
  }

  void OnFrame(const FrameInfo& info) {
    if (info.format != TRAMINO_FORMAT_SOUND) {
      if (m_lag == Lag::Pictures) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::lock_guard guard(m_lock);
      m_lastPicture = std::max(m_lastPicture, info.ptsMs);
      m_changed.notify_all();
      return;
    }
    std::unique_lock guard(m_lock);
    if (m_lag == Lag::Sound) {
      // Held until the pictures of the clip that is playing have reached its end. A block
      // whose time lies in a later clip is either that clip's sound coming before its first
      // picture (the clip that played is done: it goes on) or the playing clip's sound running
      // over its end (it waits like the rest).
      const int playing = m_lastPicture < 0 ? 0 : m_lastPicture / kClipMs;
      const int clip = std::min(info.ptsMs / kClipMs, playing);
      if (!m_changed.wait_for(guard, kPatience, [&] { return m_lastPicture >= LastPictureOf(clip); })) m_gaveUp = true;
    }
    m_sound.push_back(info);
  }

  const Lag m_lag;
  std::mutex m_lock;
  std::condition_variable m_changed;
  // Guarded by m_lock:
  int m_lastPicture = -1;
  std::vector<FrameInfo> m_sound;
  bool m_ended = false;
  int m_endResult = -1;
  bool m_gaveUp = false;
};

// The sound reached the writer in order and without a hole, each block inside its own clip:
// sound that ran over a clip's end would push the next clip's sound back.
void ExpectSoundInOrder(const std::vector<FrameInfo>& sound, int timelineMs) {
  ASSERT_FALSE(sound.empty());
  EXPECT_LT(sound.front().ptsMs, kBlockMs);
  for (std::size_t i = 0; i < sound.size(); ++i) {
    const FrameInfo& block = sound[i];
    ASSERT_LE(block.ptsMs % kClipMs + block.durationMs, kClipMs) << "block at " << block.ptsMs;
    if (i == 0) continue;
    ASSERT_GT(block.ptsMs, sound[i - 1].ptsMs) << "block " << i;
    ASSERT_LE(block.ptsMs - sound[i - 1].ptsMs, 2 * kBlockMs) << "block " << i;
  }
  EXPECT_GE(sound.back().ptsMs, timelineMs - 2 * kBlockMs);
}

class ExportSound : public testing::Test {
 protected:
  void AddClip(Fixture fixture) {
    tramino::CClip* clip = nullptr;
    const std::string path = FixturePath(fixture).string();
    ASSERT_EQ(m_exporter.AddVideoClip(path.c_str(), true, true, 0, &clip), TRAMINO_OK) << path;
    ASSERT_EQ(clip->SetInfo(0, kClipMs, -1), TRAMINO_OK);
  }

  // Exports the timeline into an MP4 file with the pacer in the seams.
  media_test::ContainerFacts Export(Pacer& pacer, const std::string& name) {
    const std::filesystem::path file = m_dir / (name + ".mp4");
    const OutVParam params = tramino::DefaultOutVParam();
    EXPECT_EQ(m_exporter.SetOutput(&params, 60, false), TRAMINO_OK);
    EXPECT_EQ(m_exporter.SetOutputFile(TRAMINO_CONTAINER_MP4, file.string().c_str()), TRAMINO_OK);
    EXPECT_EQ(m_exporter.RegTaskJsCB(&Pacer::OnEnd, &pacer, 0), TRAMINO_OK);
    m_exporter.SetSeams(pacer.Seams());
    const int run = m_exporter.RunExport(nullptr);
    EXPECT_EQ(run, TRAMINO_OK);
    if (run == TRAMINO_OK) {
      EXPECT_TRUE(pacer.WaitForEnd());
    }
    EXPECT_EQ(m_exporter.StopExport(0), TRAMINO_OK);
    m_exporter.SetSeams({});
    return media_test::ReadContainer(file);
  }

  tramino::CExporter m_exporter;
  std::filesystem::path m_dir = testing_support::MakeTempDir("export-sound");
};

TEST_F(ExportSound, EveryClipKeepsItsWholeSoundWhicheverThreadLags) {
  const std::vector<Fixture> kOneClip = {Fixture::Mp4H264Aac};
  // AAC, MP3 and AAC sound again after the MP3.
  const std::vector<Fixture> kThreeClips = {Fixture::Mp4H264Aac, Fixture::AviMpeg4Mp3, Fixture::Mp4H264Aac};
  struct Case {
    const char* name;
    const std::vector<Fixture>* clips;
    Lag lag;
  } const kCases[] = {
      {"one clip", &kOneClip, Lag::None},
      {"one clip, slow pictures", &kOneClip, Lag::Pictures},
      {"one clip, pictures at the end first", &kOneClip, Lag::Sound},
      {"one clip, slow start", &kOneClip, Lag::Run},
      {"three clips", &kThreeClips, Lag::None},
      {"three clips, slow pictures", &kThreeClips, Lag::Pictures},
      {"three clips, pictures at each end first", &kThreeClips, Lag::Sound},
      {"three clips, slow start", &kThreeClips, Lag::Run},
  };
  int row = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(m_exporter.DeleteAllClips(), TRAMINO_OK);
    for (const Fixture fixture : *c.clips) AddClip(fixture);
    const int timelineMs = static_cast<int>(c.clips->size()) * kClipMs;
    Pacer pacer(c.lag);
    const media_test::ContainerFacts facts = Export(pacer, "row" + std::to_string(row++));
    EXPECT_EQ(pacer.EndResult(), TRAMINO_OK);
    EXPECT_FALSE(pacer.GaveUpWaiting());

    ExpectSoundInOrder(pacer.Sound(), timelineMs);

    // The file holds the whole timeline in both streams: the sound ends within a block of the
    // pictures, and all of it (with the block the encoder puts first) lasts as long within a
    // frame or two.
    EXPECT_EQ(facts.videoEndMs, timelineMs);
    EXPECT_NEAR(static_cast<double>(facts.audioEndMs), static_cast<double>(facts.videoEndMs), kBlockMs);
    EXPECT_NEAR(static_cast<double>(facts.audioMs), static_cast<double>(timelineMs), 2.0 * kFrameMs);
  }
}

}  // namespace
