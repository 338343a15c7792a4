// The search bar: what it sends to its page while typing (Latin and Chinese, through the input
// method), on Enter and on its button, and that a hidden page hears nothing.
#include <gmock/gmock.h>

#include "library/SearchWnd.h"
#include "library/lists/VideoListCtrl.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "platform/ui/window/WinMessages.h"
#include "tests/core/StoreTestUtil.h"
#include "tests/library/LibraryTestHost.h"

namespace {

namespace ui = platform::ui::testing;

// A page that writes down every search text it is sent.
class SearchPage : public CWnd {
 public:
  std::vector<std::string> sent;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_VIDEO_SEARCH) {
      sent.push_back(lParam ? reinterpret_cast<const char*>(lParam) : "(null)");
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class SearchBarTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ui::EnsureUiRuntime(); }
  void SetUp() override {
    m_host.emplace(129);
    ASSERT_TRUE(m_page.CreateEx(0, nullptr, "page", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 60), nullptr, 0));
    ASSERT_TRUE(m_bar.Create(&m_page, CRect(10, 6, 200, 48)));
    ui::ProcessMessages();
  }
  void TearDown() override {
    m_page.DestroyWindow();
    m_host.reset();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }
  POINT Button() {
    const RECT r = m_bar.GetButtonRect();
    return ui::ScreenPoint(m_bar.m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }

  std::optional<librarytest::StandInLibraryHost> m_host;
  SearchPage m_page;
  CSearchWnd m_bar;
};

TEST_F(SearchBarTest, TypingSendsEveryChangeAndTheInputMethodsText) {
  EXPECT_EQ(m_bar.GetEdit()->m_strHintText, m_host->GetSkinText("str_input_srh"));
  CRect edit;
  m_bar.GetEdit()->GetWindowRect(&edit);
  m_bar.ScreenToClient(&edit);
  EXPECT_EQ(edit, CRect(4, 21 - 7, 4 + 190 - 4 - 28, 21 - 7 + 18));

  m_bar.GetEdit()->SetFocus();
  ui::TypeText("a");
  ui::KeyDown(VK_BACK);
  ui::KeyUp(VK_BACK);
  ui::ComposeText("shu");
  ui::CommitText("数学");
  ui::TypeText(" b");
  ui::ProcessMessages();
  EXPECT_EQ(m_page.sent, (std::vector<std::string>{"a", "", "数", "数学", "数学 ", "数学 b"}))
      << "a composition in progress sends nothing; its committed text goes in a character at a time";

  // The same text again sends nothing; Enter and the button send it anyway.
  m_page.sent.clear();
  m_bar.GetEdit()->SetWindowText("数学 b");
  ui::ProcessMessages();
  EXPECT_TRUE(m_page.sent.empty());
  ui::KeyDown(VK_RETURN);
  ui::KeyUp(VK_RETURN);
  ui::ProcessMessages();
  ASSERT_FALSE(m_page.sent.empty());
  EXPECT_EQ(m_page.sent.back(), "数学 b");
  EXPECT_EQ(m_bar.GetEdit()->GetWindowText(), "数学 b") << "Enter is not typed";
  m_page.sent.clear();
  ui::Click(Button());
  EXPECT_EQ(m_page.sent, std::vector<std::string>{"数学 b"});
}

TEST_F(SearchBarTest, TheButtonSendsOnlyWhenReleasedOnItAndThePageIsShown) {
  m_bar.GetEdit()->SetWindowText("x");
  ui::ProcessMessages();
  m_page.sent.clear();
  const POINT on = Button();
  ui::MouseDown(on);
  ui::MouseMove(ui::ScreenPoint(m_bar.m_hWnd, 20, 20));
  ui::MouseUp(ui::ScreenPoint(m_bar.m_hWnd, 20, 20));
  EXPECT_TRUE(m_page.sent.empty()) << "pressed, moved off and released";

  m_page.ShowWindow(SW_HIDE);
  const RECT r = m_bar.GetButtonRect();
  const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  m_bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  m_bar.SendMessage(WM_LBUTTONUP, 0, at);
  m_bar.GetEdit()->SendMessage(WM_CHAR, VK_RETURN, 0);
  m_bar.GetEdit()->SetWindowText("y");
  ui::ProcessMessages();
  EXPECT_TRUE(m_page.sent.empty()) << "a hidden page hears nothing";
}

TEST_F(SearchBarTest, PaintsItsBoxAndButton) {
  m_page.ShowWindow(SW_SHOW);
  ui::ProcessMessages();
  const RECT button = m_bar.GetButtonRect();
  EXPECT_EQ(ui::SurfacePixel(m_bar.m_hWnd, 0, 1), RGB(34, 34, 34)) << "the bar's own background";
  ui::MouseMove(Button());
  ui::ProcessMessages();
  EXPECT_EQ(ui::SurfacePixel(m_bar.m_hWnd, button.left + 1, button.top + 1), RGB(219, 230, 238));
  ui::MouseAway();
  ui::RunFor(300);
  EXPECT_NE(ui::SurfacePixel(m_bar.m_hWnd, button.left + 1, button.top + 1), RGB(219, 230, 238))
      << "the timer notices the pointer has gone";
}

}  // namespace
