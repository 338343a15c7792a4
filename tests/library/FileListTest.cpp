// The recorded-video list in a window: folder scans and their filters, keep-selection and
// generations, keyword descent, links, added files, the size filter, the context menu per
// flags and recording, delete and remove, and the thumbnails with a broken file marked, with
// pictures of the list and its menu in both languages.
#include "library/lists/ListCtrlLocalFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>

#include "core/MediaFileNames.h"
#include "core/db/SqliteDb.h"
#include "library/FileListHost.h"
#include "library/MediaTexts.h"
#include "library/lists/ListCtrlFileTip.h"
#include "media/Tramino.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/menu/Menu.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/window/WinStyles.h"
#include "skin/parse/ZBSkinLoader.h"
#include "tests/library/LibraryMedia.h"
#include "tests/support/TestHome.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;
using namespace testing_support;

class TestHost : public FileListHost {
 public:
  ZBSkinLoader* GetSkin() override { return skin; }
  std::string GetSkinText(const std::string& key) override { return skin ? skin->GetString(key) : key; }
  bool IsRecordingOrPaused() override { return recording; }
  int ShowMessageBox(const std::string& text, UINT) override {
    boxes.push_back(text);
    return answer;
  }
  void SetMainShortcutsSuspended(bool suspended) override { shortcutsSuspended = suspended; }
  void DeleteMaterialRecord(int row, BOOL deleteFiles) override { materialDeletes.emplace_back(row, deleteFiles); }

  ZBSkinLoader* skin = nullptr;
  bool recording = false;
  int answer = IDYES;
  bool shortcutsSuspended = false;
  std::vector<std::string> boxes;
  std::vector<std::pair<int, BOOL>> materialDeletes;
};

// The list as the tests look into it.
class List : public CListCtrlLocalFile {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_FILELIST_SCANDONE) ++scansDone;
    return CListCtrlLocalFile::WindowProc(message, wParam, lParam);
  }
  using CListCtrlBase::CellThumbnail;
  using CListCtrlBase::EntryAt;
  int Count() const { return static_cast<int>(m_items.size()); }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (int i = 0; i < Count(); ++i) names.insert(EntryAt(i)->name);
    return names;
  }
  int ScanGeneration() const { return m_scanGeneration.load(); }
  bool PreviewShown() const { return m_fileTip && m_fileTip->GetSafeHwnd() && m_fileTip->IsWindowVisible(); }
  UINT State(int index) const { return m_items[index].state; }
  void Select(int index, bool focus) {
    SetItemStateBits(index, PJLIST_STATE_SELECTED | (focus ? PJLIST_STATE_FOCUSED : 0));
    RefreshSelectionCache();
  }
  int scansDone = 0;
};

class Parent : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_FILELIST_DELETESTATE) deleteStates.push_back(static_cast<int>(wParam));
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<int> deleteStates;
};

class FileListTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ui::EnsureUiRuntime();
    Tramino_InitLib();
  }

  void SetUp() override { Build(129); }

  void Build(int document) {
    m_baseline = ui::LiveWindowCount();
    m_skin.emplace();
    ASSERT_TRUE(m_skin->LoadFromResource(AfxGetInstanceHandle(), document));
    m_host.skin = &*m_skin;
    SetFileListHost(&m_host);
    m_parent = std::make_unique<Parent>();
    ASSERT_TRUE(m_parent->CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 560, 420), nullptr, 0));
    m_list = std::make_unique<List>();
  }

  void Create(int view = CPJListCtrl::kIconView) {
    ASSERT_TRUE(m_list->Create(m_parent.get(), 100));
    m_list->SetViewMode(view);
    m_list->m_iconWidth = 128;
    m_list->m_iconHeight = 130;
    m_list->MoveWindow(0, 0, 560, 420);
    m_list->ShowWindow(SW_SHOW);
    FILE_LIST_FILTER filter;
    m_list->SetFilter(filter);
  }

  // Sets the folder text and waits for the scan it starts.
  void Scan(const std::string& folders) {
    const int before = m_list->scansDone;
    m_list->SetFolder(folders);
    ASSERT_TRUE(ui::WaitFor([&] { return m_list->scansDone > before; }, 10000));
    ui::ProcessMessages();
  }
  void Rescan() {
    const int before = m_list->scansDone;
    m_list->RefreshKeepSelection();
    ASSERT_TRUE(ui::WaitFor([&] { return m_list->scansDone > before; }, 10000));
    ui::ProcessMessages();
  }

  void TearDown() override {
    if (m_list && m_list->GetSafeHwnd()) m_list->DestroyWindow();
    m_list.reset();
    if (m_parent) m_parent->DestroyWindow();
    m_parent.reset();
    ui::ProcessMessages();
    SetFileListHost(nullptr);
    EXPECT_EQ(ui::LiveWindowCount(), m_baseline);
  }

  size_t m_baseline = 0;
  std::optional<ZBSkinLoader> m_skin;
  TestHost m_host;
  std::unique_ptr<Parent> m_parent;
  std::unique_ptr<List> m_list;
};

