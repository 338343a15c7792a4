// The left pane: its layout, the list of the save folder's videos wired to the attribute
// panel, the newest recording, and the way into simple editing (refused at once while the
// list walks its folders).
#include <gmock/gmock.h>

#include <future>
#include <thread>

#include "core/db/ConfigKeys.h"
#include "library/LeftWnd.h"
#include "library/VideoEditWnd.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/core/StoreTestUtil.h"
#include "tests/library/EditPageTestSupport.h"
#include "tests/library/LibraryTestHost.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;
using testing_support::MakeTempDir;
using testing_support::WriteFileBytes;

class LeftWndTest : public testing_support::FreshStoreTest {
 protected:
  static void SetUpTestSuite() { ui::EnsureUiRuntime(); }
  void SetUp() override {
    FreshStoreTest::SetUp();
    m_save = MakeTempDir("save");
    fs::create_directories(m_save / "Video");
    GetSqliteDb().SetConfig(kCfgSavePath, m_save.string());
    Open(129);
  }
  void TearDown() override {
    Close();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
    FreshStoreTest::TearDown();
  }
  void Open(int document) {
    m_host.emplace(document);
    ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 162, 700), nullptr, 0));
    m_pane.emplace();
    ASSERT_TRUE(m_pane->Create(&m_parent, 11001));
    m_pane->MoveWindow(0, 0, 162, 700, TRUE);
    ASSERT_TRUE(ui::WaitFor([&] { return m_pane->IsListLoaded() == TRUE; }));
    ui::ProcessMessages();
  }
  void Close() {
    if (m_parent.m_hWnd) m_parent.DestroyWindow();
    m_pane.reset();
    m_host.reset();
  }
  CRect ChildRect(CWnd& child) {
    CRect rect;
    child.GetWindowRect(&rect);
    m_pane->ScreenToClient(&rect);
    return rect;
  }

  fs::path m_save;
  std::optional<librarytest::StandInLibraryHost> m_host;
  CWnd m_parent;
  std::optional<CLeftWnd> m_pane;
};

