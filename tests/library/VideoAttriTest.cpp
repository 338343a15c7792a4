// The attribute panel of the left pane and the attribute dialog of a video card: what they
// show, when they store, renames that carry the stored texts along, and their pictures.
#include <gmock/gmock.h>

#include "core/MediaFileNames.h"
#include "library/DlgVidAttr.h"
#include "library/VideoAttriWnd.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/core/StoreTestUtil.h"
#include "tests/library/LibraryTestHost.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;
using testing_support::MakeTempDir;
using testing_support::WriteFileBytes;

class VideoAttriTest : public testing_support::FreshStoreTest {
 protected:
  static void SetUpTestSuite() { ui::EnsureUiRuntime(); }
  void SetUp() override {
    FreshStoreTest::SetUp();
    m_host.emplace(129);
    ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 162, 240), nullptr, 0));
    ASSERT_TRUE(m_panel.Create(&m_parent, CRect(0, 0, 162, 240)));
    m_panel.SetRenamedHook([this](const std::string& from, const std::string& to) { m_renames.push_back({from, to}); });
    m_folder = MakeTempDir("videos");
  }
  void TearDown() override {
    m_parent.DestroyWindow();
    m_host.reset();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
    FreshStoreTest::TearDown();
  }

  std::string Video(const std::string& name) {
    const fs::path path = m_folder / name;
    WriteFileBytes(path, std::string(2048, 'v'));
    return path.string();
  }
  CPJEdit& Edit(CVideoAttriWnd::Field field) { return *m_panel.GetField(field).edit; }
  void Finish(UINT id) { m_panel.SendMessage(WM_PJEDIT_DONE, 0, id); }

  std::optional<librarytest::StandInLibraryHost> m_host;
  CWnd m_parent;
  CVideoAttriWnd m_panel;
  fs::path m_folder;
  std::vector<std::pair<std::string, std::string>> m_renames;
};

