// The grid of video cards: which files it lists (and that its walk ends in a link loop),
// paging, the search over names and attributes of every video, and selections that arrive
// while it walks.
#include <gmock/gmock.h>

#include "library/lists/VideoListCtrl.h"
#include "library/lists/ThumbNailCache.h"
#include "media/Tramino.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "platform/ui/window/ScrollInfo.h"
#include "platform/ui/window/WinMessages.h"
#include "tests/core/StoreTestUtil.h"
#include "tests/library/EditPageTestSupport.h"
#include "tests/library/LibraryMedia.h"
#include "tests/library/LibraryTestHost.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;
using librarytest::StandInVideo;

std::vector<std::string> Names(const std::vector<VideoScanEntry>& entries) {
  std::vector<std::string> names;
  for (const VideoScanEntry& entry : entries) names.push_back(entry.Name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(VideoScanTest, ListsVideosButNotCacheNamesPicturesOrHiddenFiles) {
  const fs::path root = testing_support::MakeTempDir("walk");
  const std::string n39 = std::string(35, 'x') + ".mp4";
  const std::string n40 = std::string(36, 'y') + ".mp4";
  const std::string n41 = std::string(37, 'z') + ".mp4";
  for (const std::string& name : {n39, n40, n41, std::string("photo.png"), std::string(".a.part.mp4")}) {
    StandInVideo(root, name);
  }
  StandInVideo(root / "sub" / "deeper", "lesson.MKV");
  StandInVideo(root / ".hidden", "inside.mp4");
  // A link back to the top: followed, the walk would never end.
  fs::create_directory_symlink(root, root / "sub" / "loop");
  std::atomic<bool> stop{false};
  EXPECT_EQ(Names(ScanVideoFolders(root.string(), stop)), (std::vector<std::string>{"lesson.MKV", n39, n41}));

  // Two folders; a third after a second bar belongs to the second folder's name.
  const fs::path other = testing_support::MakeTempDir("walk-other");
  StandInVideo(other, "other.flv");
  EXPECT_EQ(Names(ScanVideoFolders(other.string() + "|" + root.string() + "/sub", stop)),
            (std::vector<std::string>{"lesson.MKV", "other.flv"}));
  EXPECT_EQ(Names(ScanVideoFolders(other.string() + "|" + other.string() + "|" + root.string(), stop)),
            (std::vector<std::string>{"other.flv"}));
  EXPECT_TRUE(ScanVideoFolders((root / "missing").string(), stop).empty());
}

TEST(VideoScanTest, SearchMatchesNameAuthorSubjectAndKeywordButNotDescription) {
  VIDEO_CARD_INFO card{"/v/Lesson One.mp4", "Lesson One.mp4", "张老师", "数学", "分数 加法", "几何"};
  struct Case {
    const char* text;
    bool want;
  };
  const Case kCases[] = {{"", true},      {"lesson", true}, {"张老师", true}, {"数学", true},
                         {"加法", true},  {"几何", false},  {"英语 one", true}, {"英语", false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MatchesCardKeyword(card, c.text), c.want);
  }
}

class VideoGridTest : public testing_support::FreshStoreTest {
 protected:
  static void SetUpTestSuite() { ui::EnsureUiRuntime(); }
  void SetUp() override {
    FreshStoreTest::SetUp();
    m_folder = testing_support::MakeTempDir("grid");
    m_host.emplace(129);
    ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 700, 600), nullptr, 0));
    ASSERT_TRUE(m_grid.Create(&m_parent, CRect(0, 0, 700, 600)));
  }
  void TearDown() override {
    m_parent.DestroyWindow();
    m_host.reset();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
    FreshStoreTest::TearDown();
  }
  // `count` videos, "v00.mp4" the newest.
  std::vector<std::string> MakeVideos(int count) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "v%02d.mp4", i);
      paths.push_back(StandInVideo(m_folder, name, i + 1).string());
    }
    return paths;
  }
  void Load() {
    m_grid.LoadFolders(m_folder.string());
    ASSERT_TRUE(ui::WaitFor([&] { return !m_grid.IsLoading(); }));
    ui::ProcessMessages();
  }
  SCROLLINFO Scroll() {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    m_grid.GetScrollInfo(SB_VERT, &info, SIF_ALL);
    return info;
  }

  fs::path m_folder;
  std::optional<librarytest::StandInLibraryHost> m_host;
  CWnd m_parent;
  CVideoListCtrl m_grid;
};

