// The main frame and its bottom bar: the bar along the frame's lower edge, warnings by number,
// the processor load, and warnings posted from another thread. Closing the frame ends the
// process, so these tests destroy it instead; the program's own tests close it.
#include "mainwnd/MainFrame.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/AppServices.h"
#include "platform/base/Thread.h"
#include "platform/ui/Resource.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/ZBSkinLoader.h"
#include "tests/support/TestHome.h"

namespace ui = platform::ui::testing;

namespace {

class MainFrameTest : public testing::Test {
 protected:
  void SetUp() override {
    ui::EnsureUiRuntime();
    ASSERT_TRUE(m_loader.LoadFromResource(AfxGetInstanceHandle(), 129));
    m_frameStorage.emplace(&m_loader, "main");
    ASSERT_TRUE(Frame().IsLoaded());
    ASSERT_TRUE(Frame().LoadFrame(IDR_MAINFRAME));
    Frame().SetWindowText("Velmar微课");
    Frame().MoveWindow(0, 0, 1024, 680);
    Frame().ShowWindow(SW_SHOW);
    ui::ProcessMessages();
  }

  void TearDown() override {
    Frame().DestroyWindow();
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }

  CBottomWnd& Bar() { return Frame().GetBottomWnd(); }

  ZBSkinLoader m_loader;
  std::optional<CMainFrame> m_frameStorage;  // made once the skin is loaded
  CMainFrame& Frame() { return *m_frameStorage; }
};

std::vector<std::pair<int, std::string>> Shown(const CBottomWnd& bar) {
  std::vector<std::pair<int, std::string>> shown;
  for (const CBottomWnd::Warning& warning : bar.GetWarnings()) shown.emplace_back(warning.id, warning.text);
  return shown;
}

}  // namespace

TEST_F(MainFrameTest, TheBottomBarRunsAlongTheLowerEdge) {
  EXPECT_EQ(Frame().GetSkinName(), "main");
  CRect client, bar;
  Frame().GetClientRect(&client);
  Bar().GetWindowRect(&bar);
  Frame().ScreenToClient(&bar);
  EXPECT_EQ(bar, CRect(0, client.bottom - CBottomWnd::kHeight, client.right, client.bottom));

  Frame().ShowWindow(SW_SHOWMAXIMIZED);
  ui::ProcessMessages();
  Frame().GetClientRect(&client);
  Bar().GetWindowRect(&bar);
  Frame().ScreenToClient(&bar);
  EXPECT_EQ(bar.bottom, client.bottom);
  EXPECT_EQ(bar.Width(), client.Width());
}

TEST_F(MainFrameTest, AWarningOfTheSameNumberReplacesItsText) {
  Bar().SetWarning(6, "电脑配置太低");
  Bar().SetWarning(5, "磁盘空间不足");
  Bar().SetWarning(6, "Computer configuration is too low");
  const std::vector<std::pair<int, std::string>> want = {{6, "Computer configuration is too low"},
                                                          {5, "磁盘空间不足"}};
  EXPECT_EQ(Shown(Bar()), want);
}

TEST_F(MainFrameTest, LoadAndWarningsArriveFromOtherThreads) {
  EXPECT_EQ(Bar().GetCpuUsage(), -1);
  const HWND bar = Bar().m_hWnd;
  std::jthread monitor = platform::StartThread("test-monitor", [bar](std::stop_token) {
    ::PostMessage(bar, WM_CPU_USAGE, 37, 0);
    CBottomWnd::PostWarning(bar, 5, "磁盘空间不足");
  });
  monitor.join();
  ASSERT_TRUE(ui::WaitFor([&] { return Bar().GetCpuUsage() == 37 && Bar().GetWarnings().size() == 1; }));
  EXPECT_EQ(Bar().GetWarnings()[0].text, "磁盘空间不足");

  Bar().SetWarning(7, "麦克风音量太低");
  ui::ProcessMessages();
  ASSERT_TRUE(ui::SaveWindow(Frame().m_hWnd, testing_support::TestOutputDir("mainwnd") / "main-frame.png"));
  EXPECT_EQ(ui::ShownPixel(Frame().m_hWnd, 500, 200), RGB(0, 0, 0));
}

TEST_F(MainFrameTest, AWarningForAGoneBarIsDropped) {
  const HWND bar = Bar().m_hWnd;
  Frame().DestroyWindow();
  EXPECT_FALSE(CBottomWnd::PostWarning(bar, 5, "磁盘空间不足"));
}
