// The simple-edit page: which selections each tool-bar job takes or refuses, what a finished
// job and a delete do to the grid, the way back, the output folder, and the cards' commands.
#include <gmock/gmock.h>

#include <functional>

#include "core/db/ConfigKeys.h"
#include "core/db/SqliteDb.h"
#include "library/VideoEditWnd.h"
#include "library/jobs/EditJobDialogs.h"
#include "media/Tramino.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "platform/ui/window/WinMessages.h"
#include "tests/core/StoreTestUtil.h"
#include "tests/library/EditPageTestSupport.h"
#include "tests/library/LibraryMedia.h"
#include "tests/library/LibraryTestHost.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;
using librarytest::StandInVideo;

// Writes down every job the page starts and answers as told.
class FakeJobs : public EditJobDialogs {
 public:
  struct Call {
    std::string kind;
    std::vector<std::string> videos;
    std::string sizeText;
    bool quiet;  // the main window's keys were suspended
  };
  explicit FakeJobs(librarytest::StandInLibraryHost& host) : m_host(host) {}
  bool Watermark(CWnd*, const std::string& video) override { return Note("watermark", {video}, ""); }
  bool HeadTail(CWnd*, const std::string& video) override { return Note("headtail", {video}, ""); }
  bool Merge(CWnd*, const std::vector<std::string>& videos) override { return Note("merge", videos, ""); }
  bool Convert(CWnd*, const std::string& video, const std::string& size) override {
    return Note("convert", {video}, size);
  }
  std::vector<Call> calls;
  bool answer = false;
  std::function<void()> during;

 private:
  bool Note(const char* kind, std::vector<std::string> videos, std::string size) {
    calls.push_back({kind, std::move(videos), std::move(size), m_host.shortcutsSuspended});
    if (during) during();
    return answer;
  }
  librarytest::StandInLibraryHost& m_host;
};

class SimpleEditTest : public testing_support::FreshStoreTest {
 protected:
  static void SetUpTestSuite() {
    ui::EnsureUiRuntime();
    Tramino_InitLib();  // the grid's thumbnails come from the media engine
  }
  void SetUp() override {
    FreshStoreTest::SetUp();
    m_save = testing_support::MakeTempDir("save");
    fs::create_directories(m_save / "Video");
    fs::create_directories(m_save / "Output");
    GetSqliteDb().SetConfig(kCfgSavePath, m_save.string());
    m_a = StandInVideo(m_save / "Video", "a.mp4", 1).string();
    m_b = StandInVideo(m_save / "Video", "b.mp4", 2).string();
    m_c = StandInVideo(m_save / "Output", "c_合并.flv", 3).string();
    m_host.emplace(129);
    m_jobs.emplace(*m_host);
    ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1366, 768), nullptr, 0));
    ASSERT_TRUE(m_pages.Create(&m_parent, 11001));
    m_pages.MoveWindow(0, 0, 1366, 768, TRUE);
    m_pages.ShowWindow(SW_SHOW);
    Page().SetJobDialogs(&*m_jobs);
    Load(Folders());
  }
  void TearDown() override {
    m_parent.DestroyWindow();
    m_jobs.reset();
    m_host.reset();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
    FreshStoreTest::TearDown();
  }

  CMainEditWnd& Page() { return m_pages.m_mainEditWnd; }
  CVideoListCtrl& Grid() { return Page().GetGrid(); }
  std::string Folders() const { return (m_save / "Video").string() + "|" + (m_save / "Output").string(); }
  void Load(const std::string& folders) {
    m_pages.ShowSimpleEditPage(folders);
    ASSERT_TRUE(ui::WaitFor([&] { return !Grid().IsLoading(); }));
    ui::ProcessMessages();
  }
  // Selects the shown records with these paths, as clicks on their cards would.
  void Select(const std::vector<std::string>& paths) {
    for (VIDEO_CARD_INFO* record : Grid().GetShown()) {
      record->Selected = std::find(paths.begin(), paths.end(), record->Path) != paths.end() ? 1 : 0;
    }
  }
  std::string Text(const char* key) { return m_host->GetSkinText(key); }

  fs::path m_save;
  std::string m_a, m_b, m_c;
  std::optional<librarytest::StandInLibraryHost> m_host;
  std::optional<FakeJobs> m_jobs;
  CWnd m_parent;
  CVideoEditWnd m_pages;
};