TEST_F(VideoAttriTest, ListEntriesAndRecordingsSplitTheNameApart) {
  struct Case {
    const char* name;
    const char* file;
    bool recorded;
    const char* wantName;
    const char* wantFormat;
  };
  const Case kCases[] = {
      {"a list entry splits at the last dot", "a.b.mp4", false, "a.b", "mp4"},
      {"a recording splits at the first dot", "a.b.mp4", true, "a", "b.mp4"},
      {"no extension", "lesson", false, "lesson", ""},
      {"Chinese name", "微课 第一节.mp4", false, "微课 第一节", "mp4"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = Video(c.file);
    GetSqliteDb().SetFileAttribute(path, "AUTHOR", "王老师");
    c.recorded ? m_panel.ShowRecordedFile(path) : m_panel.ShowFile(path);
    EXPECT_EQ(m_panel.GetField(CVideoAttriWnd::kName).value, c.wantName);
    EXPECT_EQ(Edit(CVideoAttriWnd::kName).GetWindowText(), c.wantName);
    EXPECT_EQ(m_panel.GetField(CVideoAttriWnd::kFormat).value, c.wantFormat);
    EXPECT_EQ(m_panel.GetField(CVideoAttriWnd::kSize).value, "2K");
    EXPECT_EQ(Edit(CVideoAttriWnd::kAuthor).GetWindowText(), "王老师");
  }
  m_panel.ShowRecordedFile("");
  EXPECT_TRUE(m_panel.GetField(CVideoAttriWnd::kName).value.empty()) << "no recording yet: empty fields";
  EXPECT_TRUE(Edit(CVideoAttriWnd::kAuthor).GetWindowText().empty());
}

TEST_F(VideoAttriTest, TextsAreStoredWhenTheirEditFinishes) {
  const std::string path = Video("lesson.mp4");
  m_panel.ShowFile(path);
  const std::pair<CVideoAttriWnd::Field, const char*> kTexts[] = {{CVideoAttriWnd::kAuthor, "AUTHOR"},
                                                                  {CVideoAttriWnd::kSubject, "SUBJECT"},
                                                                  {CVideoAttriWnd::kKeyword, "KEYWORD"},
                                                                  {CVideoAttriWnd::kDescription, "DESCRIPTION"}};
  for (const auto& [field, column] : kTexts) {
    SCOPED_TRACE(column);
    Edit(field).SetWindowText(std::string("值 ") + column + " #@");
    Finish(Edit(field).GetDlgCtrlID());
    EXPECT_EQ(GetSqliteDb().GetFileAttribute(path, column), std::string("值 ") + column + " #@") << "stored as typed";
  }
  fs::remove(path);
  Edit(CVideoAttriWnd::kAuthor).SetWindowText("gone");
  Finish(CVideoAttriWnd::kAuthorEditId);
  EXPECT_TRUE(m_panel.GetShownPath().empty()) << "a vanished file is forgotten";
  EXPECT_FALSE(GetSqliteDb().GetFileAttribute(path, "AUTHOR") == "gone");
}

TEST_F(VideoAttriTest, RenamesCarryTheStoredTextsAlong) {
  struct Case {
    const char* name;
    const char* typed;
    const char* wantFile;  // null: not renamed
    const char* wantErrorKey;
  };
  const Case kCases[] = {
      {"the same name does nothing", "clip", nullptr, nullptr},
      {"another letter case renames", "Clip", "Clip.mp4", nullptr},
      {"spaces around are trimmed", "  new name  ", "new name.mp4", nullptr},
      {"empty is refused", "   ", nullptr, "str_msg_nameempty"},
      {"a forbidden character is refused", "a*b", nullptr, "str_msg_namechar"},
      {"an existing file is never replaced", "taken", nullptr, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(m_folder)) fs::remove(entry.path());
    const std::string path = Video("clip.mp4");
    const std::string taken = Video("taken.mp4");
    GetSqliteDb().SetFileAttribute(path, "AUTHOR", "李老师");
    m_panel.ShowFile(path);
    m_host->errors.clear();
    m_renames.clear();
    Edit(CVideoAttriWnd::kName).SetWindowText(c.typed);
    Finish(CVideoAttriWnd::kNameEditId);
    if (c.wantFile) {
      const std::string renamed = (m_folder / c.wantFile).string();
      EXPECT_TRUE(fs::exists(renamed));
      EXPECT_FALSE(fs::exists(path));
      EXPECT_EQ(m_panel.GetShownPath(), renamed);
      EXPECT_EQ(GetSqliteDb().GetFileAttribute(renamed, "AUTHOR"), "李老师") << "the texts follow the file";
      ASSERT_EQ(m_renames.size(), 1u);
      EXPECT_EQ(m_renames[0], std::make_pair(path, renamed));
    } else {
      EXPECT_TRUE(fs::exists(path));
      EXPECT_EQ(m_panel.GetShownPath(), path);
      EXPECT_TRUE(m_renames.empty());
      EXPECT_EQ(GetSqliteDb().GetFileAttribute(path, "AUTHOR"), "李老师");
    }
    EXPECT_EQ(testing_support::ReadFileBytes(taken), std::string(2048, 'v'));
    if (c.wantErrorKey) {
      ASSERT_EQ(m_host->errors.size(), 1u);
      if (*c.wantErrorKey) {
        EXPECT_EQ(m_host->errors[0], m_host->GetSkinText(c.wantErrorKey));
      }
    } else {
      EXPECT_TRUE(m_host->errors.empty());
    }
  }
}

TEST_F(VideoAttriTest, LayoutFocusFramesAndTab) {
  m_panel.ShowFile(Video("lesson.mp4"));
  const std::pair<CVideoAttriWnd::Field, CRect> kRects[] = {
      {CVideoAttriWnd::kName, {50, 28, 158, 50}},     {CVideoAttriWnd::kDate, {50, 94, 158, 116}},
      {CVideoAttriWnd::kKeyword, {50, 160, 158, 182}}, {CVideoAttriWnd::kDescription, {4, 204, 158, 238}}};
  for (const auto& [field, rect] : kRects) EXPECT_EQ(CRect(m_panel.GetField(field).rect), rect) << field;
  CRect edit;
  Edit(CVideoAttriWnd::kDescription).GetWindowRect(&edit);
  m_panel.ScreenToClient(&edit);
  EXPECT_EQ(edit, CRect(8, 208, 156, 234));

  m_panel.SendMessage(WM_PJEDIT_FOCUS, 0, CVideoAttriWnd::kKeywordEditId);
  ui::ProcessMessages();
  EXPECT_EQ(m_panel.GetField(CVideoAttriWnd::kKeyword).state, 1);
  EXPECT_EQ(ui::SurfacePixel(m_panel.GetSafeHwnd(), 50, 165), RGB(33, 127, 226)) << "the focused keyword box";
  EXPECT_EQ(ui::SurfacePixel(m_panel.GetSafeHwnd(), 50, 143), RGB(200, 215, 225)) << "the others";
  Finish(CVideoAttriWnd::kKeywordEditId);
  ui::ProcessMessages();
  EXPECT_EQ(ui::SurfacePixel(m_panel.GetSafeHwnd(), 50, 165), RGB(200, 215, 225));

  const std::pair<CVideoAttriWnd::Field, CVideoAttriWnd::Field> kTab[] = {
      {CVideoAttriWnd::kName, CVideoAttriWnd::kAuthor},         {CVideoAttriWnd::kAuthor, CVideoAttriWnd::kSubject},
      {CVideoAttriWnd::kSubject, CVideoAttriWnd::kKeyword},     {CVideoAttriWnd::kKeyword, CVideoAttriWnd::kDescription},
      {CVideoAttriWnd::kDescription, CVideoAttriWnd::kDescription}};
  for (const auto& [from, to] : kTab) {
    Edit(from).SetFocus();
    m_panel.FocusNextField();
    EXPECT_EQ(CWnd::GetFocus(), &Edit(to)) << from;
  }
}

TEST_F(VideoAttriTest, PicturesOfThePanelInBothLanguages) {
  for (int document : {129, 330}) {
    SCOPED_TRACE(document);
    m_parent.DestroyWindow();
    m_host.reset();
    m_host.emplace(document);
    ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 162, 240), nullptr, 0));
    CVideoAttriWnd panel;
    ASSERT_TRUE(panel.Create(&m_parent, CRect(0, 0, 162, 240)));
    const std::string path = Video("微课 二.mp4");
    GetSqliteDb().SetFileAttribute(path, "AUTHOR", "张老师");
    GetSqliteDb().SetFileAttribute(path, "SUBJECT", "物理");
    panel.ShowFile(path);
    ui::ProcessMessages();
    EXPECT_EQ(ui::SurfacePixel(panel.GetSafeHwnd(), 2, 100), RGB(34, 34, 34));
    EXPECT_TRUE(ui::SaveWindow(m_parent.GetSafeHwnd(), testing_support::TestOutputDir("library") /
                                                           (std::string("attributes-panel-") +
                                                            (document == 129 ? "zh" : "en") + ".png")));
    panel.DestroyWindow();
  }
}