TEST_F(FileListTest, CreationNeedsTheListImagesOfTheSkin) {
  m_host.skin = nullptr;
  EXPECT_FALSE(m_list->Create(m_parent.get(), 100));
  m_host.skin = &*m_skin;
  EXPECT_TRUE(m_list->Create(m_parent.get(), 100));
}

TEST_F(FileListTest, TwoFoldersAreScannedWithoutHiddenOrRecorderSegments) {
  const fs::path a = MakeTempDir("scan-a");
  const fs::path b = MakeTempDir("scan-b");
  WriteFileBytes(a / ".hidden.mp4", std::string(70000, 'h'));
  fs::create_directory(a / ".hiddendir");
  WriteFileBytes(a / (std::string(36, 's') + ".mp4"), std::string(70000, 's'));  // 40 characters
  WriteFileBytes(a / (std::string(35, 's') + ".mp4"), std::string(70000, 's'));  // 39 characters
  WriteFileBytes(a / "small.mp4", std::string(65536, 'v'));
  WriteFileBytes(a / "big.mp4", std::string(65537, 'v'));
  fs::create_directory(a / "unit");
  WriteFileBytes(b / "notes.txt", "n");
  const std::string missing = (a / "missing").string();

  struct Case {
    const char* name;
    std::string folders;
    std::set<std::string> want;
  };
  const std::string kept39 = std::string(35, 's') + ".mp4";
  const Case kCases[] = {
      {"both folders", a.string() + "|" + b.string(), {kept39, "small.mp4", "big.mp4", "unit", "notes.txt"}},
      {"missing second", a.string() + "|" + missing, {kept39, "small.mp4", "big.mp4", "unit"}},
      {"missing first", missing + "|" + b.string(), {"notes.txt"}},
      {"only the first bar splits", b.string() + "|" + a.string() + "|" + b.string(), {"notes.txt"}},
  };
  Create();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Scan(c.folders);
    EXPECT_EQ(m_list->Names(), c.want);
  }
  Scan(a.string());
  const auto typeOf = [&](const std::string& name) {
    return m_list->EntryAt(m_list->FindItemByPath((a / name).string()))->type;
  };
  EXPECT_EQ(typeOf("small.mp4"), kHcaOther);
  EXPECT_EQ(typeOf("big.mp4"), kHcaVideo);
  EXPECT_EQ(typeOf("unit"), kHcaFolder);
  // The same text does not scan again.
  const int generation = m_list->ScanGeneration();
  m_list->SetFolder(a.string());
  EXPECT_EQ(m_list->ScanGeneration(), generation);
}