TEST_F(SimpleEditTest, EachJobTakesOnlyTheSelectionItCanWorkOn) {
  using Action = void (CMainEditWnd::*)();
  struct Case {
    const char* name;
    Action action;
    std::vector<std::string> selected;  // by file name
    const char* wantBox;                // empty: the job runs
    const char* wantJob;
  };
  const Case kCases[] = {
      {"watermark without a video", &CMainEditWnd::OnWatermark, {}, "str_msg_one_vid", ""},
      {"watermark with two", &CMainEditWnd::OnWatermark, {"a.mp4", "b.mp4"}, "str_msg_one_vid", ""},
      {"watermark with one", &CMainEditWnd::OnWatermark, {"b.mp4"}, "", "watermark"},
      {"head and tail without a video", &CMainEditWnd::OnHeadTail, {}, "str_msg_one_vid", ""},
      {"head and tail with two", &CMainEditWnd::OnHeadTail, {"a.mp4", "c_合并.flv"}, "str_msg_one_vid", ""},
      {"head and tail with one", &CMainEditWnd::OnHeadTail, {"c_合并.flv"}, "", "headtail"},
      {"merge with one", &CMainEditWnd::OnMerge, {"a.mp4"}, "str_msg_chk_two_video", ""},
      {"merge with three", &CMainEditWnd::OnMerge, {"a.mp4", "b.mp4", "c_合并.flv"}, "", "merge"},
      {"convert with two", &CMainEditWnd::OnConvert, {"a.mp4", "b.mp4"}, "str_msg_one_vid_or_0", ""},
      {"convert with none", &CMainEditWnd::OnConvert, {}, "", "convert"},
      {"convert with one", &CMainEditWnd::OnConvert, {"a.mp4"}, "", "convert"},
      {"delete with none", &CMainEditWnd::OnDelete, {}, "str_msg_one_file_or_more", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_host->boxes.clear();
    m_jobs->calls.clear();
    std::vector<std::string> paths;
    for (const VIDEO_CARD_INFO* record : Grid().GetShown()) {
      if (std::find(c.selected.begin(), c.selected.end(), record->Name) != c.selected.end()) paths.push_back(record->Path);
    }
    ASSERT_EQ(paths.size(), c.selected.size());
    Select(paths);
    (Page().*c.action)();
    if (*c.wantBox) {
      EXPECT_EQ(m_host->boxes, std::vector<std::string>{Text(c.wantBox)});
      EXPECT_TRUE(m_jobs->calls.empty());
      continue;
    }
    EXPECT_TRUE(m_host->boxes.empty());
    ASSERT_EQ(m_jobs->calls.size(), 1u);
    const FakeJobs::Call& call = m_jobs->calls[0];
    EXPECT_EQ(call.kind, c.wantJob);
    EXPECT_TRUE(call.quiet) << "the main window's keys rest while a job dialog is open";
    EXPECT_FALSE(m_host->shortcutsSuspended) << "and come back after it";
    if (paths.empty()) {
      EXPECT_EQ(call.videos, std::vector<std::string>{""});
      EXPECT_EQ(call.sizeText, "");
    } else {
      EXPECT_EQ(call.videos, paths) << "in grid order, newest first";
    }
    if (std::string(c.wantJob) == "convert" && !paths.empty()) {
      EXPECT_EQ(call.sizeText, "1K");
    }
  }
}

TEST_F(SimpleEditTest, ASuccessfulJobRescansTheGridAndAFailedOneLeavesIt) {
  Select({m_a});
  m_jobs->during = [&] { StandInVideo(m_save / "Output", "a_带水印.mp4"); };
  m_jobs->answer = false;
  Page().OnWatermark();
  EXPECT_FALSE(Grid().IsLoading());
  EXPECT_EQ(Grid().GetRecordCount(), 3u);
  EXPECT_EQ(Page().GetSelection(), std::vector<std::string>{m_a}) << "nothing changed";

  m_jobs->answer = true;
  m_jobs->during = [&] { StandInVideo(m_save / "Output", "a_带水印_001.mp4", -1); };
  Page().OnWatermark();
  ASSERT_TRUE(ui::WaitFor([&] { return !Grid().IsLoading(); }));
  EXPECT_EQ(Grid().GetRecordCount(), 5u);
  EXPECT_EQ(Grid().GetFolderText(), Folders());
  EXPECT_EQ(Grid().GetShown().front()->Name, "a_带水印_001.mp4") << "the newest first";
}

TEST_F(SimpleEditTest, DeleteAsksAndBackRescansTheListOnlyAfterADelete) {
  Select({m_a, m_c});
  m_host->answer = IDNO;
  Page().OnDelete();
  EXPECT_EQ(m_host->boxes, std::vector<std::string>{Text("str_msg_whether_del")});
  EXPECT_TRUE(fs::exists(m_a));
  EXPECT_FALSE(Page().m_deleting);

  // Back with a search text typed keeps the grid filtered by it.
  Page().GetSearchBar().GetEdit()->SetWindowText("b");
  ui::ProcessMessages();
  EXPECT_EQ(Grid().GetSearchText(), "b");
  Page().OnBackToMain();
  EXPECT_EQ(Grid().GetSearchText(), "b");
  EXPECT_EQ(m_host->leftEditing, 1);
  EXPECT_EQ(m_host->listRescans, 0);
  Page().GetSearchBar().GetEdit()->SetWindowText("");
  ui::ProcessMessages();

  Select({m_a, m_c});
  m_host->answer = IDYES;
  GetSqliteDb().SetFileAttribute(m_a, "AUTHOR", "王");
  Page().OnDelete();
  EXPECT_FALSE(fs::exists(m_a));
  EXPECT_FALSE(fs::exists(m_c));
  EXPECT_TRUE(fs::exists(m_b));
  EXPECT_FALSE(GetSqliteDb().HasFileAttribute(m_a)) << "its attributes go with it";
  EXPECT_TRUE(Page().m_deleting);
  ASSERT_TRUE(ui::WaitFor([&] { return !Grid().IsLoading(); }));
  ASSERT_EQ(Grid().GetRecordCount(), 1u);
  EXPECT_EQ(Grid().GetShown()[0]->Path, m_b);

  Page().OnBackToMain();
  EXPECT_EQ(m_host->listRescans, 1);
  EXPECT_EQ(m_host->leftEditing, 2);
  m_pages.ShowPage(CVideoEditWnd::kSimplePage);
  EXPECT_FALSE(Page().m_deleting) << "showing the page again starts a new count";
}

TEST_F(SimpleEditTest, OpenFolderOpensTheSecondFolderOfTwo) {
  librarytest::StubOpener opener;
  Page().OnOpenFolder();
  EXPECT_EQ(opener.Opened((m_save / "Output").string() + "\n"), (m_save / "Output").string() + "\n");

  librarytest::StubOpener again;
  Load((m_save / "Video").string());
  Page().OnOpenFolder();
  EXPECT_EQ(again.Opened((m_save / "Video").string() + "\n"), (m_save / "Video").string() + "\n");
}

TEST_F(SimpleEditTest, CardCommandsRunOnTheCardsOwnFile) {
  librarytest::StubOpener opener;
  VIDEO_CARD_INFO* b = nullptr;
  for (VIDEO_CARD_INFO* record : Grid().GetShown()) {
    if (record->Path == m_b) b = record;
  }
  ASSERT_NE(b, nullptr);
  Select({m_a});
  auto send = [&](WPARAM command, VIDEO_CARD_INFO* card) {
    return Page().SendMessage(WM_VIDEO_CARD_COMMAND, command, reinterpret_cast<LPARAM>(card));
  };
  EXPECT_EQ(send(0, b), 0);
  EXPECT_EQ(send(2, b), 0);
  ASSERT_EQ(m_jobs->calls.size(), 2u);
  EXPECT_EQ(m_jobs->calls[0].kind, "watermark");
  EXPECT_EQ(m_jobs->calls[0].videos, std::vector<std::string>{m_b}) << "the card's file, not the selection";
  EXPECT_FALSE(m_jobs->calls[0].quiet);
  EXPECT_EQ(m_jobs->calls[1].kind, "convert");
  EXPECT_EQ(m_jobs->calls[1].sizeText, b->SizeText);
  EXPECT_EQ(send(9, b), 0) << "an unknown command does nothing";
  EXPECT_EQ(m_jobs->calls.size(), 2u);

  // Play: a path of 3 characters does nothing, a missing file says so, a file is opened.
  VIDEO_CARD_INFO shortPath{"a.b", "a.b", "", "", "", ""};
  send(8, &shortPath);
  EXPECT_TRUE(m_host->boxes.empty());
  VIDEO_CARD_INFO gone{(m_save / "gone.mp4").string(), "gone.mp4", "", "", "", ""};
  send(8, &gone);
  EXPECT_EQ(m_host->boxes, std::vector<std::string>{Text("str_msg_file_notexist")});
  send(8, b);
  EXPECT_EQ(opener.Opened(m_b + "\n"), m_b + "\n");
}

TEST_F(SimpleEditTest, PagesShowOneAtATime) {
  EXPECT_TRUE(Page().IsWindowVisible());
  EXPECT_FALSE(m_pages.m_upVideoWnd.IsWindowVisible());
  CRect toolBar, search, grid;
  Page().GetToolBar().GetWindowRect(&toolBar);
  Page().GetSearchBar().GetWindowRect(&search);
  Grid().GetWindowRect(&grid);
  Page().ScreenToClient(&toolBar);
  Page().ScreenToClient(&search);
  Page().ScreenToClient(&grid);
  EXPECT_EQ(toolBar, CRect(0, 6, 1366 - 190, 48));
  EXPECT_EQ(search, CRect(1366 - 190, 6, 1366, 48));
  EXPECT_EQ(grid, CRect(0, 55, 1366, 768));

  m_pages.ShowPage(CVideoEditWnd::kUploadPage);
  EXPECT_FALSE(Page().IsWindowVisible());
  EXPECT_TRUE(m_pages.m_upVideoWnd.IsWindowVisible());
  m_pages.m_upVideoWnd.OnBack();
  EXPECT_TRUE(Page().IsWindowVisible());
  EXPECT_FALSE(m_pages.m_upVideoWnd.IsWindowVisible());

  // Select all marks every card and swaps the box; select none the reverse.
  NMHDR header{Page().GetToolBar().m_hWnd, CMainEditWnd::kToolBarId, CMainEditWnd::kItemSelectAll};
  Page().SendMessage(WM_NOTIFY, CMainEditWnd::kToolBarId, reinterpret_cast<LPARAM>(&header));
  EXPECT_EQ(Page().GetSelection().size(), 3u);
  Page().OnSelectNone();
  EXPECT_TRUE(Page().GetSelection().empty());
}

TEST_F(SimpleEditTest, PicturesOfThePageWithCards) {
  m_parent.DestroyWindow();
  m_host.reset();
  ASSERT_TRUE(testing_support::MakeTestVideo(m_a, 1));
  ASSERT_TRUE(testing_support::MakeTestVideo(m_c, 1));
  GetSqliteDb().SetFileAttribute(m_a, "AUTHOR", "张老师");
  GetSqliteDb().SetFileAttribute(m_a, "SUBJECT", "数学");
  GetSqliteDb().SetFileAttribute(m_a, "KEYWORD", "分数");
  for (const auto& [document, language] : {std::pair{129, "zh"}, std::pair{330, "en"}}) {
    SCOPED_TRACE(language);
    librarytest::StandInLibraryHost host(document);
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1366, 768), nullptr, 0));
    CVideoEditWnd pages;
    ASSERT_TRUE(pages.Create(&parent, 11001));
    pages.MoveWindow(0, 0, 1366, 768, TRUE);
    pages.ShowWindow(SW_SHOW);
    pages.ShowSimpleEditPage(Folders());
    CVideoListCtrl& grid = pages.m_mainEditWnd.GetGrid();
    ASSERT_TRUE(ui::WaitFor([&] { return !grid.IsLoading(); }));
    pages.m_mainEditWnd.SelectPaths({m_a});
    // The thumbnails come from a worker.
    ASSERT_TRUE(ui::WaitFor([&] {
      int made = 0;
      for (const VIDEO_CARD_INFO* record : grid.GetShown()) made += record->Image ? 1 : 0;
      return made == 2;
    }, 10000));
    ui::ProcessMessages();
    EXPECT_TRUE(ui::SaveWindow(parent.m_hWnd, testing_support::TestOutputDir("library") /
                                                  (std::string("simple-edit-") + language + ".png")));
    parent.DestroyWindow();
  }
}

}  // namespace
