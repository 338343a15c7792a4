// The export runner with the real engine: the output block, a finished job, a cancel pressed
// twice, a job that cannot write, and the watermark drawn on a frame.
#include "editor/export/DlgExportProgress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>

#include "editor/EditorSkin.h"
#include "editor/compose/ExportJob.h"
#include "editor/compose/Material.h"
#include "media/Tramino.h"
#include "platform/ui/gdiplus/Gdiplus.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/parse/ZBSkinLoader.h"
#include "tests/media/MediaFixtures.h"

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;
using media_test::Fixture;
using media_test::FixturePath;

namespace {

// Runs the export dialog modally against the initialised engine and checks its outcome, its
// percentage and the file it writes. The fixture starts the engine library and empties a folder
// before a test, then checks for leftover windows and releases the library after it. Two
// subclasses steer the dialog from inside: one posts cancel clicks while the dialog opens, the
// other steps in when the engine's end message arrives. The job has to be set before the dialog is
// run or its parameter block is built. The watermark test runs no dialog: it fills the watermark
// fields directly, renders them and blends the result into a frame.
class ExportProgressTest : public testing::Test {
 protected:
  void SetUp() override {
    ui::EnsureUiRuntime();
    ASSERT_EQ(Tramino_InitLib(), TRAMINO_OK);
    // Test processes run side by side: each test keeps to a folder of its own.
    m_folder = fs::path(testing::TempDir()) /
               (std::string("export-progress-") + testing::UnitTest::GetInstance()->current_test_info()->name());
    // A missing folder is no error for remove_all, so a first run and a rerun over old files both
    // start empty.
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
  }
  void TearDown() override {
    // Pending messages are handled before the count, so work still queued for a window does not
    // show up as a window left alive.
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
    Tramino_FiniLib();
  }
  fs::path m_folder;
};

// Presses Cancel (twice) as soon as the dialog is up.
class CancellingDialog : public CDlgExportProgress {
 public:
  using CDlgExportProgress::CDlgExportProgress;
  int presses = 2;

 protected:
  // The clicks are posted, not sent, so they wait in the queue until OnInitDialog has returned and
  // the modal loop runs. Both are queued before the loop handles the first one.
  BOOL OnInitDialog() override {
    const BOOL r = CDlgExportProgress::OnInitDialog();
    for (int i = 0; i < presses; ++i) PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return r;
  }
};

// Saves a picture of itself halfway through: when the engine reports the end, the bar is first
// set from the engine's position against a length twice the file's.
class PictureAtHalf : public CDlgExportProgress {
 public:
  using CDlgExportProgress::CDlgExportProgress;
  fs::path picture;
  int percentShown = -1;

 protected:
  // The negative percentShown makes this happen once, and wParam 0 limits it to an end without an
  // error. The message still goes on to the base class, so the job closes the dialog in the usual
  // way.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_EXPORT_END && wParam == 0 && percentShown < 0) {
      UpdateProgress(false);
      percentShown = GetLastPercent();
      // RDW_UPDATENOW paints before the call returns. Without it the saved picture could still
      // show the bar as it was before UpdateProgress.
      RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
      EXPECT_TRUE(ui::SaveWindow(m_hWnd, picture));
    }
    return CDlgExportProgress::WindowProc(message, wParam, lParam);
  }
};

TEST_F(ExportProgressTest, PictureOfTheDialogHalfway) {
  struct Case {
    const char* language;
    int document;
  };
  for (const Case& c : {Case{"zh", 129}, Case{"en", 330}}) {
    SCOPED_TRACE(c.language);
    ZBSkinLoader skin;
    ASSERT_TRUE(skin.LoadFromResource(AfxGetInstanceHandle(), c.document));
    SetEditorSkin(&skin);
    PictureAtHalf dialog(nullptr);
    // The picture goes to test-output under the working directory, not to m_folder, which the next
    // run of this test empties.
    dialog.picture = fs::path("test-output") / "editor" / (std::string("export_progress_") + c.language + ".png");
    fs::create_directories(dialog.picture.parent_path());
    dialog.SetConvertJob({FixturePath(Fixture::RedMp4).string()}, (m_folder / "half.mp4").string(), 1, 0, 160, 120, 80,
                         0, 2000);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The skin is a local of the loop body, so the global pointer is cleared before the loader is
    // destroyed.
    SetEditorSkin(nullptr);
    EXPECT_GT(dialog.percentShown, 0);
    EXPECT_LT(dialog.percentShown, 100);
    EXPECT_TRUE(fs::exists(dialog.picture));
  }
}

TEST_F(ExportProgressTest, TheOutputBlockRoundsSizesAndAMergeKeepsTheSourceRate) {
  struct Case {
    const char* name;
    int width, height, outWidth, outHeight;
  };
  // 1366 comes down to 1360, which is 85 x 16, and 768 is 48 x 16 already. A size of 8 is raised
  // to 16, while the pair -1 and 0 for the source size must pass through unrounded.
  for (const Case& c : {Case{"1366x768", 1366, 768, 1360, 768}, Case{"8x8", 8, 8, 16, 16},
                        Case{"source size", -1, 0, -1, 0}}) {
    SCOPED_TRACE(c.name);
    CDlgExportProgress dialog(nullptr);
    dialog.SetConvertJob({"a.mp4"}, "out.mp4", 1, 25, c.width, c.height, 100, 0, 1000);
    const OutVParam p = dialog.BuildOutParams();
    EXPECT_EQ(p.outWidth, c.outWidth);
    EXPECT_EQ(p.outHeight, c.outHeight);
    EXPECT_EQ(p.fps, 25);
    EXPECT_EQ(p.recordAudio, 1);
    EXPECT_EQ(p.micDevice, -1);
  }
  CDlgExportProgress merge(nullptr);
  merge.SetMergeJob({}, "out.mp4", 1, 30, 640, 480, 100, 0, 1000);
  EXPECT_EQ(merge.GetMode(), CDlgExportProgress::Mode::Merge);
  // The merge job was given 30 frames a second, yet its block must carry 0.
  EXPECT_EQ(merge.BuildOutParams().fps, 0);
}

