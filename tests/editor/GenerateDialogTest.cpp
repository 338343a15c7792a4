// The generate dialog with the English skin: the name it proposes, its refusals, what Execute
// hands the export runner, and that a failed or cancelled export leaves no file behind.
#include "editor/export/DlgShengCheng.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "editor/EditorSkin.h"
#include "media/Tramino.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/parse/ZBSkinLoader.h"
#include "tests/media/MediaFixtures.h"
#include "tests/skin/MessageBoxPicture.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;

namespace {

// Runs the generate dialog without a user and without a real export. A subclass replaces the
// dialog's message, question, failure and finish callbacks with recorders, fills the form as the
// dialog opens and posts the click that ends it. The tests that press Execute also replace the
// export runner with a lambda that may write the job's output file and then returns a chosen
// outcome. What counts afterwards is the folder's content, the recorded calls and the last job. A
// skin has to be set before a dialog opens; tests that switch to another one put the fixture's
// English skin back.
constexpr int kEnglishSkin = 330;

using Outcome = CDlgShengCheng::ExportOutcome;
Outcome Done() { return {Outcome::Kind::Done, 0}; }
Outcome Cancelled() { return {Outcome::Kind::Cancelled, 0}; }
// The code must reach the user: the failure text is searched for it further down.
Outcome Failed(int code) { return {Outcome::Kind::Failed, code}; }

// Fills the form as a teacher would, then presses Execute (or only proposes a name).
class Driven : public CDlgShengCheng {
 public:
  // The base class gets no parent window and a length of 4000, which comes back as the job's
  // totalMs. The callbacks capture this, so a Driven object must stay where it was built.
  Driven(std::string folder, int format, int resolution, int rate, std::string name, bool execute)
      : CDlgShengCheng(nullptr, 4000), folder(std::move(folder)), format(format), resolution(resolution), rate(rate),
        name(std::move(name)), execute(execute) {
    m_showMessage = [this](const std::string& key) { messages.push_back(key); };
    m_showEnd = [this](const std::string& path) { shownEnd.push_back(path); };
    m_askOverwrite = [this](const std::string& name) {
      asked.push_back(name);
      // The answer is read when the question comes, so a test can set it after construction.
      return overwrite;
    };
    m_showFailure = [this](const std::string& reason) { failures.push_back(reason); };
  }
  std::string folder;
  int format, resolution, rate;
  std::string name;
  bool execute;
  std::vector<std::string> messages, shownEnd, asked, failures;
  bool overwrite = false;  // the answer to the overwrite question
  std::string proposed;
  std::filesystem::path picture;  // where to save the filled form, when set

 protected:
  BOOL OnInitDialog() override {
    const BOOL r = CDlgShengCheng::OnInitDialog();
    // Messages raised while the base class set up its own defaults are dropped. What remains comes
    // from the test's folder, format and name.
    messages.clear();
    SetDlgItemText(IDC_FOLDER, folder);
    reinterpret_cast<CComboBox*>(GetDlgItem(IDC_FORMAT))->SetCurSel(format);
    reinterpret_cast<CComboBox*>(GetDlgItem(IDC_RESOLUTION))->SetCurSel(resolution);
    reinterpret_cast<CComboBox*>(GetDlgItem(IDC_FPS))->SetCurSel(rate);
    // SetCurSel sends no selection-change notification, so the dialog has to be told by hand that
    // the format changed.
    UpdateFormat();
    // The proposal is read before a name from the test replaces it. With an empty name the
    // proposal stays in the field and is what Execute uses.
    proposed = GetDlgItemText(IDC_NAME);
    if (!name.empty()) SetDlgItemText(IDC_NAME, name);
    if (!picture.empty()) {
      // The controls were filled a moment ago and may not be painted yet, so painting is forced
      // before the window is saved.
      RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
      ui::ProcessMessages();
      EXPECT_TRUE(ui::SaveWindow(m_hWnd, picture));
    }
    // Posted, so the click is handled in the modal loop once initialisation is over. Without
    // Execute the dialog is cancelled and just the proposal is of interest.
    PostMessage(WM_COMMAND, MAKEWPARAM(execute ? IDOK : IDCANCEL, BN_CLICKED), 0);
    return r;
  }
  // The visibility test tells a refusal from a success. A dialog that the base class has already
  // ended is not ended a second time with IDCANCEL.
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
    // The members are destroyed after TearDown, so the global pointer is cleared while m_skin
    // still exists.
    SetEditorSkin(nullptr);
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }
  ZBSkinLoader m_skin;
  fs::path m_folder;
};