TEST_F(FileListTest, ARescanKeepsTheSelectionAndTheFocus) {
  const fs::path folder = MakeTempDir("keep");
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) WriteFileBytes(folder / name, name);
  Create();
  Scan(folder.string());
  ASSERT_EQ(m_list->Count(), 4);
  // With nothing to restore, the first item is focused after a scan.
  EXPECT_TRUE(m_list->State(0) & PJLIST_STATE_FOCUSED);
  m_list->ResetSelection();
  m_list->ClearItemStates(PJLIST_STATE_FOCUSED | PJLIST_STATE_SELECTED, -1);
  const int b = m_list->FindItemByPath((folder / "b.txt").string());
  const int d = m_list->FindItemByPath((folder / "d.txt").string());
  m_list->Select(b, false);
  m_list->Select(d, true);
  Rescan();
  for (int i = 0; i < m_list->Count(); ++i) {
    const std::string name = m_list->EntryAt(i)->name;
    SCOPED_TRACE(name);
    EXPECT_EQ((m_list->State(i) & PJLIST_STATE_SELECTED) != 0, name == "b.txt" || name == "d.txt");
    EXPECT_EQ((m_list->State(i) & PJLIST_STATE_FOCUSED) != 0, name == "d.txt");
  }
  // A focused file that is gone leaves nothing selected.
  m_list->ClearItemStates(PJLIST_STATE_FOCUSED | PJLIST_STATE_SELECTED, -1);
  m_list->Select(m_list->FindItemByPath((folder / "a.txt").string()), true);
  fs::remove(folder / "a.txt");
  Rescan();
  for (int i = 0; i < m_list->Count(); ++i) EXPECT_EQ(m_list->State(i) & PJLIST_STATE_FOCUSED, 0u);
}

TEST_F(FileListTest, StaleEntriesAndThumbnailsAreDropped) {
  const fs::path folder = MakeTempDir("stale");
  WriteFileBytes(folder / "a.txt", "a");
  Create();
  Scan(folder.string());
  ASSERT_EQ(m_list->Count(), 1);
  auto* stale = new LOCAL_FILE_INFO;  // the handler frees it
  stale->path = (folder / "old.txt").string();
  stale->name = "old.txt";
  m_list->SendMessage(WM_FILELIST_ENTRY, reinterpret_cast<WPARAM>(stale), m_list->ScanGeneration() - 1);
  EXPECT_EQ(m_list->Count(), 1);

  auto* orphan = new THUMBNAIL_INFO;  // the handler frees it
  orphan->Path = (folder / "never-listed.txt").string();
  EXPECT_EQ(m_list->SendMessage(WM_FILELIST_THUMBNAIL, 0, reinterpret_cast<LPARAM>(orphan)), -1);
}

TEST_F(FileListTest, AKeywordSearchesFoldersWhoseNamesDoNotMatch) {
  const fs::path root = MakeTempDir("keyword");
  fs::create_directories(root / "unit1" / "deeper");
  WriteFileBytes(root / "unit1" / "lesson1.txt", "x");
  WriteFileBytes(root / "unit1" / "deeper" / "lesson2.txt", "x");
  WriteFileBytes(root / "unit1" / "notes.txt", "x");
  fs::create_directory(root / "lesson-plans");
  WriteFileBytes(root / "lesson-plans" / "lesson-inside.txt", "x");  // a matching folder is not searched
  // A link back up: the walk must end.
  fs::create_directory_symlink(root, root / "unit1" / "loop");
  Create();
  FILE_LIST_FILTER filter;
  filter.keyword = "lesson";
  m_list->SetFilter(filter);
  Scan(root.string());
  EXPECT_EQ(m_list->Names(), (std::set<std::string>{"lesson1.txt", "lesson2.txt", "lesson-plans"}));
}

