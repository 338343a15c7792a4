// The ruler and blocks of every kind drawn with the shipped skins, to look at
// (test-output/editor/ruler-blocks-zh.png and -en.png), and every skin name they draw with.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "editor/EditorSkin.h"
#include "editor/timeline/AudioWaveSrv.h"
#include "editor/timeline/LayerListWnd.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/parse/ZBSkinLoader.h"
#include "tests/editor/FakeEditorPage.h"
#include "tests/skin/MemoryCanvas.h"
#include "tests/support/BackgroundWork.h"
#include "tests/support/TestHome.h"

namespace {

// A mono 16-bit WAV file of a 440 Hz tone whose loudness swells and fades every 8 s.
void WriteTone(const std::filesystem::path& file, int seconds) {
  const int rate = 8000;
  const uint32_t bytes = static_cast<uint32_t>(seconds * rate * 2);
  std::ofstream out(file, std::ios::binary);
  // Writes the number's bytes as they lie in memory, so the header is right only on a
  // little-endian machine, as WAV requires.
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The RIFF size covers everything behind this field: 36 bytes of header plus the samples.
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  // The format block: 16 bytes long, PCM, one channel, then sample rate, bytes a second, bytes a
  // sample and bits a sample.
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  for (int i = 0; i < seconds * rate; ++i) {
    const double t = static_cast<double>(i) / rate;
    // Moves between 0.15 and 0.95, so the peak is 32000 × 0.95 = 30400 and still fits a signed
    // 16-bit sample.
    const double loud = 0.15 + 0.8 * std::fabs(std::sin(3.14159265 * t / 8));
    u16(static_cast<uint16_t>(static_cast<int16_t>(32000 * loud * std::sin(2 * 3.14159265 * 440 * t))));
  }
}

// The parameter is the resource number of a skin, so each test runs once for every skin listed at
// the end.
class TimelinePicture : public testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() { platform::ui::testing::EnsureUiRuntime(); }
  void SetUp() override { ASSERT_TRUE(m_skin.LoadFromResource(AfxGetInstanceHandle(), GetParam())); }
  // The skin is a member of the fixture, so the shared pointer to it has to be cleared before it
  // is destroyed.
  void TearDown() override { SetEditorSkin(nullptr); }
  std::string Language() const { return GetParam() == 129 ? "zh" : "en"; }

  ZBSkinLoader m_skin;
};

TEST_P(TimelinePicture, EveryNameDrawnResolves) {
  for (const char* image : {"material_video", "material_audio", "material_pic", "material_text",
                            "material_zhuanchang", "material_file_not_exists", "cursor_left", "cursor_mid",
                            "cursor_right"}) {
    _ZB_IMAGEEX* found = nullptr;
    // A successful lookup is not enough: the entry and the image inside it must both exist.
    EXPECT_TRUE(m_skin.GetImage(image, found) && found && found->image) << image;
  }
  COLORREF color = 0;
  EXPECT_TRUE(m_skin.GetColor("bottom_istn_back", color));
  for (const char* font : {"font_songti12_normal", "font_songti14_bold"}) {
    HFONT found = nullptr;
    EXPECT_TRUE(m_skin.GetFont(font, found)) << font;
  }
  for (const char* text : {"str_speed_slow_four", "str_speed_slow_three", "str_speed_slow_two", "str_speed_fast_two",
                           "str_speed_fast_three", "str_speed_fast_four", "str_msk", "str_drdc"}) {
    EXPECT_FALSE(m_skin.GetString(text).empty()) << text;
  }
}

