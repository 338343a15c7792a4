// The display as another client sees it, against the test's private X server: a window of
// this process shows up under its process with its title and place, and the close request
// reaches it as the close button's WM_CLOSE.
#include "platform/x11/XDisplay.h"

#include <gtest/gtest.h>

#include "platform/sys/Processes.h"
#include "platform/ui/window/Wnd.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/support/AvSession.h"

namespace {

using platform::x11::TopLevelWindow;
using platform::x11::XDisplay;
using testing_support::AvSession;
namespace ui = platform::ui::testing;

class ClosableWindow : public CWnd {
 public:
  int m_closeRequests = 0;

 protected:
  void OnClose() override { ++m_closeRequests; }
};

class XDisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AvSession::Get().Ok());
    ui::EnsureUiRuntime();
  }
};

TEST_F(XDisplayTest, FindsTheWindowsOfAProcessAndAsksThemToClose) {
  Result<XDisplay> display = XDisplay::Open();
  ASSERT_TRUE(display) << display.error().text;
  EXPECT_EQ(display->ScreenSize().cx, AvSession::kScreenWidth);
  const DWORD self = platform::sys::CurrentProcessId();
  EXPECT_TRUE(display->WindowsOfProcess(self).empty());

  ClosableWindow window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, "Fenster 窗口", WS_OVERLAPPEDWINDOW, CRect(40, 30, 440, 330), nullptr, 0));
  window.ShowWindow(SW_SHOW);
  std::vector<TopLevelWindow> found;
  ASSERT_TRUE(ui::WaitFor([&] {
    found = display->WindowsOfProcess(self);
    return found.size() == 1 && found[0].viewable;
  }));
  EXPECT_EQ(found[0].title, "Fenster 窗口");
  EXPECT_EQ(found[0].rect.left, 40);
  EXPECT_EQ(found[0].rect.top, 30);
  EXPECT_EQ(found[0].rect.right - found[0].rect.left, 400);
  EXPECT_TRUE(found[0].closable);
  EXPECT_TRUE(platform::x11::ProcessesWithTopLevelWindows().count(self));

  ASSERT_TRUE(display->RequestClose(found[0].id));
  EXPECT_TRUE(ui::WaitFor([&] { return window.m_closeRequests == 1; }));

  window.DestroyWindow();
  ui::ProcessMessages();  // the toolkit's window goes with the deferred deletions
  EXPECT_TRUE(ui::WaitFor([&] { return display->WindowsOfProcess(self).empty(); }));
  EXPECT_EQ(ui::LiveWindowCount(), 0u);
}

TEST(XDisplayWithoutServer, OpeningAMissingDisplayFails) {
  EXPECT_FALSE(XDisplay::Open(":4093"));
}

}  // namespace