TEST_F(VideoGridTest, SevenVideosTwoARowPageByRows) {
  MakeVideos(7);
  Load();
  // The client area loses the scroll bar's width but still holds two cards a row.
  EXPECT_EQ(m_grid.GetPerRow(), 2);
  EXPECT_EQ(Scroll().nMin, 0);
  EXPECT_EQ(Scroll().nMax, 3);
  EXPECT_EQ(m_grid.GetBoundCount(), 7);
  EXPECT_EQ(m_grid.GetShown().front()->Name, "v00.mp4");

  struct Step {
    const char* name;
    UINT code;
    int wantFirst;
  };
  const int page = m_grid.GetPerPage();
  ASSERT_EQ(page, 4) << "two rows of 264 px fit in 600";
  const Step kSteps[] = {
      {"line up at the top stays", SB_LINEUP, 0},
      {"line down", SB_LINEDOWN, 2},
      {"line down", SB_LINEDOWN, 4},
      {"line down stops once the page holds the last", SB_LINEDOWN, 4},
      {"page up back to the top", SB_PAGEUP, 0},
      {"page down by the rows below", SB_PAGEDOWN, 4},
      {"the end of a scroll moves nothing", SB_ENDSCROLL, 4},
  };
  for (const Step& s : kSteps) {
    SCOPED_TRACE(s.name);
    m_grid.SendMessage(WM_VSCROLL, s.code, 0);
    EXPECT_EQ(m_grid.GetFirstIndex(), s.wantFirst);
    EXPECT_EQ(m_grid.GetBoundCount(), 7 - s.wantFirst);
  }
  m_grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 1), 0);
  EXPECT_EQ(m_grid.GetFirstIndex(), 2);
}

TEST_F(VideoGridTest, AnAuthorFindsAVideoWhoseCardWasNeverShown) {
  const std::vector<std::string> paths = MakeVideos(40);
  GetSqliteDb().SetFileAttribute(paths[37], "AUTHOR", "李老师");
  GetSqliteDb().SetFileAttribute(paths[2], "SUBJECT", "语文");
  Load();
  ASSERT_EQ(m_grid.GetRecordCount(), 40u);
  EXPECT_EQ(m_grid.GetBoundCount(), CVideoListCtrl::kCardCount);
  m_grid.ApplyFilter("李老师");
  ASSERT_EQ(m_grid.GetShown().size(), 1u);
  EXPECT_EQ(m_grid.GetShown()[0]->Path, paths[37]);
  EXPECT_EQ(m_grid.GetCard(0).GetRecord(), m_grid.GetShown()[0]);
  m_grid.ApplyFilter("语文 李老师");
  EXPECT_EQ(m_grid.GetShown().size(), 2u);
  m_grid.ApplyFilter("nobody");
  EXPECT_TRUE(m_grid.GetShown().empty());
  EXPECT_EQ(m_grid.GetBoundCount(), 0);
}