TEST_F(LeftWndTest, BannerListAndPanelShareThePane) {
  struct Case {
    const char* name;
    int width;
    int height;
    int wantCellWidth;
  };
  const Case kCases[] = {
      {"the usual pane", 162, 700, 127},
      {"a narrow pane keeps the cell it had", 35, 500, 127},
      {"a wider one", 300, 600, 265},
      {"36 px still sets the cell", 36, 500, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_pane->MoveWindow(0, 0, c.width, c.height, TRUE);
    EXPECT_EQ(ChildRect(m_pane->GetBanner()), CRect(0, 0, c.width, 30));
    EXPECT_EQ(ChildRect(m_pane->GetList()), CRect(0, 32, c.width, 32 + c.height - 278));
    EXPECT_EQ(ChildRect(m_pane->GetAttributePanel()), CRect(0, c.height - 240, c.width, c.height));
    EXPECT_EQ(m_pane->GetList().m_iconWidth, c.wantCellWidth);
  }
  EXPECT_EQ(m_pane->GetList().GetFolder(), (m_save / "Video").string());
  EXPECT_EQ(m_pane->GetList().m_viewMode, CPJListCtrl::kIconView);
}

TEST_F(LeftWndTest, SimpleEditingOpensTheEditPageWithTheListsFolders) {
  const std::string output = (m_save / "Output").string();
  NMHDR header{m_pane->GetBanner().GetSafeHwnd(), CLeftWnd::kBannerId, CLeftWnd::kBannerEditItem};
  m_pane->SendMessage(WM_NOTIFY, CLeftWnd::kBannerId, reinterpret_cast<LPARAM>(&header));
  EXPECT_EQ(m_host->confirms, std::vector<BOOL>{FALSE});
  EXPECT_EQ(m_host->pagesShown, 1);
  const CMainEditWnd& page = m_host->Pages().m_mainEditWnd;
  EXPECT_TRUE(page.m_visible);
  EXPECT_FALSE(m_host->Pages().IsAdvancedPageVisible());
  EXPECT_EQ(page.GetGrid().GetFolderText(), (m_save / "Video").string() + "|" + output);
  EXPECT_FALSE(m_host->mainViewActive);
  EXPECT_EQ(m_host->portraitHidden, 1);

  // The same folder in another letter case is one folder for the grid.
  m_pane->GetList().SetFolder((m_save / "OUTPUT").string());
  EXPECT_EQ(m_pane->EditFolderText(), (m_save / "OUTPUT").string());

  // Files to edit arrive with the message; none still opens the page.
  auto* paths = new std::vector<std::string>{"/v/a.mp4", "/v/b.mp4"};
  m_pane->SendMessage(WM_FILELIST_EDITFILES, 0, reinterpret_cast<LPARAM>(paths));
  // The page has no window here, so its grid never walks: the paths wait as its selection.
  EXPECT_EQ(page.GetSelection(), (std::vector<std::string>{"/v/a.mp4", "/v/b.mp4"}));
  m_pane->SendMessage(WM_FILELIST_EDITFILES, 0, 0);
  EXPECT_EQ(m_host->pagesShown, 3);

  m_host->portraitStarting = true;
  m_pane->OnNormalEdit();
  EXPECT_EQ(m_host->pagesShown, 3);
  EXPECT_EQ(m_host->errors, std::vector<std::string>{m_host->GetSkinText("str_headplaying")});
}

TEST_F(LeftWndTest, SimpleEditingDuringAWalkIsRefusedAtOnce) {
  std::promise<void> held;
  std::promise<void> release;
  std::thread walker([&] {
    auto lock = m_pane->GetList().LockScan();
    held.set_value();
    release.get_future().wait();
  });
  held.get_future().wait();
  m_pane->OnNormalEdit();  // returns while the walk still holds the list
  EXPECT_EQ(m_host->errors, std::vector<std::string>{m_host->GetSkinText("str_VideoListLoad")});
  EXPECT_EQ(m_host->pagesShown, 0);
  EXPECT_FALSE(m_pane->IsListLoaded());
  release.set_value();
  walker.join();
  m_pane->OnNormalEdit();
  EXPECT_EQ(m_host->pagesShown, 1);
  EXPECT_EQ(m_host->errors.size(), 1u);
}

TEST_F(LeftWndTest, TheNewestRecordingAndTheSelectionReachThePanel) {
  CVideoAttriWnd& panel = m_pane->GetAttributePanel();
  m_pane->SendMessage(WM_RECORD_STATE, 0, 0);
  EXPECT_TRUE(panel.GetShownPath().empty()) << "no recording yet";

  const fs::path recording = m_save / "Video" / "QM_0001.2.mp4";
  WriteFileBytes(recording, std::string(200000, 'r'));
  ASSERT_EQ(m_pane->GetList().AddFile(recording.string(), -1), 0);
  m_pane->SetLastRecordFile(recording.string());
  m_pane->PostMessage(WM_RECORD_STATE, 0, 0);
  ui::ProcessMessages();
  EXPECT_EQ(panel.GetShownPath(), recording.string());
  EXPECT_EQ(panel.GetField(CVideoAttriWnd::kName).value, "QM_0001") << "a recording splits at its first dot";

  m_pane->SendMessage(WM_FILELIST_SELCHANGED, 0, 0);
  EXPECT_EQ(panel.GetField(CVideoAttriWnd::kName).value, "QM_0001.2") << "a list entry at its last";

  // A rename in the panel renames the list's entry.
  panel.GetField(CVideoAttriWnd::kName).edit->SetWindowText("力的合成");
  panel.SendMessage(WM_PJEDIT_DONE, 0, CVideoAttriWnd::kNameEditId);
  const std::string renamed = (m_save / "Video" / "力的合成.mp4").string();
  EXPECT_EQ(m_pane->GetList().GetItemPath(0), renamed);

  const std::string path = renamed;
  m_pane->SendMessage(WM_LEFTWND_REMOVEPATH, 0, reinterpret_cast<LPARAM>(path.c_str()));
  EXPECT_TRUE(m_pane->GetList().m_items.empty());
  EXPECT_TRUE(fs::exists(renamed)) << "removing from the list deletes no file";
}

TEST_F(LeftWndTest, TheBannersEditButtonShowsTheVideosOnTheSimpleEditPage) {
  const fs::path video = librarytest::StandInVideo(m_save / "Video", "力学.mp4");
  const fs::path output = librarytest::StandInVideo(m_save / "Output", "力学_带水印.mp4");
  CWnd frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, CRect(200, 0, 1200, 700), nullptr, 0));
  ASSERT_TRUE(m_host->MakePagesWindow(&frame, CRect(0, 0, 1000, 700)));
  m_pane->GetList().OnRefresh();
  ASSERT_TRUE(ui::WaitFor([&] { return m_pane->IsListLoaded() == TRUE; }));
  ui::ProcessMessages();

  RECT item{};
  m_pane->GetBanner().GetItemRect(CLeftWnd::kBannerEditItem, &item);
  ui::Click(ui::ScreenPoint(m_pane->GetBanner().m_hWnd, (item.left + item.right) / 2, (item.top + item.bottom) / 2));
  CMainEditWnd& page = m_host->Pages().m_mainEditWnd;
  ASSERT_TRUE(ui::WaitFor([&] { return page.IsWindowVisible() && !page.GetGrid().IsLoading(); }));
  EXPECT_EQ(m_host->pagesShown, 1);
  std::vector<std::string> shown;
  for (const VIDEO_CARD_INFO* record : page.GetGrid().GetShown()) shown.push_back(record->Path);
  EXPECT_THAT(shown, testing::UnorderedElementsAre(video.string(), output.string()));
  frame.DestroyWindow();
}

TEST_F(LeftWndTest, DeleteStateSetsTheDeletingFlag) {
  const std::pair<WPARAM, BOOL> kSteps[] = {{0, TRUE}, {2, TRUE}, {1, FALSE}, {7, FALSE}};
  for (const auto& [state, want] : kSteps) {
    m_pane->SendMessage(WM_FILELIST_DELETESTATE, state, 0);
    EXPECT_EQ(m_pane->IsDeleting(), want) << state;
  }
}

}  // namespace