TEST_F(ExportProgressTest, AFinishedJobEndsAtAHundredPercentWithTheFileWritten) {
  const fs::path out = m_folder / "converted.mp4";
  CDlgExportProgress dialog(nullptr);
  dialog.SetConvertJob({FixturePath(Fixture::RedMp4).string()}, out.string(), 1, 0, 160, 120, 80, 0, 1000);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetOutcome(), CDlgExportProgress::Outcome::Done);
  EXPECT_EQ(dialog.GetLastPercent(), 100);
  // An assertion, because probing a file that is not there would make the checks below
  // meaningless.
  ASSERT_TRUE(fs::exists(out));
  int width = 0, height = 0, period = 0, bitRate = 0, duration = 0;
  ASSERT_EQ(Tramino_GetFileInfo(out.string().c_str(), &width, &height, &period, &bitRate, &duration), 1);
  EXPECT_EQ(width, 160);
  // An encoded file ends on a whole frame, so its length may miss the requested 1000 ms a little;
  // 900 to 1100 passes.
  EXPECT_NEAR(duration, 1000, 100);
}

TEST_F(ExportProgressTest, CancelPressedTwiceCancelsOnce) {
  CancellingDialog dialog(nullptr);
  dialog.SetConvertJob({FixturePath(Fixture::Mp4H264Aac).string()}, (m_folder / "cancelled.mp4").string(), 1, 0, 0, 0,
                       80, 0, 4000);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // Two clicks were posted, so a count of 2 would mean that the second one started another cancel.
  EXPECT_EQ(dialog.GetCancelCount(), 1);
  EXPECT_EQ(dialog.GetOutcome(), CDlgExportProgress::Outcome::Cancelled);
}

TEST_F(ExportProgressTest, AJobThatCannotWriteFailsWithTheEngineResult) {
  CDlgExportProgress dialog(nullptr);
  dialog.SetConvertJob({FixturePath(Fixture::RedMp4).string()}, "/nonexistent/folder/out.mp4", 1, 0, 0, 0, 80, 0, 1000);
  // DoModal answers IDCANCEL for a failed job as well as for a cancelled one, so the outcome is
  // what tells them apart.
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.GetOutcome(), CDlgExportProgress::Outcome::Failed);
  EXPECT_NE(dialog.GetEngineResult(), 0);
}

TEST_F(ExportProgressTest, TheWatermarkPictureIsBlendedAndTheTextDrawn) {
  Gdiplus::Bitmap picture(8, 8, Gdiplus::PixelFormat32bppARGB);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) picture.SetPixel(x, y, Gdiplus::Color(255, 255, 255, 255));
  }
  CDlgExportProgress dialog(nullptr);
  // The dialog gets a plain pointer to the local bitmap. The bitmap is declared first and so
  // outlives the dialog.
  dialog.m_pWatermarkPicture = &picture;
  dialog.m_pictureCenterX = 0.25f;
  dialog.m_pictureCenterY = 0.25f;
  // With the centre at a quarter of 320 x 240, a 40 x 40 box covers x 60 to 100 and y 40 to 80.
  // The point (30, 30) checked below lies outside it and must stay black.
  dialog.m_pictureBox = {0, 0, 40, 40};
  dialog.m_pictureTransparency = 50;
  dialog.m_watermarkText = "Class 3";
  // In GDI a negative height asks for the height of the characters, here 30 pixels, not of the
  // whole line cell.
  dialog.m_textFont.lfHeight = -30;
  std::strcpy(dialog.m_textFont.lfFaceName, "DejaVu Sans");
  dialog.m_textColor = RGB(255, 0, 0);
  dialog.m_textX = 0.5f;
  dialog.m_textY = 0.9f;
  const int w = 320, h = 240;
  // A row takes 320 x 3 = 960 bytes, a multiple of four, so the rows need no padding and the index
  // arithmetic below holds.
  std::vector<uint8_t> frame(w * h * 3, 0);
  // Drawn once as the job program gets it, then blended into the frame as it does.
  ExportJobSpec job;
  // The overlay's size has to match the one passed to RenderWatermark, since the blend reads the
  // pixels by it.
  job.overlayWidth = w;
  job.overlayHeight = h;
  job.overlay = dialog.RenderWatermark(w, h);
  BlendExportOverlay(job, frame.data(), w, h);
  // Top-down (x, y) in the bottom-up rows.
  auto at = [&](int x, int y) { return &frame[((h - 1 - y) * w + x) * 3]; };
  // The picture's box is centred at (80, 60): white at half strength over black.
  EXPECT_NEAR(at(80, 60)[1], 128, 6);
  EXPECT_EQ(at(30, 30)[1], 0);
  // The bytes of a pixel run blue, green, red. Strong red with little green counts as text, which
  // leaves out white, grey and faint edge pixels. Rows 170 to 215 lie just above 0.9 x 240 = 216.
  int red = 0;
  for (int y = 170; y < 216; ++y) {
    for (int x = 0; x < w; ++x) red += at(x, y)[2] > 150 && at(x, y)[1] < 80 ? 1 : 0;
  }
  EXPECT_GT(red, 50);
}

}  // namespace