TEST_P(TimelinePicture, DrawsTheRulerAndBlocksOfEveryKind) {
  SetEditorSkin(&m_skin);
  const std::filesystem::path folder = testing_support::TestOutputDir("editor");
  const std::string video = (folder / "usable.mp4").string();
  // Filler bytes are enough here: the block is expected in the colour of a usable file, not to
  // play.
  std::ofstream(video, std::ios::binary) << std::string(70000, 'x');

  const std::filesystem::path tone = folder / "swell.wav";
  WriteTone(tone, 90);
  // Old peaks are removed before the service opens the folder, so the drawn wave comes from the
  // tone just written.
  std::filesystem::remove_all(folder / "picture-waves");
  CAudioWaveSrv waves(folder / "picture-waves");
  SetAudioWaveSrv(&waves);

  FakeEditorPage page;
  CLayerListWnd list(&page);
  list.SetClientSize(1150, 330);
  CLayerRulerBar& ruler = list.GetRuler();
  ruler.SetZoom(7);  // "70%": 400 ms a pixel
  EXPECT_EQ(CLayerRulerBar::GetZoomLabel(ruler.GetZoomIndex()), "70%");

  CLayer* v = list.FindTrack(kLayerVideo, FALSE);
  v->AddVideo(video, 0, 120000, 1280, 720);
  // 120000 ms at double speed takes 60000 on the timeline, so the block ends exactly where the
  // next one starts.
  v->GetFirstMaterial()->Speed = kSpeedDouble;
  v->AddVideo("/missing/lesson.mp4", 60000, 100000, 1280, 720);
  v->AddPicture((folder / "missing.png").string(), 200000, 60000, 640, 480);
  CLayer* transitions = list.FindTrack(kLayerTransition, FALSE);
  transitions->AddTransition(kMaterialMosaic, "/fx/mosaic", 50000, 40000);
  transitions->AddTransition(kMaterialFade, "/fx/fade", 150000, 40000);
  LOGFONTW font{};
  list.FindTrack(kLayerSubtitle, FALSE)->AddText("第一课 Lesson one", 20000, 80000, font, RGB(255, 255, 255), 0.5f,
                                                  0.9f, 200, 30);
  list.FindTrack(kLayerDubbing, FALSE)->AddAudio("/missing/music.mp3", 0, 90000, kSpeedHalf, 0);
  testing_support::OpenCodecLibraries();
  list.FindTrack(kLayerAudio, FALSE)->AddAudio(tone.string(), 10000, 90000, kSpeedNormal, 0);
  CAudWaveDec* decoder = waves.FindDecoder(tone.string());
  ASSERT_NE(decoder, nullptr);
  // The tone has to be decoded before the first drawing, or there would be nothing to take peaks
  // from.
  ASSERT_TRUE(testing_support::WaitForBackgroundWork([&] { return decoder->IsDecoded(); }));
  v->SelectMaterial(v->GetFirstMaterial());
  ruler.SetPlayPosition(160000, TRUE);
  ruler.SetInMarkX(350);
  ruler.SetOutMarkX(900);
  list.LayoutTracks();

  testing_support::MemoryCanvas canvas(1150, 330, RGB(30, 30, 30));
  // The first drawing asks for the peaks of the block's width, the second shows them.
  auto drawBlocks = [&] {
  for (CLayer* track : list.GetTracks()) {
    if (track->m_hidden) continue;
    RECT body{150, track->m_row.top, track->m_row.right, track->m_row.bottom};
    canvas.Dc().FillSolidRect(&body, RGB(60, 60, 60));
    for (CMaterial* m : track->GetMaterials()) {
      // The block's full extent, which may run past either edge. At 400 ms a pixel the 90 s tone
      // is 225 pixels wide.
      RECT block{ruler.XFromTime(m->SPTime), track->m_row.top + 2,
                 ruler.XFromTime(m->SPTime + m->GetDisplayDuration()), track->m_row.bottom};
      // The same block cut to the columns between 150 and 1140, passed separately so that the
      // block still knows its real start and width.
      RECT visible{std::max<LONG>(block.left, 150), block.top, std::min<LONG>(block.right, 1140), block.bottom};
      m->Draw(&canvas.Dc(), block, visible, m == track->GetSelected());
    }
  }
  };
  drawBlocks();
  // Waits for the peaks requested by the first drawing; without this the second could come too
  // early to show them.
  testing_support::WaitForBackgroundWork([&] { return !decoder->IsPeakBusy(); });
  drawBlocks();
  ruler.Draw(&canvas.Dc());
  EXPECT_TRUE(canvas.Save(folder / ("ruler-blocks-" + Language() + ".png")));

  // The ruler's background, a red block of a missing file, a grey one of a usable file (selected).
  EXPECT_EQ(canvas.At(1100, 5), RGB(49, 49, 49));
  CMaterial* missing = v->GetMaterials()[1];
  // The lowest byte of a COLORREF is red, so this looks at the red part alone.
  EXPECT_EQ(canvas.At(missing->CurRec.left + 40, missing->CurRec.top + 3) & 0xFF, 0xF0u);
  CMaterial* usable = v->GetMaterials()[0];
  EXPECT_EQ(canvas.At(usable->CurRec.left + 40, usable->CurRec.top + 3), RGB(0x64, 0x4B, 0x4B));  // selected
  EXPECT_GT(ruler.GetPlayHandle().right, ruler.GetPlayHandle().left);
  // The service is a local object, so the shared pointer must be cleared before it goes out of
  // scope.
  SetAudioWaveSrv(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Skins, TimelinePicture, testing::Values(129, 330));

}  // namespace