TEST_F(FileListTest, AddedFilesGoToTheTopEveryTime) {
  const fs::path folder = MakeTempDir("added");
  WriteFileBytes(folder / "A.mp4", std::string(10, 'x'));
  WriteFileBytes(folder / "a.mp4", std::string(20, 'x'));
  WriteFileBytes(folder / "snap.png", "p");
  Create();
  FILE_LIST_FILTER videos;
  videos.type = kHcaVideo;
  m_list->SetFilter(videos);
  EXPECT_EQ(m_list->AddFile((folder / "A.mp4").string(), -1), 0);
  EXPECT_EQ(m_list->AddFile((folder / "a.mp4").string(), 7), 0);
  EXPECT_EQ(m_list->AddFile((folder / "a.mp4").string(), 7), 0);
  EXPECT_EQ(m_list->AddFile((folder / "snap.png").string(), -1), 0);  // the filter is not asked
  ASSERT_EQ(m_list->Count(), 4);
  EXPECT_EQ(m_list->EntryAt(0)->type, kHcaPicture);
  EXPECT_EQ(m_list->EntryAt(1)->resourceRow, 7);
  EXPECT_EQ(m_list->EntryAt(1)->type, kHcaVideo);  // a list video needs no minimum size
  EXPECT_EQ(m_list->EntryAt(1)->size, 20);
  EXPECT_TRUE(m_list->State(0) & PJLIST_STATE_FOCUSED);
  EXPECT_FALSE(m_list->State(1) & PJLIST_STATE_SELECTED);
  // Paths are exact: the upper-case name finds its own entry.
  EXPECT_EQ(m_list->FindItemByPath((folder / "A.mp4").string()), 3);
  EXPECT_EQ(m_list->EntryAt(3)->time.size(), 23u);
}

TEST_F(FileListTest, TheSizeFilterStartsAt102400Bytes) {
  const fs::path folder = MakeTempDir("sizes");
  WriteFileBytes(folder / "short.mp4", std::string(102399, 'v'));
  WriteFileBytes(folder / "long.mp4", std::string(102400, 'v'));
  fs::create_directory(folder / "sub");
  m_list->MinSizeFilter = TRUE;
  Create();
  Scan(folder.string());
  EXPECT_EQ(m_list->Names(), std::set<std::string>{"long.mp4"});
}

TEST_F(FileListTest, TheMenuFollowsTheFlagsAndTheRecorder) {
  using L = CListCtrlLocalFile;
  struct Case {
    const char* name;
    BOOL resourceMode;
    BOOL showEdit;
    bool recording;
    bool selected;
    std::vector<UINT> want;
  };
  const Case kCases[] = {
      {"left pane, selection", FALSE, TRUE, false, true,
       {L::kCmdOpen, L::kCmdDelete, L::kCmdLocate, 0, L::kCmdRefresh, L::kCmdVideoEdit}},
      {"left pane while recording", FALSE, TRUE, true, true,
       {L::kCmdOpen, L::kCmdDelete, L::kCmdLocate, 0, L::kCmdVideoEdit}},
      {"left pane, nothing selected", FALSE, TRUE, false, false, {L::kCmdRefresh, L::kCmdVideoEdit}},
      {"nothing selected while recording", FALSE, TRUE, true, false, {L::kCmdVideoEdit}},
      {"resource list", TRUE, FALSE, false, true, {L::kCmdOpen, L::kCmdRemove, L::kCmdDelete, L::kCmdLocate}},
      {"plain list, nothing selected", FALSE, FALSE, false, false, {L::kCmdRefresh}},
  };
  const fs::path folder = MakeTempDir("menu");
  WriteFileBytes(folder / "a.mp4", "a");
  Create();
  m_list->AddFile((folder / "a.mp4").string(), -1);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_list->ResourceMode = c.resourceMode;
    m_list->ShowEditItem = c.showEdit;
    m_host.recording = c.recording;
    m_list->ClearItemStates(PJLIST_STATE_SELECTED | PJLIST_STATE_FOCUSED, -1);
    if (c.selected) m_list->Select(0, true);
    m_list->RefreshSelectionCache();
    EXPECT_EQ(m_list->ContextMenuItems(), c.want);
  }
}

