// The generate dialog with the English skin: the name it proposes, its refusals, what Execute
// hands the export runner, and that a failed or cancelled export leaves no file behind.
#include "editor/export/DlgShengCheng.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/EditorSkin.h"
#include "media/Tramino.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/ZBSkinLoader.h"
#include "tests/media/MediaFixtures.h"

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;

namespace {

constexpr int kEnglishSkin = 330;

// Fills the form as a teacher would, then presses Execute (or only proposes a name).
class Driven : public CDlgShengCheng {
 public:
  Driven(std::string folder, int format, int resolution, int rate, std::string name, bool execute)
      : CDlgShengCheng(nullptr, 4000), folder(std::move(folder)), format(format), resolution(resolution), rate(rate),
        name(std::move(name)), execute(execute) {
    m_showMessage = [this](const std::string& key) { messages.push_back(key); };
    m_showEnd = [this](const std::string& path) { shownEnd.push_back(path); };
  }
  std::string folder;
  int format, resolution, rate;
  std::string name;
  bool execute;
  std::vector<std::string> messages, shownEnd;
  std::string proposed;
  std::filesystem::path picture;  // where to save the filled form, when set

 protected:
  BOOL OnInitDialog() override {
    const BOOL r = CDlgShengCheng::OnInitDialog();
    messages.clear();
    SetDlgItemText(IDC_FOLDER, folder);
    reinterpret_cast<CComboBox*>(GetDlgItem(IDC_FORMAT))->SetCurSel(format);
    reinterpret_cast<CComboBox*>(GetDlgItem(IDC_RESOLUTION))->SetCurSel(resolution);
    reinterpret_cast<CComboBox*>(GetDlgItem(IDC_FPS))->SetCurSel(rate);
    UpdateFormat();
    proposed = GetDlgItemText(IDC_NAME);
    if (!name.empty()) SetDlgItemText(IDC_NAME, name);
    if (!picture.empty()) {
      RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
      ui::ProcessMessages();
      EXPECT_TRUE(ui::SaveWindow(m_hWnd, picture));
    }
    PostMessage(WM_COMMAND, MAKEWPARAM(execute ? IDOK : IDCANCEL, BN_CLICKED), 0);
    return r;
  }
  void OnOK() override {
    CDlgShengCheng::OnOK();
    // A refused Execute leaves the dialog up: close it for the test.
    if (m_hWnd && IsWindowVisible()) EndDialog(IDCANCEL);
  }
};

class GenerateDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    ui::EnsureUiRuntime();
    // The program has the engine running; the dialog probes the finished file with it.
    ASSERT_EQ(Tramino_InitLib(), TRAMINO_OK);
    ASSERT_TRUE(m_skin.LoadFromResource(AfxGetInstanceHandle(), kEnglishSkin));
    SetEditorSkin(&m_skin);
    // Test processes run side by side: each test keeps to a folder of its own.
    m_folder = fs::path(testing::TempDir()) /
               (std::string("generate-") + testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
  }
  void TearDown() override {
    Tramino_FiniLib();
    SetEditorSkin(nullptr);
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }
  ZBSkinLoader m_skin;
  fs::path m_folder;
};

TEST(GenerateNames, TypedNamesMustCarryTheChosenFormatsExtension) {
  struct Case {
    const char* name;
    int format;
    const char* refusal;
  };
  for (const Case& c : {Case{"a.mp4", 1, "str_filenameext_fail"}, Case{"abc", 0, "str_filename_fail"},
                        Case{"a.mp4", 0, ""}, Case{"Lesson.WMV", 3, ""}, Case{"x.flv", 2, ""}}) {
    EXPECT_EQ(CDlgShengCheng::CheckFileName(c.name, c.format), c.refusal) << c.name;
  }
  EXPECT_EQ(CDlgShengCheng::ContainerOfFormat(3), 3) << "wmv is written as ASF";
  EXPECT_EQ(CDlgShengCheng::ContainerOfFormat(1), 0);
}

