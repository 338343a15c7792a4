// The export-finished dialog: the name it shows and keeps, and what its OK does with the file.
#include "editor/export/DlgExportEnd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/EditorSkin.h"
#include "platform/ui/shell/FileManager.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/testing/SessionBus.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/parse/ZBSkinLoader.h"

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;

namespace {

// Presses OK as soon as it is up; remembers what it was asked to show.
class PressingOk : public CDlgExportEnd {
 public:
  // Recorded swaps the handler that shows the file for one that only notes the path; OnTheBus
  // leaves the base class's own handler in place.
  enum class Show { Recorded, OnTheBus };
  explicit PressingOk(std::string path, Show show = Show::Recorded) : CDlgExportEnd(std::move(path), nullptr) {
    // The handler captures this, so the dialog must stay where it was built; a copy would still
    // write into the first object's list.
    if (show == Show::Recorded) m_showInFolder = [this](const std::string& file) { shown.push_back(file); };
  }
  std::vector<std::string> shown;
  fs::path picture;  // where to save the dialog as it opens, when set
  std::string title;  // the caption's text once it opened

 protected:
  // The base class runs first, so the caption is read only after its set-up. OK is pressed from
  // here, which lets DoModal return without a user.
  BOOL OnInitDialog() override {
    const BOOL r = CDlgExportEnd::OnInitDialog();
    title = GetWindowText();
    if (!picture.empty()) {
      // Painting is forced and waiting messages are handled before the window is saved. This has
      // to come before OK is posted, or ProcessMessages could deliver the OK and close the dialog
      // ahead of its picture.
      RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
      ui::ProcessMessages();
      EXPECT_TRUE(ui::SaveWindow(m_hWnd, picture));
    }
    // Posted, not sent: the click waits in the queue until this method has returned.
    PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return r;
  }
};

class ExportEndTest : public testing::Test {
 protected:
  void SetUp() override {
    ui::EnsureUiRuntime();
    // Test processes run side by side: each test keeps to a folder of its own.
    m_folder = fs::path(testing::TempDir()) /
               (std::string("export-end-") + testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers of an earlier run would change results: an old lesson.avi would block the rename
    // that a test expects.
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
  }
  void TearDown() override {
    // Lets pending messages finish before windows are counted, so that a count above zero means a
    // window was left behind.
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }
  std::string Make(const std::string& name, const std::string& bytes = "video") {
    // The stream is a temporary, closed at the end of this statement, so the bytes are written
    // before the path is returned. A file of the same name is overwritten.
    std::ofstream(m_folder / name) << bytes;
    return (m_folder / name).string();
  }
  fs::path m_folder;
};

TEST(ExportEndNames, OnlyAnEngineMp4BehindAnotherVideoExtensionLosesIt) {
  struct Case {
    const char* path;
    const char* shown;
  };
  // The inner extension matches in either case, and mkv is not among those that count. A further
  // dot in the name, as in a.b.avi.mp4, keeps the whole name, and dots in a folder's name are not
  // looked at.
  for (const Case& c : {Case{"/v/lesson.avi.mp4", "/v/lesson.avi"}, Case{"/v/lesson.FLV.MP4", "/v/lesson.FLV"},
                        Case{"/v/lesson.wmv.mp4", "/v/lesson.wmv"}, Case{"/v/lesson.mp4", "/v/lesson.mp4"},
                        Case{"/v/lesson.avi", "/v/lesson.avi"}, Case{"/v/a.b.avi.mp4", "/v/a.b.avi.mp4"},
                        Case{"/v/lesson.mkv.mp4", "/v/lesson.mkv.mp4"}, Case{"/v.avi.mp4/lesson.mp4", "/v.avi.mp4/lesson.mp4"}}) {
    EXPECT_EQ(CDlgExportEnd::FixDoubleExtension(c.path), c.shown) << c.path;
  }
}

TEST_F(ExportEndTest, OkRenamesTheFileAndShowsItsNewName) {
  const std::string path = Make("lesson.avi.mp4");
  PressingOk dialog(path);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::exists(m_folder / "lesson.avi"));
  EXPECT_EQ(dialog.shown, std::vector<std::string>{(m_folder / "lesson.avi").string()});
}

TEST_F(ExportEndTest, AFileAlreadyUnderTheNameIsKeptAndTheOldOneShown) {
  const std::string path = Make("lesson.avi.mp4");
  // The text differs from Make's default "video", so the content read back tells which of the two
  // files survived.
  Make("lesson.avi", "older");
  PressingOk dialog(path);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(fs::exists(path));
  std::ifstream kept(m_folder / "lesson.avi");
  std::string bytes;
  kept >> bytes;
  EXPECT_EQ(bytes, "older");
  EXPECT_EQ(dialog.shown, std::vector<std::string>{path});
}

TEST_F(ExportEndTest, PictureOfTheDialog) {
  struct Case {
    const char* language;
    int document;
    const char* title;
  };
  for (const Case& c : {Case{"zh", 129, "生成完成"}, Case{"en", 330, "Video generated"}}) {
    SCOPED_TRACE(c.language);
    ZBSkinLoader skin;
    ASSERT_TRUE(skin.LoadFromResource(AfxGetInstanceHandle(), c.document));
    // The skin lives for one round of the loop, so it is set before the dialog is built and
    // cleared again before the round ends.
    SetEditorSkin(&skin);
    PressingOk dialog(Make("第1课 lesson.mp4"));
    dialog.picture = fs::path("test-output") / "editor" / (std::string("export_end_") + c.language + ".png");
    fs::create_directories(dialog.picture.parent_path());
    EXPECT_EQ(dialog.DoModal(), IDOK);
    SetEditorSkin(nullptr);
    EXPECT_TRUE(fs::exists(dialog.picture));
    EXPECT_TRUE(dialog.IsLoaded());
    EXPECT_EQ(dialog.GetSkinName(), "child_export_end_dlg") << "its own skin, not a neighbour's";
    EXPECT_EQ(dialog.title, c.title);
  }
}

// The dialog's own call, answered by a stand-in file manager on a private session bus.
TEST_F(ExportEndTest, OkAsksTheFileManagerOnTheBusToShowTheNewName) {
  // An assertion, so the test stops here rather than send its request to the user's own session
  // bus.
  ASSERT_FALSE(ui::UsePrivateSessionBus().empty());
  ui::StandInFileManager manager;
  ASSERT_TRUE(manager.IsServing());
  // Despite its name, this holds the path before the rename; shown below is the path after it.
  const std::string renamed = Make("第1课.flv.mp4");
  PressingOk dialog(renamed, PressingOk::Show::OnTheBus);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  const fs::path shown = m_folder / "第1课.flv";
  EXPECT_TRUE(fs::exists(shown));
  EXPECT_EQ(manager.ShownUris(), std::vector<std::string>{platform::ui::FileUri(shown)});
  PressingOk gone((m_folder / "gone.mp4").string(), PressingOk::Show::OnTheBus);
  EXPECT_EQ(gone.DoModal(), IDOK);
  // The list still holds the first dialog's entry, so a size of one means that the second dialog
  // added none.
  EXPECT_EQ(manager.ShownUris().size(), 1u) << "a deleted file opens nothing";
}

TEST_F(ExportEndTest, OkOnADeletedFileShowsNothing) {
  PressingOk dialog((m_folder / "gone.mp4").string());
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(dialog.shown.empty());
}

}  // namespace