TEST_F(FileListTest, DeleteTakesFileCompanionsAttributesAndMaterialRows) {
  ASSERT_TRUE(GetSqliteDb().Open());
  const fs::path folder = MakeTempDir("delete");
  const fs::path gone = folder / "gone.mp4";
  const fs::path kept = folder / "kept.mp4";
  WriteFileBytes(gone, std::string(100, 'g'));
  WriteFileBytes(kept, std::string(100, 'k'));
  WriteFileBytes(GetThumbnailPath(gone), "jpeg");
  WriteFileBytes(GetInfoFilePath(gone), "<VideoTime>1</VideoTime>");
  ASSERT_TRUE(GetSqliteDb().SetFileAttribute(gone.string(), "SUBJECT", "Maths"));
  const fs::path thumbnail = GetThumbnailPath(gone);
  const fs::path info = GetInfoFilePath(gone);
  Create();
  m_list->AddFile(kept.string(), 3);
  m_list->AddFile(gone.string(), 4);

  m_host.answer = IDNO;
  m_list->OnDelete();
  EXPECT_TRUE(fs::exists(gone));
  EXPECT_EQ(m_host.boxes.size(), 1u);

  m_host.answer = IDYES;
  m_list->OnDelete();
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_FALSE(fs::exists(thumbnail));
  EXPECT_FALSE(fs::exists(info));
  EXPECT_FALSE(GetSqliteDb().HasFileAttribute(gone.string()));
  EXPECT_EQ(m_host.materialDeletes, (std::vector<std::pair<int, BOOL>>{{4, TRUE}}));
  EXPECT_EQ(m_parent->deleteStates, (std::vector<int>{0, 1}));
  EXPECT_EQ(m_list->Names(), std::set<std::string>{"kept.mp4"});
  EXPECT_TRUE(fs::exists(kept));

  // Remove asks nothing and deletes no file: only the entry and its material link go.
  m_host.boxes.clear();
  m_host.materialDeletes.clear();
  m_list->Select(0, true);
  m_list->OnRemove();
  EXPECT_TRUE(m_host.boxes.empty());
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_EQ(m_list->Count(), 0);
  EXPECT_EQ(m_host.materialDeletes, (std::vector<std::pair<int, BOOL>>{{3, FALSE}}));
  GetSqliteDb().Close();
}

TEST_F(FileListTest, OpeningAMissingFileSaysSoAndDropsItsEntries) {
  const fs::path folder = MakeTempDir("open");
  WriteFileBytes(folder / "gone.mp4", "x");
  Create();
  m_list->AddFile((folder / "gone.mp4").string(), 2);
  m_list->AddFile((folder / "gone.mp4").string(), 2);
  fs::remove(folder / "gone.mp4");
  m_list->Select(0, true);
  m_list->OnOpen();
  ASSERT_EQ(m_host.boxes.size(), 1u);
  EXPECT_EQ(m_host.boxes[0], m_skin->GetString("str_msg_file_notexist"));
  EXPECT_EQ(m_list->Count(), 0);
}

TEST_F(FileListTest, ThumbnailsArriveAndABrokenFileIsMarked) {
  for (int document : {129, 330}) {
    SCOPED_TRACE(document);
    if (document != 129) {
      TearDown();
      Build(document);
    }
    const fs::path folder = MakeTempDir("thumbs");
    ASSERT_TRUE(MakeTestVideo(folder / "第一课.mp4", 2));
    ASSERT_TRUE(MakeTestVideo(folder / "lesson two.mp4", 3, 640, 360));
    WriteRandomBytes(folder / "broken.mp4", 120000);
    ASSERT_TRUE(MakeTestPicture(folder / "board.png", 200, 150, "orange", "teal"));
    WriteFileBytes(folder / "notes.txt", "notes");
    Create();
    Scan(folder.string());
    ASSERT_EQ(m_list->Count(), 5);
    ASSERT_TRUE(ui::WaitFor(
        [&] {
          for (int i = 0; i < m_list->Count(); ++i) {
            if (!m_list->CellThumbnail(i)) return false;
          }
          return true;
        },
        20000));
    ui::ProcessMessages();
    const auto info = [&](const char* name) { return m_list->CellThumbnail(m_list->FindItemByPath((folder / name).string())); };
    EXPECT_TRUE(info("broken.mp4")->Broken);
    EXPECT_TRUE(info("broken.mp4")->DurationText.empty());
    EXPECT_NE(info("broken.mp4")->Icon, nullptr);
    EXPECT_FALSE(fs::exists(GetThumbnailPath(folder / "broken.mp4")));
    EXPECT_NEAR(info("第一课.mp4")->DurationMs, 2000, 200);
    EXPECT_EQ(info("第一课.mp4")->DurationText, FormatDuration(info("第一课.mp4")->DurationMs / 1000));
    EXPECT_NE(info("board.png")->Image, nullptr);
    EXPECT_EQ(m_list->PendingThumbnails(), 0u);
    m_list->Invalidate(FALSE);
    ui::ProcessMessages();
    const std::string language = document == 129 ? "zh" : "en";
    EXPECT_TRUE(ui::SaveWindow(m_list->GetSafeHwnd(), TestOutputDir("library") / ("list_" + language + ".png")));

    bool saved = false;
    m_list->Select(0, true);
    m_list->ShowEditItem = TRUE;
    ui::WhenMenuOpens([&](HMENU) {
      ui::KeyDown(VK_DOWN);
      ui::ProcessMessages();
      saved = ui::SaveOpenMenu(TestOutputDir("library") / ("menu_" + language + ".png"));
      EndMenu();
    });
    m_list->ShowContextMenu(CPoint(60, 60));
    EXPECT_TRUE(saved);
  }
}