TEST_F(GenerateDialogTest, TheProposedNameIsTheTitleThenNumbered) {
  Driven first(m_folder.string(), 0, 0, 0, "", false);
  first.picture = fs::path("test-output") / "editor" / "generate_en.png";
  fs::create_directories(first.picture.parent_path());
  first.DoModal();
  EXPECT_EQ(first.proposed, "Generate.mp4");
  std::ofstream(m_folder / "Generate.mp4") << "x";
  Driven second(m_folder.string(), 0, 0, 0, "", false);
  second.DoModal();
  EXPECT_EQ(second.proposed, "Generate_001.mp4");
  Driven missing((m_folder / "gone").string(), 0, 0, 0, "", false);
  missing.DoModal();
  EXPECT_EQ(missing.messages, std::vector<std::string>{"str_msg_output_dir"});
}

TEST_F(GenerateDialogTest, PictureOfTheChineseDialog) {
  ZBSkinLoader chinese;
  ASSERT_TRUE(chinese.LoadFromResource(AfxGetInstanceHandle(), 129));
  SetEditorSkin(&chinese);
  Driven dialog(m_folder.string(), 0, 0, 0, "", false);
  dialog.picture = fs::path("test-output") / "editor" / "generate_zh.png";
  fs::create_directories(dialog.picture.parent_path());
  dialog.DoModal();
  SetEditorSkin(&m_skin);
  EXPECT_TRUE(fs::exists(dialog.picture));
}

TEST_F(GenerateDialogTest, ExecuteHandsTheRunnerTheChosenFormatSizeAndRate) {
  struct Case {
    const char* name;
    int format, resolution, rate;
    int container, width, fps, bitRate;
  };
  for (const Case& c : {Case{"as the first video", 0, 0, 0, 1, -1, -1, -1},
                        Case{"wmv at 1280x720, 25", 3, 2, 2, 3, 1280, 25, 0},
                        Case{"avi at 720x480, as the first", 1, 1, 0, 0, 720, -1, 0}}) {
    SCOPED_TRACE(c.name);
    Driven dialog(m_folder.string(), c.format, c.resolution, c.rate, "", true);
    dialog.m_runExport = [](const CDlgShengCheng::Job&) { return IDCANCEL; };
    dialog.DoModal();
    const CDlgShengCheng::Job& job = dialog.GetLastJob();
    EXPECT_EQ(job.container, c.container);
    EXPECT_EQ(job.width, c.width);
    EXPECT_EQ(job.fps, c.fps);
    EXPECT_EQ(job.bitRate, c.bitRate);
    EXPECT_EQ(job.totalMs, 4000);
    EXPECT_EQ(job.quality, 100);
  }
}

TEST_F(GenerateDialogTest, AFailedExportLeavesNoFileAndADoneOneTakesItsName) {
  const fs::path video = media_test::FixturePath(media_test::Fixture::RedMp4);
  // The runner writes its temporary and fails: nothing is left.
  Driven failed(m_folder.string(), 0, 0, 0, "lesson.mp4", true);
  failed.m_runExport = [&](const CDlgShengCheng::Job& job) {
    fs::copy_file(video, job.output);
    return IDCANCEL;
  };
  failed.DoModal();
  EXPECT_TRUE(fs::is_empty(m_folder));
  EXPECT_TRUE(failed.shownEnd.empty());
  // Done: the temporary becomes the final name and its folder is offered.
  Driven done(m_folder.string(), 0, 0, 0, "lesson.mp4", true);
  done.m_runExport = [&](const CDlgShengCheng::Job& job) {
    fs::copy_file(video, job.output);
    return IDOK;
  };
  done.DoModal();
  EXPECT_TRUE(fs::exists(m_folder / "lesson.mp4"));
  EXPECT_EQ(done.shownEnd, std::vector<std::string>{(m_folder / "lesson.mp4").string()});
  // A file already under the name keeps its bytes, and the new export is not kept.
  Driven again(m_folder.string(), 0, 0, 0, "lesson.mp4", true);
  again.m_runExport = [&](const CDlgShengCheng::Job& job) {
    std::ofstream(job.output) << "not a video";
    return IDOK;
  };
  again.DoModal();
  EXPECT_EQ(fs::file_size(m_folder / "lesson.mp4"), fs::file_size(video));
  EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 1);
  // Refusals leave the runner alone.
  bool ran = false;
  Driven refused(m_folder.string(), 1, 0, 0, "a.mp4", true);
  refused.m_runExport = [&](const CDlgShengCheng::Job&) {
    ran = true;
    return IDOK;
  };
  refused.DoModal();
  EXPECT_FALSE(ran);
  EXPECT_EQ(refused.messages, std::vector<std::string>{"str_filenameext_fail"});
}

}  // namespace