class DlgVidAttrTest : public VideoAttriTest {};

TEST_F(DlgVidAttrTest, SavesStepByStepAndStopsAtARefusedAuthor) {
  const std::string path = Video("lesson.mp4");
  GetSqliteDb().SetFileAttribute(path, "KEYWORD", "旧");
  VIDEO_CARD_INFO card{path, "lesson.mp4", "", "", "旧", ""};
  CDlgVidAttr dialog(&m_parent, card, [this](const std::string& from, const std::string& to) {
    m_renames.push_back({from, to});
  });
  ASSERT_TRUE(dialog.Create(dialog.GetTemplateId(), &m_parent));
  dialog.ShowWindow(SW_SHOW);
  ui::ProcessMessages();
  EXPECT_EQ(dialog.GetEdit(CDlgVidAttr::kName)->GetWindowText(), "lesson");
  EXPECT_EQ(dialog.GetEdit(CDlgVidAttr::kKeyword)->GetWindowText(), "旧");
  EXPECT_EQ(dialog.GetEdit(CDlgVidAttr::kName)->m_nMaxLength, 20);
  EXPECT_EQ(dialog.GetEdit(CDlgVidAttr::kDescription)->m_nMaxLength, 50);

  dialog.GetEdit(CDlgVidAttr::kName)->SetWindowText(" renamed ");
  dialog.GetEdit(CDlgVidAttr::kAuthor)->SetWindowText("a#b");
  dialog.GetEdit(CDlgVidAttr::kKeyword)->SetWindowText("新");
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  const std::string renamed = (m_folder / "renamed.mp4").string();
  EXPECT_TRUE(fs::exists(renamed)) << "the rename before the refusal is kept";
  EXPECT_EQ(card.Path, renamed);
  EXPECT_EQ(card.Name, "renamed.mp4");
  EXPECT_EQ(GetSqliteDb().GetFileAttribute(renamed, "KEYWORD"), "旧") << "nothing after the refused author";
  ASSERT_EQ(m_host->errors.size(), 1u);
  EXPECT_TRUE(dialog.IsWindowVisible()) << "still open";
  EXPECT_EQ(CWnd::GetFocus(), dialog.GetEdit(CDlgVidAttr::kAuthor));

  dialog.GetEdit(CDlgVidAttr::kAuthor)->SetWindowText("张老师");
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_EQ(GetSqliteDb().GetFileAttribute(renamed, "AUTHOR"), "张老师");
  EXPECT_EQ(GetSqliteDb().GetFileAttribute(renamed, "KEYWORD"), "新");
  EXPECT_EQ(card.Author, "张老师");
  EXPECT_EQ(card.Keyword, "新");
  EXPECT_EQ(m_renames.size(), 1u) << "no second rename to the same name";
  dialog.DestroyWindow();
}

TEST_F(DlgVidAttrTest, SpaceMovesThroughTheTextsAndPictures) {
  for (int document : {129, 330}) {
    SCOPED_TRACE(document);
    m_host.reset();
    m_host.emplace(document);
    const std::string path = Video("lesson.mp4");
    GetSqliteDb().SetFileAttribute(path, "DESCRIPTION", "第一节：力的合成");
    VIDEO_CARD_INFO card{path, "lesson.mp4", "", "", "", ""};
    CDlgVidAttr dialog(&m_parent, card);
    ASSERT_TRUE(dialog.Create(dialog.GetTemplateId(), &m_parent));
    dialog.ShowWindow(SW_SHOW);
    ui::ProcessMessages();
    dialog.GetEdit(CDlgVidAttr::kAuthor)->SetFocus();
    ui::KeyDown(VK_SPACE);
    ui::KeyUp(VK_SPACE);
    ui::ProcessMessages();
    EXPECT_EQ(CWnd::GetFocus(), dialog.GetEdit(CDlgVidAttr::kSubject));
    EXPECT_TRUE(dialog.GetEdit(CDlgVidAttr::kAuthor)->GetWindowText().empty()) << "the space is not typed";
    EXPECT_TRUE(ui::SaveWindow(dialog.GetSafeHwnd(), testing_support::TestOutputDir("library") /
                                                         (std::string("attributes-dialog-") +
                                                          (document == 129 ? "zh" : "en") + ".png")));
    dialog.DestroyWindow();
  }
}

}  // namespace
