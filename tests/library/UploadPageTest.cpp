// The upload page and its dialogs: only web addresses reach the desktop, the custom address is
// kept as typed, and the platform's address is a setting that may be missing. Pictures of the
// page and the dialogs in both languages.
#include <gmock/gmock.h>

#include "core/db/ConfigKeys.h"
#include "core/db/SqliteDb.h"
#include "library/UpVideoWnd.h"
#include "library/VideoEditWnd.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/core/StoreTestUtil.h"
#include "tests/library/EditPageTestSupport.h"
#include "tests/library/LibraryTestHost.h"

namespace {

namespace ui = platform::ui::testing;

TEST(WebAddressTest, OnlyHttpAndHttpsAddressesCount) {
  struct Case {
    const char* text;
    bool want;
  };
  const Case kCases[] = {
      {"http://example.org/up", true}, {"HTTPS://example.org", true}, {"https://", false},
      {"file:///etc/passwd", false},   {"/usr/bin/xterm", false},     {"about:blank", false},
      {"-h", false},                   {"", false},                   {"ftp://example.org", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsWebAddress(c.text), c.want);
  }
}

class UploadPageTest : public testing_support::FreshStoreTest, public ::testing::WithParamInterface<int> {
 protected:
  static void SetUpTestSuite() { ui::EnsureUiRuntime(); }
  void SetUp() override {
    FreshStoreTest::SetUp();
    m_host.emplace(GetParam());
    ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1024, 600), nullptr, 0));
  }
  void TearDown() override {
    m_parent.DestroyWindow();
    m_host.reset();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
    FreshStoreTest::TearDown();
  }
  std::string Language() const { return GetParam() == 129 ? "zh" : "en"; }
  std::filesystem::path Picture(const std::string& name) {
    return testing_support::TestOutputDir("library") / (name + "-" + Language() + ".png");
  }

  std::optional<librarytest::StandInLibraryHost> m_host;
  CWnd m_parent;
};

TEST_P(UploadPageTest, TheCustomAddressIsKeptAsTypedButOnlyAWebAddressIsOpened) {
  librarytest::StubOpener opener;
  struct Case {
    const char* name;
    const char* typed;
    bool opened;
  };
  const Case kCases[] = {
      {"a web address", "https://example.org/upload", true},
      {"a path would run a program", "/usr/bin/xterm", false},
      {"a file address", "file:///etc/passwd", false},
      {"empty", "", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_host->boxes.clear();
    CDlgUrl dialog(&m_parent);
    ASSERT_TRUE(dialog.Create(CDlgUrl::IDD, &m_parent));
    dialog.ShowWindow(SW_SHOW);
    ui::ProcessMessages();
    dialog.GetEdit().SetWindowText(c.typed);
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(GetSqliteDb().GetConfig(kCfgSecUrlSelf), c.typed);
    if (c.opened) {
      EXPECT_EQ(opener.Opened(std::string(c.typed) + "\n"), std::string(c.typed) + "\n");
      EXPECT_TRUE(m_host->boxes.empty());
    } else if (*c.typed) {
      EXPECT_EQ(m_host->boxes, std::vector<std::string>{m_host->GetSkinText("str_msg_url_invalid")});
    } else {
      EXPECT_TRUE(m_host->boxes.empty()) << "an empty address opens nothing and says nothing";
    }
  }
  EXPECT_EQ(opener.Read(), "https://example.org/upload\n") << "nothing else reached the desktop";

  // Empty is shown as about:blank next time.
  CDlgUrl dialog(&m_parent);
  ASSERT_TRUE(dialog.Create(CDlgUrl::IDD, &m_parent));
  dialog.ShowWindow(SW_SHOW);
  ui::ProcessMessages();
  EXPECT_EQ(dialog.GetEdit().GetWindowText(), "about:blank");
  EXPECT_TRUE(ui::SaveWindow(dialog.m_hWnd, Picture("upload-url")));
}

TEST_P(UploadPageTest, ThePlatformNeedsItsAddressSetUp) {
  librarytest::StubOpener opener;
  CDlgLogin dialog(&m_parent);
  ASSERT_TRUE(dialog.Create(CDlgLogin::IDD, &m_parent));
  dialog.ShowWindow(SW_SHOW);
  ui::ProcessMessages();
  EXPECT_TRUE(ui::SaveWindow(dialog.m_hWnd, Picture("upload-dialog")));
  NMHDR header{dialog.GetToolBar().m_hWnd, CDlgLogin::kToolBarId, CDlgLogin::kItemSite};
  dialog.SendMessage(WM_NOTIFY, CDlgLogin::kToolBarId, reinterpret_cast<LPARAM>(&header));
  EXPECT_EQ(m_host->boxes, std::vector<std::string>{m_host->GetSkinText("str_msg_no_upload_site")});
  EXPECT_EQ(opener.Read(), "");

  GetSqliteDb().SetConfig(kCfgUploadSiteUrl, "https://videos.example.org/");
  dialog.SendMessage(WM_NOTIFY, CDlgLogin::kToolBarId, reinterpret_cast<LPARAM>(&header));
  EXPECT_EQ(opener.Opened("https://videos.example.org/\n"), "https://videos.example.org/\n");
}

TEST_P(UploadPageTest, ThePageShowsItsHeader) {
  CVideoEditWnd pages;
  ASSERT_TRUE(pages.Create(&m_parent, 11001));
  pages.MoveWindow(0, 0, 1024, 600, TRUE);
  pages.ShowWindow(SW_SHOW);
  pages.ShowPage(CVideoEditWnd::kUploadPage);
  ui::ProcessMessages();
  CUpVideoWnd& page = pages.m_upVideoWnd;
  CRect left, right;
  page.GetLeftBar().GetWindowRect(&left);
  page.GetRightBar().GetWindowRect(&right);
  page.ScreenToClient(&left);
  page.ScreenToClient(&right);
  EXPECT_EQ(left, CRect(0, 6, 100, 48));
  EXPECT_EQ(right, CRect(1024 - 100, 6, 1024, 48));
  EXPECT_EQ(ui::SurfacePixel(page.m_hWnd, 300, 10), RGB(34, 34, 34)) << "the header band";
  EXPECT_TRUE(ui::SaveWindow(m_parent.m_hWnd, Picture("upload-page")));
  pages.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Languages, UploadPageTest, ::testing::Values(129, 330),
                         [](const auto& info) { return info.param == 129 ? std::string("zh") : std::string("en"); });

}  // namespace