std::string Text(const char* key) { return EditorSkinText(key); }

TEST(GenerateNames, TypedNamesMustCarryTheChosenFormatsExtension) {
  struct Case {
    const char* name;
    int format;
    const char* refusal;
  };
  // The first name has an extension, but of another format; the second has none at all and gets a
  // different refusal. "Lesson.WMV" passes, so letter case must not matter.
  for (const Case& c : {Case{"a.mp4", 1, "str_filenameext_fail"}, Case{"abc", 0, "str_filename_fail"},
                        Case{"a.mp4", 0, ""}, Case{"Lesson.WMV", 3, ""}, Case{"x.flv", 2, ""}}) {
    EXPECT_EQ(CDlgShengCheng::CheckFileName(c.name, c.format), c.refusal) << c.name;
  }
  // The index in the format list is not the container number: index 1 gives container 0, and the
  // Execute test below expects container 1 for index 0.
  EXPECT_EQ(CDlgShengCheng::ContainerOfFormat(3), 3) << "wmv is written as ASF";
  EXPECT_EQ(CDlgShengCheng::ContainerOfFormat(1), 0);
}

TEST_F(GenerateDialogTest, TheProposedNameIsTheTitleThenNumbered) {
  Driven first(m_folder.string(), 0, 0, 0, "", false);
  first.picture = fs::path("test-output") / "editor" / "generate_en.png";
  fs::create_directories(first.picture.parent_path());
  first.DoModal();
  EXPECT_EQ(first.proposed, "Generate.mp4");
  // The temporary stream closes at the end of the statement, so the file is on disk before the
  // next dialog looks for a free name.
  std::ofstream(m_folder / "Generate.mp4") << "x";
  Driven second(m_folder.string(), 0, 0, 0, "", false);
  second.DoModal();
  EXPECT_EQ(second.proposed, "Generate_001.mp4");
  // This dialog is cancelled without Execute, so the message about the folder has to come while
  // the form is being filled.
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
  // The English skin goes back in before the local Chinese loader is destroyed at the end of the
  // test.
  SetEditorSkin(&m_skin);
  EXPECT_TRUE(fs::exists(dialog.picture));
}

TEST_F(GenerateDialogTest, ExecuteHandsTheRunnerTheChosenFormatSizeAndRate) {
  struct Case {
    const char* name;
    int format, resolution, rate;
    int container, width, fps, bitRate;
  };
  // A list index of 0 for size or rate reaches the job as -1. The third case mixes both kinds:
  // size index 1 gives a width of 720, while rate index 0 still gives -1.
  for (const Case& c : {Case{"as the first video", 0, 0, 0, 1, -1, -1, -1},
                        Case{"wmv at 1280x720, 25", 3, 2, 2, 3, 1280, 25, 0},
                        Case{"avi at 720x480, as the first", 1, 1, 0, 0, 720, -1, 0}}) {
    SCOPED_TRACE(c.name);
    Driven dialog(m_folder.string(), c.format, c.resolution, c.rate, "", true);
    // The runner writes nothing and reports a cancel, so the dialog places no file. The job it was
    // handed stays readable through GetLastJob.
    dialog.m_runExport = [](const CDlgShengCheng::Job&) { return Cancelled(); };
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
    // The output path is a temporary one, not lesson.mp4. The runner leaves a real file there, so
    // an empty folder shows that the dialog removed it.
    fs::copy_file(video, job.output);
    return Cancelled();
  };
  failed.DoModal();
  EXPECT_TRUE(fs::is_empty(m_folder));
  EXPECT_TRUE(failed.shownEnd.empty());
  // Done: the temporary becomes the final name and its folder is offered.
  Driven done(m_folder.string(), 0, 0, 0, "lesson.mp4", true);
  done.m_runExport = [&](const CDlgShengCheng::Job& job) {
    fs::copy_file(video, job.output);
    return Done();
  };
  done.DoModal();
  EXPECT_TRUE(fs::exists(m_folder / "lesson.mp4"));
  // The path shown at the end is the final one, not the temporary path the runner wrote to.
  EXPECT_EQ(done.shownEnd, std::vector<std::string>{(m_folder / "lesson.mp4").string()});
  // Replacing a file with an export that does not read as a video keeps the old bytes.
  Driven again(m_folder.string(), 0, 0, 0, "lesson.mp4", true);
  // The lesson.mp4 placed by the previous dialog is still there, so this step depends on that one.
  // The overwrite question is answered yes to let the runner start.
  again.overwrite = true;
  again.m_runExport = [&](const CDlgShengCheng::Job& job) {
    // The runner reports success but leaves plain text. The dialog has to probe the result before
    // it gives up the old file.
    std::ofstream(job.output) << "not a video";
    return Done();
  };
  again.DoModal();
  EXPECT_EQ(fs::file_size(m_folder / "lesson.mp4"), fs::file_size(video));
  // One entry means that the unreadable temporary is gone and was not kept under a numbered name
  // either.
  EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 1);
  EXPECT_EQ(again.failures, std::vector<std::string>{Text("str_msg_gen_unreadable")});
  // Refusals leave the runner alone.
  bool ran = false;
  // Format index 1 does not go with ".mp4", so the name is refused before the runner is called.
  Driven refused(m_folder.string(), 1, 0, 0, "a.mp4", true);
  refused.m_runExport = [&](const CDlgShengCheng::Job&) {
    ran = true;
    return Done();
  };
  refused.DoModal();
  EXPECT_FALSE(ran);
  EXPECT_EQ(refused.messages, std::vector<std::string>{"str_filenameext_fail"});
}

