// Pictures of the simple-edit job dialogs in both languages, filled as a teacher would fill
// them, saved under test-output/library/ to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "core/db/ConfigKeys.h"
#include "core/db/SqliteDb.h"
#include "library/jobs/DlgAddVideoHead.h"
#include "library/jobs/DlgAddWaterMark.h"
#include "library/jobs/DlgVideoConvert.h"
#include "library/jobs/DlgVideoMerge.h"
#include "editor/EditorSkin.h"
#include "library/lists/ThumbNailCache.h"
#include "media/Tramino.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/core/StoreTestUtil.h"
#include "tests/library/EditJobSupport.h"
#include "tests/library/LibraryTestHost.h"
#include "tests/support/TestHome.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;
using editjobtest::Scripted;

class EditJobPicturesTest : public testing_support::FreshStoreTest, public testing::WithParamInterface<int> {
 protected:
  static void SetUpTestSuite() { ui::EnsureUiRuntime(); }
  void SetUp() override {
    FreshStoreTest::SetUp();
    ASSERT_EQ(Tramino_InitLib(), TRAMINO_OK);
    m_host.emplace(GetParam());
    m_folder = testing_support::MakeTempDir("edit-job-pictures");
    GetSqliteDb().SetConfig(kCfgSavePath, (m_folder / "save").string());
    fs::create_directories(m_folder / "save");
  }
  void TearDown() override {
    ui::ProcessMessages();
    m_host.reset();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
    // The thumbnail cache keeps its engine instance for the whole process, and the job runner
    // the skin it first found: the next test's engine would not know the handle, and this
    // test's skin goes with its host.
    GetThumbNailCache().ReleaseEngine();
    SetEditorSkin(nullptr);
    Tramino_FiniLib();
    FreshStoreTest::TearDown();
  }
  std::string Language() const { return GetParam() == 129 ? "zh" : "en"; }
  fs::path Png(const std::string& what) const {
    return testing_support::TestOutputDir("library") / (what + "-" + Language() + ".png");
  }
  fs::path Clip(const std::string& name, const std::string& color, double seconds) {
    const fs::path path = m_folder / name;
    if (!fs::exists(path)) {
      EXPECT_TRUE(editjobtest::MakeClip(path, color, seconds));
    }
    return path;
  }
  template <class Dialog>
  static void Save(Dialog& d, const fs::path& png) {
    d.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    ui::ProcessMessages();
    EXPECT_TRUE(ui::SaveWindow(d.m_hWnd, png));
  }

  std::optional<librarytest::StandInLibraryHost> m_host;
  fs::path m_folder;
};

TEST_P(EditJobPicturesTest, TheFourJobDialogs) {
  const fs::path red = Clip("第一节.mp4", "red", 2);
  const fs::path green = Clip("lesson two.mp4", "green", 3);
  const fs::path blue = Clip("c.mp4", "blue", 1);
  const fs::path head = m_folder / "head.png";
  ASSERT_TRUE(editjobtest::MakePicture(head, "0x2a7fd4"));

  Scripted<CDlgVideoMerge> merge(
      [&](Scripted<CDlgVideoMerge>& d) {
        d.List().ToggleCheck(1);
        Save(d, Png("merge-dialog"));
        EXPECT_EQ(d.List().GetCheckedCount(), 2);
        EXPECT_TRUE(ui::SaveWindow(d.List().m_hWnd, Png("merge-list")));
      },
      std::vector<std::string>{red.string(), green.string(), blue.string()}, nullptr);
  merge.DoModal();

  Scripted<CDlgAddVideoHead> headTail(
      [&](Scripted<CDlgAddVideoHead>& d) {
        EXPECT_TRUE(d.UseFile(false, head.string()));
        EXPECT_TRUE(d.UseFile(true, green.string()));
        Save(d, Png("head-tail-dialog"));
      },
      nullptr, red.string());
  headTail.DoModal();

  Scripted<CDlgVideoConvert> convert([&](Scripted<CDlgVideoConvert>& d) { Save(d, Png("convert-dialog")); },
                                     nullptr, red.string(), "");
  convert.DoModal();

  for (bool textTab : {false, true}) {
    Scripted<CDlgAddWaterMark> watermark(
        [&](Scripted<CDlgAddWaterMark>& d) {
          EXPECT_TRUE(d.UsePicture(head.string()));
          d.SetTransparency(30);
          d.SetText(Language() == "zh" ? "微课" : "Lesson");
          if (textTab) d.ShowTab(false);
          Save(d, Png(textTab ? "watermark-dialog-text" : "watermark-dialog-picture"));
        },
        nullptr, green.string());
    watermark.DoModal();
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, EditJobPicturesTest, testing::Values(129, 330),
                         [](const testing::TestParamInfo<int>& info) { return info.param == 129 ? "zh" : "en"; });

}  // namespace
