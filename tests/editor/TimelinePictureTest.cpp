// The ruler and blocks of every kind drawn with the shipped skins, to look at
// (test-output/editor/ruler-blocks-zh.png and -en.png), and every skin name they draw with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "editor/EditorSkin.h"
#include "editor/timeline/LayerListWnd.h"
#include "platform/ui/Resource.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/ZBSkinLoader.h"
#include "tests/editor/FakeEditorPage.h"
#include "tests/skin/MemoryCanvas.h"
#include "tests/support/TestHome.h"

namespace {

class TimelinePicture : public testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() { platform::ui::testing::EnsureUiRuntime(); }
  void SetUp() override { ASSERT_TRUE(m_skin.LoadFromResource(AfxGetInstanceHandle(), GetParam())); }
  void TearDown() override { SetEditorSkin(nullptr); }
  std::string Language() const { return GetParam() == 129 ? "zh" : "en"; }

  ZBSkinLoader m_skin;
};

TEST_P(TimelinePicture, EveryNameDrawnResolves) {
  for (const char* image : {"material_video", "material_audio", "material_pic", "material_text",
                            "material_zhuanchang", "material_file_not_exists", "cursor_left", "cursor_mid",
                            "cursor_right"}) {
    _ZB_IMAGEEX* found = nullptr;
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
  std::ofstream(video, std::ios::binary) << std::string(70000, 'x');

  FakeEditorPage page;
  CLayerListWnd list(&page);
  list.SetClientSize(1150, 330);
  CLayerRulerBar& ruler = list.GetRuler();
  ruler.SetZoom(7);  // "70%": 400 ms a pixel
  EXPECT_EQ(CLayerRulerBar::GetZoomLabel(ruler.GetZoomIndex()), "70%");

  CLayer* v = list.FindTrack(kLayerVideo, FALSE);
  v->AddVideo(video, 0, 120000, 1280, 720);
  v->GetFirstMaterial()->Speed = kSpeedDouble;
  v->AddVideo("/missing/lesson.mp4", 60000, 100000, 1280, 720);
  v->AddPicture((folder / "missing.png").string(), 200000, 60000, 640, 480);
  CLayer* transitions = list.FindTrack(kLayerTransition, FALSE);
  transitions->AddTransition(kMaterialMosaic, "/fx/mosaic", 50000, 40000);
  transitions->AddTransition(kMaterialFade, "/fx/fade", 150000, 40000);
  LOGFONTW font{};
  list.FindTrack(kLayerSubtitle, FALSE)->AddText("第一课 Lesson one", 20000, 80000, font, RGB(255, 255, 255), 0.5f,
                                                  0.9f, 200, 30);
  list.FindTrack(kLayerAudio, FALSE)->AddAudio("/missing/music.mp3", 0, 90000, kSpeedHalf, 0);
  v->SelectMaterial(v->GetFirstMaterial());
  ruler.SetPlayPosition(160000, TRUE);
  ruler.SetInMarkX(350);
  ruler.SetOutMarkX(900);
  list.LayoutTracks();

  testing_support::MemoryCanvas canvas(1150, 330, RGB(30, 30, 30));
  for (CLayer* track : list.GetTracks()) {
    if (track->m_hidden) continue;
    RECT body{150, track->m_row.top, track->m_row.right, track->m_row.bottom};
    canvas.Dc().FillSolidRect(&body, RGB(60, 60, 60));
    for (CMaterial* m : track->GetMaterials()) {
      RECT block{ruler.XFromTime(m->SPTime), track->m_row.top + 2,
                 ruler.XFromTime(m->SPTime + m->GetDisplayDuration()), track->m_row.bottom};
      RECT visible{std::max<LONG>(block.left, 150), block.top, std::min<LONG>(block.right, 1140), block.bottom};
      m->Draw(&canvas.Dc(), block, visible, m == track->GetSelected());
    }
  }
  ruler.Draw(&canvas.Dc());
  EXPECT_TRUE(canvas.Save(folder / ("ruler-blocks-" + Language() + ".png")));

  // The ruler's background, a red block of a missing file, a grey one of a usable file (selected).
  EXPECT_EQ(canvas.At(1100, 5), RGB(49, 49, 49));
  CMaterial* missing = v->GetMaterials()[1];
  EXPECT_EQ(canvas.At(missing->CurRec.left + 40, missing->CurRec.top + 3) & 0xFF, 0xF0u);
  CMaterial* usable = v->GetMaterials()[0];
  EXPECT_EQ(canvas.At(usable->CurRec.left + 40, usable->CurRec.top + 3), RGB(0x64, 0x4B, 0x4B));  // selected
  EXPECT_GT(ruler.GetPlayHandle().right, ruler.GetPlayHandle().left);
}

INSTANTIATE_TEST_SUITE_P(Skins, TimelinePicture, testing::Values(129, 330));

}  // namespace
