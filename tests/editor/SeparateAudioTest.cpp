// Separating the sound of a video block with the real recorder program: the sound lies under
// the picture and the picture goes silent, or, when there is nothing to take, a message and no
// change and no file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "core/db/ConfigKeys.h"
#include "core/JsonFile.h"
#include "core/db/SqliteDb.h"
#include "editor/timeline/AudioWaveSrv.h"
#include "tests/editor/TimelineWindowFixture.h"
#include "tests/support/TestHome.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;

class SeparateAudio : public TimelineWindowFixture {
 protected:
  static void SetUpTestSuite() {
    TimelineWindowFixture::SetUpTestSuite();
    s_media = testing_support::MakeTempDir("separate-media");
    const std::string lavfi = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=160x120:rate=10 -f lavfi -i "
                              "sine=frequency=440:sample_rate=44100 -t 2 -c:v mpeg4 ";
    ASSERT_EQ(std::system((lavfi + "-c:a aac " + (s_media / "aac.mp4").string()).c_str()), 0);
    ASSERT_EQ(std::system((lavfi + "-c:a libvorbis " + (s_media / "vorbis.mkv").string()).c_str()), 0);
    fs::copy_file(s_media / "aac.mp4", s_media / "cut.mp4", fs::copy_options::overwrite_existing);
    fs::resize_file(s_media / "cut.mp4", fs::file_size(s_media / "aac.mp4") / 3);
  }

  void SetUp() override {
    TimelineWindowFixture::SetUp();
    ASSERT_TRUE(GetSqliteDb().Open());
    m_save = testing_support::MakeTempDir("separate-save");
    GetSqliteDb().SetConfigValue("TOTAL", kCfgSavePath, m_save.string(), TRUE);
    const fs::path tarvix = testing_support::BinDir() / "Tarvix";
    list->SetRecorderProgram(fs::exists(tarvix) ? tarvix.string() : "ffmpeg");
  }

  fs::path Today() const {
    std::time_t now = std::time(nullptr);
    char day[16];
    std::strftime(day, sizeof day, "%Y%m%d", std::localtime(&now));
    return m_save / "Audio" / day;
  }

  CMaterial* PlaceVideo(const fs::path& file) {
    CLayer* video = Track(kLayerVideo);
    CMaterial* m = Put<CVideoMaterial>(video, 5000, file.string(), 1500, 160, 120, 0);
    auto* av = static_cast<CAVMaterial*>(m);
    av->Speed = kSpeedHalf;
    av->lipList = {{300, 1500}};
    video->SelectMaterial(m);
    return m;
  }

  void Run() {
    list->OnCmdSeparateAudio();
    ASSERT_TRUE(ui::WaitFor([&] { return !list->IsSeparatingAudio(); }, 20000));
  }

  static inline fs::path s_media;
  fs::path m_save;
};

TEST_F(SeparateAudio, LaysTheSoundOfAnAacVideoUnderItAndSilencesTheVideo) {
  CMaterial* video = PlaceVideo(s_media / "aac.mp4");
  const std::string before = [&] {
    Json::Value saved;
    list->SaveTracks(saved);
    return WithoutDrawnPlaces(JsonToText(saved));
  }();
  list->OnCmdSeparateAudio();
  list->OnCmdSeparateAudio();  // not a second run while the first goes on
  ASSERT_TRUE(ui::WaitFor([&] { return !list->IsSeparatingAudio(); }, 20000));
  const fs::path out = Today() / "audio_000.m4a";
  ASSERT_TRUE(fs::exists(out));
  EXPECT_FALSE(fs::exists(Today() / "audio_001.m4a"));
  EXPECT_EQ(ProbeAudioStream(out.string()), ".m4a");
  CLayer* separate = list->GetSeparateAudioTrack();
  EXPECT_EQ(separate->m_hidden, 0);
  ASSERT_EQ(separate->GetMaterialCount(), 1u);
  auto* sound = static_cast<CAVMaterial*>(separate->GetFirstMaterial());
  EXPECT_EQ(sound->SPTime, 5000);
  EXPECT_EQ(sound->Speed, kSpeedHalf);
  EXPECT_EQ(sound->GetSourceStart(), 300);
  EXPECT_EQ(sound->GetPath(), out.string());
  EXPECT_EQ(video->IsHaveA, 0);
  EXPECT_EQ(video->Volume, 0);
  EXPECT_TRUE(errors.empty());

  ASSERT_TRUE(list->GetHistory().Undo());
  EXPECT_FALSE(list->GetHistory().CanUndo());
  EXPECT_EQ(separate->m_hidden, 1);
  EXPECT_EQ(video->IsHaveA, 1);
  Json::Value saved;
  list->SaveTracks(saved);
  EXPECT_EQ(WithoutDrawnPlaces(JsonToText(saved)), before);
}

TEST_F(SeparateAudio, NothingChangesWhenThereIsNoSoundToTake) {
  for (const char* name : {"vorbis.mkv", "cut.mp4"}) {
    SCOPED_TRACE(name);
    errors.clear();
    list->ClearAllTracks();
    CMaterial* video = PlaceVideo(s_media / name);
    Run();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], skin.GetString("str_msg_separate_audio_failed"));
    EXPECT_EQ(video->IsHaveA, 1);
    EXPECT_EQ(list->GetSeparateAudioTrack()->m_hidden, 1);
    EXPECT_EQ(list->GetHistory().GetCount(), 0u);
    EXPECT_TRUE(!fs::exists(Today()) || fs::is_empty(Today()));
  }
}

}  // namespace