// A name that is taken is asked about before minutes of export, and whatever the export
// ends in, the teacher is told and a finished video is never thrown away.
TEST_F(GenerateDialogTest, TakenNamesAreAskedFirstAndEveryFailureIsToldWithItsReason) {
  const fs::path video = media_test::FixturePath(media_test::Fixture::RedMp4);
  // The length of "oldfile", which the cases below write as the earlier content.
  const uintmax_t oldBytes = 7;
  enum class Before { Nothing, OldFile, Folder };
  struct Case {
    const char* name;
    Before before;
    bool overwrite;                    // the answer to the question
    Outcome outcome;                   // how the runner ends
    bool takenDuringExport;            // another program takes the name meanwhile
    bool asked, ran;
    const char* finalHolds;            // "new", "old", "folder" or "" (nothing)
    const char* keptAs;                // the free name a finished video went to, or ""
    const char* reasonKey;             // the failure box's first reason, or "" for no box
  };
  // Both of the last two cases expect a failure box that names the kept file. A reason text is
  // checked in the folder case but not in the other.
  const Case kCases[] = {
      {"taken, answered no: nothing runs", Before::OldFile, false, Done(), false, true, false, "old", "", ""},
      {"taken, answered yes: replaced", Before::OldFile, true, Done(), false, true, true, "new", "", ""},
      {"engine failure is told", Before::Nothing, false, Failed(-5), false, false, true, "", "",
       "str_msg_gen_engine_failed"},
      {"cancel is not a failure", Before::Nothing, false, Cancelled(), false, false, true, "", "", ""},
      {"a folder under the name: kept beside it", Before::Folder, true, Done(), false, true, true, "folder",
       "lesson_001.mp4", "str_msg_gen_not_replaced"},
      {"name taken during the export: kept beside it", Before::Nothing, false, Done(), true, false, true, "old",
       "lesson_001.mp4", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Earlier cases leave videos, old files or folders behind, so the folder is rebuilt for each
    // one.
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    const fs::path final = m_folder / "lesson.mp4";
    if (c.before == Before::OldFile) std::ofstream(final) << "oldfile";
    // Creating the inner folder creates lesson.mp4 as a directory that is not empty, and a file
    // cannot be renamed over that.
    if (c.before == Before::Folder) fs::create_directories(final / "inside");
    Driven dialog(m_folder.string(), 0, 0, 0, "lesson.mp4", true);
    dialog.overwrite = c.overwrite;
    bool ran = false;
    // The captures are references. That holds because the runner is called inside DoModal, while
    // the locals of this round are alive.
    dialog.m_runExport = [&](const CDlgShengCheng::Job& job) {
      ran = true;
      // The cancelled case writes a file as well, so cancelling has to clean up after the runner.
      // The engine failure is the one outcome that writes none.
      if (c.outcome.kind != Outcome::Kind::Failed) fs::copy_file(video, job.output);
      // The name was free when Execute was pressed, so no question is expected. The dialog has to
      // notice the new file when it places the finished video.
      if (c.takenDuringExport) std::ofstream(final) << "oldfile";
      return c.outcome;
    };
    dialog.DoModal();
    EXPECT_EQ(dialog.asked, c.asked ? std::vector<std::string>{"lesson.mp4"} : std::vector<std::string>{});
    EXPECT_EQ(ran, c.ran);
    const std::string holds = c.finalHolds;
    if (holds == "new") {
      // Sizes stand for content: the fixture video's size means the new file, 7 bytes mean the old
      // one.
      EXPECT_EQ(fs::file_size(final), fs::file_size(video));
    }
    if (holds == "old") {
      EXPECT_EQ(fs::file_size(final), oldBytes);
    }
    if (holds == "folder") {
      EXPECT_TRUE(fs::is_directory(final));
    }
    if (holds.empty()) {
      EXPECT_FALSE(fs::exists(final));
    }
    if (*c.keptAs) {
      EXPECT_EQ(fs::file_size(m_folder / c.keptAs), fs::file_size(video));
      ASSERT_EQ(dialog.failures.size(), 1u);
      // The message must hold the full path, since the video lies under a name the user did not
      // choose.
      EXPECT_NE(dialog.failures[0].find((m_folder / c.keptAs).string()), std::string::npos) << dialog.failures[0];
    }
    if (*c.reasonKey) {
      ASSERT_EQ(dialog.failures.size(), 1u);
      std::string start = Text(c.reasonKey);
      // The skin text may hold a placeholder that is filled in later, so the part before the first
      // '%' is compared. Without a '%' find returns npos and the whole text is kept.
      start = start.substr(0, start.find('%'));
      EXPECT_NE(dialog.failures[0].find(start), std::string::npos) << dialog.failures[0];
    }
    if (!*c.keptAs && !*c.reasonKey) {
      EXPECT_TRUE(dialog.failures.empty());
    }
    if (c.outcome.kind == Outcome::Kind::Failed) {
      // Index 0 is safe to read here: the failing case also has a reason key, so the assertion
      // above has already required one entry.
      EXPECT_NE(dialog.failures[0].find("-5"), std::string::npos);
    }
    // No part file is ever left hidden in the folder.
    for (const auto& entry : fs::directory_iterator(m_folder)) {
      EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
    }
    // The finish callback must be called exactly when the new video stands under the chosen name.
    // A video kept beside it under a number is reported through the failure box instead.
    EXPECT_TRUE(dialog.shownEnd.empty() == (holds != "new")) << "the finished dialog follows a placed video";
  }
}

// The boxes as the teacher sees them, in both languages.
TEST_F(GenerateDialogTest, PicturesOfTheOverwriteQuestionAndTheFailureBox) {
  const fs::path out = testing_support::TestOutputDir("editor");
  ZBSkinLoader chinese;
  ASSERT_TRUE(chinese.LoadFromResource(AfxGetInstanceHandle(), 129));
  for (ZBSkinLoader* skin : {&m_skin, &chinese}) {
    SetEditorSkin(skin);
    const std::string language = skin == &chinese ? "zh" : "en";
    const std::string question = EditorSkinText("str_msg_file_exist");
    const std::string failure = EditorSkinText("str_msg_savefailed") + "\n" + EditorSkinText("str_msg_gen_not_replaced");
    // The question's "%s" is replaced by hand: the text before it, the file name, then the text
    // from two characters further on. Both tuples need the same element types for the braced list
    // to compile, hence a std::string as the text in each.
    for (const auto& [name, text, type] :
         {std::tuple{"overwrite", question.substr(0, question.find("%s")) + "lesson.mp4" +
                                      question.substr(question.find("%s") + 2),
                     MB_YESNO | MB_ICONQUESTION},
          std::tuple{"savefailed", failure, MB_OK | MB_ICONERROR}}) {
      const fs::path picture = out / ("generate_" + std::string(name) + "_" + language + ".png");
      EXPECT_TRUE(testing_support::SaveMessageBoxPicture(text, EditorSkinText("str_title_sc"), type, skin, picture));
    }
  }
  // The Chinese loader is a local, so the fixture's skin is restored before it goes out of scope.
  SetEditorSkin(&m_skin);
}

}  // namespace
