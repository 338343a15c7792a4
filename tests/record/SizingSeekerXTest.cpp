// The capture-region frame on the test's private X server: a real pointer drags it, and the
// session's own connection stands for another program whose Esc reaches the frame.
#include <gtest/gtest.h>

#include "platform/ui/window/WinApp.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "record/SizingSeeker.h"
#include "tests/record/RegionReports.h"
#include "tests/support/AvSession.h"

namespace {

using testing_support::AvSession;
namespace ui = platform::ui::testing;

constexpr std::uint32_t kXkEscape = 0xff1b;

using MainWindow = RegionReportsWindow;

class SizingSeekerXTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AvSession::Get().Ok());
    ui::EnsureUiRuntime();
    ASSERT_TRUE(m_main.CreateEx(0, nullptr, "main", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0));
    m_app.m_pMainWnd = &m_main;
  }
  void TearDown() override {
    m_seeker.Reset();
    m_app.m_pMainWnd = nullptr;
    m_main.DestroyWindow();
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }
  CRect Placed() {
    CRect r;
    m_seeker.GetWindowRect(&r);
    return r;
  }
  // The pointer presses at a screen point, moves in steps by (dx, dy) and lets go.
  void Drag(POINT from, int dx, int dy) {
    AvSession& x = AvSession::Get();
    x.MovePointer(from.x, from.y);
    ui::RunFor(100);
    x.SetButton(1, true);
    ui::RunFor(100);
    for (int i = 1; i <= 5; ++i) {
      x.MovePointer(from.x + dx * i / 5, from.y + dy * i / 5);
      ui::RunFor(60);
    }
    x.SetButton(1, false);
    ui::RunFor(200);
  }

  CWinApp m_app;
  MainWindow m_main;
  CSizingSeeker m_seeker;
};

TEST_F(SizingSeekerXTest, ARealDragStopsAtTheBoundsAndAnotherProgramsEscReachesTheFrame) {
  ASSERT_TRUE(m_seeker.Create(&m_main, CRect(200, 150, 600, 450), 1));
  m_seeker.m_bScreenBounded = FALSE;
  m_seeker.m_rcBounds = CRect(100, 100, 800, 600);
  ASSERT_TRUE(ui::WaitFor([&] { return m_seeker.IsWindowVisible(); }));
  ui::RunFor(300);

  // Grabbed by the mark in its middle and pulled far to the lower right.
  Drag(POINT{400, 300}, 500, 500);
  ASSERT_TRUE(ui::WaitFor([&] { return Placed().right == 800; }));
  EXPECT_EQ(Placed(), CRect(400, 300, 800, 600));
  EXPECT_GE(m_main.saves, 1);

  AvSession::Get().PressKey(kXkEscape);
  ASSERT_TRUE(ui::WaitFor([&] { return m_main.confirms == 1; }));
}

}  // namespace
