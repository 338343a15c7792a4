// The voice-over with the real media engine and a private sound server: a tone played into
// the null sink is what the test microphone hears, and what lands on the dubbing track.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <span>
#include <thread>

#include "core/db/ConfigKeys.h"
#include "core/db/SqliteDb.h"
#include "media/Tramino.h"
#include "tests/editor/EditorPageFixture.h"
#include "tests/support/AvSession.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;
using testing_support::AvSession;

namespace {

fs::path TodayFolder(const fs::path& save) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char day[40];
  std::snprintf(day, sizeof day, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return save / "Audio" / day;
}

// The share of a 440 Hz tone in the samples (Goertzel power over total power), taken in tenths
// of a second: over the whole sound at once, a tone whose phase jumps (a few samples lost or
// repeated where a loaded machine made the source wait) cancels itself out in part.
double ToneShare(const std::vector<std::int16_t>& samples, int rate) {
  const std::size_t block = static_cast<std::size_t>(rate / 10);
  double tone = 0, total = 0;
  for (std::size_t start = 0; start + block <= samples.size(); start += block) {
    const std::span<const std::int16_t> tenth(samples.data() + start, block);
    for (std::int16_t sample : tenth) total += static_cast<double>(sample) * sample;
    tone += testing_support::FrequencyPower(tenth, rate, 440) / (static_cast<double>(block) / 2);
  }
  return total > 0 ? tone / total : 0;
}

}  // namespace

class VoiceOverRecording : public EditorPageFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AvSession::Get().Ok());
    ASSERT_EQ(Tramino_InitLib(), TRAMINO_OK);
    EditorPageFixture::SetUp();
    ASSERT_TRUE(GetSqliteDb().Open());
    GetSqliteDb().SetConfigValue("TOTAL", kCfgSavePath, m_save.string(), TRUE);
    host.microphone = AvSession::kMicrophone;
    Track(kLayerVideo)->AddPicture("/p/a.png", 0, 60000, 640, 480);
    page->GetMainPanel().SetZoom(10);
  }
  CLayer* Dubbing() { return Track(kLayerDubbing); }

  fs::path m_save = testing_support::MakeTempDir("voice-over");
};

TEST_F(VoiceOverRecording, ThreeSecondsOfTheToneLandAsTheDaysFirstRecording) {
  auto tone = AvSession::Get().PlayTone(440);
  Timeline().GetRuler().SetPlayPosition(0, FALSE);
  page->GetMainPanel().OnDubbing();
  ASSERT_TRUE(Timeline().IsDubbingRunning());
  platform::ui::testing::RunFor(3000);
  Timeline().GetRuler().SetPlayPosition(3000, FALSE);
  page->GetMainPanel().OnDubbing();
  ASSERT_TRUE(platform::ui::testing::WaitFor([&] { return Dubbing()->GetRecordingMaterial() == nullptr; }, 10000));
  const fs::path file = TodayFolder(m_save) / "Mic_000.mp3";
  ASSERT_TRUE(fs::exists(file));
  const double seconds = testing_support::ProbeDuration(file.string());
  EXPECT_NEAR(seconds, 3.0, 0.15);
  ASSERT_EQ(Dubbing()->GetMaterialCount(), 1u);
  EXPECT_NEAR(Dubbing()->GetMaterials().front()->GetDisplayDuration(), 3000, 150);
  EXPECT_GT(ToneShare(testing_support::DecodeMono(file.string(), 8000), 8000), 0.5) << "the file holds the tone";
}

TEST_F(VoiceOverRecording, AMicrophoneUnpluggedMidwayShowsItsMessageAndLeavesNoMaterial) {
  auto tone = AvSession::Get().PlayTone(440);
  auto microphone = AvSession::Get().AddMicrophone("velmar_spare_mic", "Spare-Microphone");
  ASSERT_TRUE(microphone);
  host.microphone = "velmar_spare_mic";
  host.whileErrorShows = [] { platform::ui::testing::RunFor(500); };
  Timeline().GetRuler().SetPlayPosition(0, FALSE);
  page->GetMainPanel().OnDubbing();
  ASSERT_TRUE(Timeline().IsDubbingRunning());
  // Unplugged once the recorder listens to it: before, the microphone could not even be opened
  // (a loaded machine may take a while to open the encoder first).
  const auto listening = [] {
    std::string outputs;
    return AvSession::Get().Pactl({"list", "source-outputs"}, &outputs) == 0 &&
           outputs.find("VelmarWeiKe dubbing") != std::string::npos;
  };
  ASSERT_TRUE(platform::ui::testing::WaitFor(listening, 10000)) << "the recorder never opened the microphone";
  platform::ui::testing::RunFor(1000);
  Timeline().GetRuler().SetPlayPosition(1000, FALSE);
  ASSERT_EQ(Dubbing()->GetMaterialCount(), 1u);

  ASSERT_TRUE(microphone->Unload());
  const std::string message = "error " + Text("str_err_disconnect_mic");
  ASSERT_TRUE(platform::ui::testing::WaitFor(
      [&] { return std::find(host.log.begin(), host.log.end(), message) != host.log.end(); }, 10000))
      << "the recording went on with another microphone, or ended as if nothing had happened; the editor said: "
      << testing::PrintToString(host.log);
  platform::ui::testing::RunFor(500);
  EXPECT_EQ(Dubbing()->GetMaterialCount(), 0u) << "the partial material is gone";
  EXPECT_EQ(Dubbing()->GetRecordingMaterial(), nullptr);
  EXPECT_FALSE(Timeline().IsDubbingRunning());
  EXPECT_EQ(page->GetMainPanel().GetDubbingText(), Text("str_start_peiyin"));
  EXPECT_TRUE(fs::exists(TodayFolder(m_save) / "Mic_000.mp3")) << "the partial file stays on disk";
}