TEST_F(FileListTest, CachedThumbnailsWaitWhileHiddenAndAPassEndsWithTheList) {
  const fs::path folder = MakeTempDir("lanes");
  ASSERT_TRUE(MakeTestVideo(folder / "lesson-00.mp4", 1, 320, 180));
  for (int i = 1; i < 16; ++i) {
    fs::copy_file(folder / "lesson-00.mp4", folder / ("lesson-" + std::to_string(100 + i).substr(1) + ".mp4"));
  }
  const auto thumbnails = [&] {
    int made = 0;
    for (int i = 0; i < m_list->Count(); ++i) made += m_list->CellThumbnail(i) && !m_list->CellThumbnail(i)->Broken;
    return made;
  };
  Create();
  Scan(folder.string());
  ASSERT_EQ(m_list->Count(), 16);
  ASSERT_TRUE(ui::WaitFor([&] { return thumbnails() == 16; }, 60000));

  // Pictures now come from the cache; a hidden list loads none of them until it is shown.
  m_list->ShowWindow(SW_HIDE);
  Rescan();
  ASSERT_EQ(m_list->Count(), 16);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  ui::ProcessMessages();
  EXPECT_EQ(thumbnails(), 0);
  EXPECT_EQ(m_list->PendingThumbnails(), 16u);
  m_list->ShowWindow(SW_SHOW);
  ASSERT_TRUE(ui::WaitFor([&] { return thumbnails() == 16; }, 20000));
  EXPECT_EQ(m_list->PendingThumbnails(), 0u);

  // A list destroyed while its pass loads pictures waits for every thread of that pass.
  Rescan();
  m_list->DestroyWindow();
  m_list.reset();
}

TEST_F(FileListTest, TheHoverPreviewGoesWhenThePointerLeavesTheList) {
  const fs::path folder = MakeTempDir("preview");
  ASSERT_TRUE(MakeTestPicture(folder / "board.png", 200, 150, "orange", "teal"));
  Create();
  Scan(folder.string());
  ASSERT_EQ(m_list->Count(), 1);
  ASSERT_TRUE(ui::WaitFor([&] { return m_list->CellThumbnail(0) != nullptr; }, 20000));
  ui::ProcessMessages();
  const RECT cell = m_list->CellThumbnail(0)->DrawRect;
  ui::MouseMove(ui::ScreenPoint(m_list->GetSafeHwnd(), (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
  ui::ProcessMessages();
  ASSERT_TRUE(m_list->PreviewShown());
  // Leaving straight out of the thumbnail sends no move over an empty part of the list.
  ui::MouseAway();
  ui::ProcessMessages();
  EXPECT_FALSE(m_list->PreviewShown());
}

}  // namespace