TEST_F(VideoGridTest, SelectionsArriveDuringTheWalkAndGoWithAFilterOrReload) {
  const std::vector<std::string> paths = MakeVideos(5);
  m_grid.LoadFolders(m_folder.string());
  m_grid.SelectPaths({paths[1], paths[3], "/elsewhere/x.mp4"});
  std::vector<std::string> selected;
  m_grid.GetSelectedPaths(selected);
  EXPECT_EQ(selected.size(), 3u) << "while walking, the paths handed over stand as the selection";
  ASSERT_TRUE(ui::WaitFor([&] { return !m_grid.IsLoading(); }));
  m_grid.GetSelectedPaths(selected);
  EXPECT_EQ(selected, (std::vector<std::string>{paths[1], paths[3]}));
  EXPECT_EQ(m_grid.GetFirstSelected()->Path, paths[1]);

  m_grid.SelectPaths({paths[0]});
  m_grid.GetSelectedPaths(selected);
  EXPECT_EQ(selected, (std::vector<std::string>{paths[0], paths[1], paths[3]}));

  m_grid.ApplyFilter("v0");
  m_grid.GetSelectedPaths(selected);
  EXPECT_TRUE(selected.empty()) << "a new search text clears every selection";
  m_grid.SelectAll(TRUE);
  m_grid.GetSelectedPaths(selected);
  EXPECT_EQ(selected.size(), 5u);
  Load();
  m_grid.GetSelectedPaths(selected);
  EXPECT_TRUE(selected.empty()) << "so does a reload";
}

TEST_F(VideoGridTest, CardsToggleOnClickAndOpenOnDoubleClick) {
  const std::vector<std::string> paths = MakeVideos(3);
  Load();
  librarytest::StubOpener opener;
  CVideoInfoWnd& card = m_grid.GetCard(0);
  ASSERT_TRUE(card.IsWindowVisible());
  card.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 60));
  EXPECT_EQ(card.GetRecord()->Selected, 1);
  card.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 60));
  EXPECT_EQ(card.GetRecord()->Selected, 0);
  ui::DoubleClick(ui::ScreenPoint(card.m_hWnd, 200, 60));
  EXPECT_EQ(opener.Opened(paths[0] + "\n"), paths[0] + "\n");

  fs::remove(paths[1]);
  CVideoInfoWnd& second = m_grid.GetCard(1);
  second.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(200, 60));
  EXPECT_EQ(m_host->boxes, std::vector<std::string>{m_host->GetSkinText("str_msg_file_notexist")});
  EXPECT_EQ(second.GetRecord()->Selected, 1) << "the card stays selected";
}

TEST_F(VideoGridTest, AThumbnailThatArrivesShowsOnItsCardOnly) {
  ASSERT_EQ(Tramino_InitLib(), TRAMINO_OK);
  const std::vector<std::string> paths = MakeVideos(3);
  ASSERT_TRUE(testing_support::MakeTestVideo(paths[0], 1));  // still the newest: the first card
  Load();
  CVideoInfoWnd& made = m_grid.GetCard(0);
  ASSERT_EQ(made.GetRecord()->Path, paths[0]);
  // The stand-in videos' answers (no picture) come first or last; either way only the real
  // video's card changes.
  ASSERT_TRUE(ui::WaitFor([&] { return made.GetRecord()->Image != nullptr; }, 10000));
  ui::RunFor(300);
  ui::ProcessMessages();
  const auto differs = [&](CVideoInfoWnd& card) {
    for (const POINT at : {POINT{40, 40}, POINT{85, 65}, POINT{130, 100}}) {
      if (ui::SurfacePixel(card.m_hWnd, at.x, at.y) != ui::SurfacePixel(card.m_hWnd, 5, 5)) return true;
    }
    return false;
  };
  EXPECT_TRUE(differs(made)) << "the picture is drawn where the card was plain";
  EXPECT_FALSE(differs(m_grid.GetCard(1))) << "a video with no picture keeps a plain card";
  EXPECT_EQ(m_grid.GetCard(1).GetRecord()->Image, nullptr);
  m_parent.DestroyWindow();
  GetThumbNailCache().ReleaseEngine();  // the process keeps the cache, not the engine's handle
  Tramino_FiniLib();
}

}  // namespace
