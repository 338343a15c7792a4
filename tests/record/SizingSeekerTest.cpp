#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/input/HotKey.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/window/WinApp.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "record/SizingSeeker.h"
#include "tests/record/RegionReports.h"
#include "tests/support/TestHome.h"

namespace ui = platform::ui::testing;
using testing_support::TestOutputDir;

namespace {

using MainWindow = RegionReportsWindow;

class SizingSeekerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::EnsureUiRuntime();
    ASSERT_TRUE(m_main.CreateEx(0, nullptr, "main", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0));
    m_app.m_pMainWnd = &m_main;
    m_screen = CSize(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  }
  void TearDown() override {
    m_seeker.Reset();
    m_app.m_pMainWnd = nullptr;
    m_main.DestroyWindow();
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }

  void Create(const RECT& rect, int style = 1) {
    ASSERT_TRUE(m_seeker.Create(&m_main, rect, style));
    ui::ProcessMessages();
  }
  CRect Placed() {
    CRect r;
    m_seeker.GetWindowRect(&r);
    return r;
  }
  // Drags with the left button from a client point of the frame by (dx, dy).
  void Drag(CPoint from, int dx, int dy) {
    const POINT start = ui::ScreenPoint(m_seeker.m_hWnd, from.x, from.y);
    ui::MouseMove(start);
    ui::MouseDown(start);
    ui::MouseMove(POINT{start.x + dx, start.y + dy});
    ui::MouseUp(POINT{start.x + dx, start.y + dy});
    ui::ProcessMessages();
  }

  CWinApp m_app;
  MainWindow m_main;
  CSizingSeeker m_seeker;
  CSize m_screen;
};

TEST_F(SizingSeekerTest, CreationReportsNothingAndTheFirstMoveReportsOnce) {
  Create(CRect(100, 100, 500, 400));
  EXPECT_TRUE(m_seeker.IsWindowVisible());
  EXPECT_TRUE(m_seeker.GetExStyle() & WS_EX_TOPMOST);
  EXPECT_EQ(m_main.saves, 0);

  ASSERT_TRUE(platform::ui::InjectHotKey(MOD_CONTROL, VK_RIGHT));
  ui::ProcessMessages();
  EXPECT_EQ(Placed(), CRect(105, 100, 505, 400));
  EXPECT_EQ(m_main.saves, 1);
}

TEST_F(SizingSeekerTest, HotKeysNudgeTheFrameOnlyWhileItStaysOnScreenAndBigEnough) {
  struct Case {
    const char* name;
    RECT start;
    UINT modifiers;
    UINT key;
    RECT want;
  };
  const int w = m_screen.cx, h = m_screen.cy;
  const Case kCases[] = {
      {"ctrl+left moves left", {100, 100, 400, 400}, MOD_CONTROL, VK_LEFT, {95, 100, 395, 400}},
      {"ctrl+up moves up", {100, 100, 400, 400}, MOD_CONTROL, VK_UP, {100, 95, 400, 395}},
      {"ctrl+down moves down", {100, 100, 400, 400}, MOD_CONTROL, VK_DOWN, {100, 105, 400, 405}},
      {"shift+right widens", {100, 100, 400, 400}, MOD_SHIFT, VK_RIGHT, {100, 100, 405, 400}},
      {"shift+up lifts the bottom", {100, 100, 400, 400}, MOD_SHIFT, VK_UP, {100, 100, 400, 395}},
      {"shift+down lowers the bottom", {100, 100, 400, 400}, MOD_SHIFT, VK_DOWN, {100, 100, 400, 405}},
      {"shift+left at 150 px wide: nothing", {100, 100, 250, 400}, MOD_SHIFT, VK_LEFT, {100, 100, 250, 400}},
      {"shift+up at 150 px high: nothing", {100, 100, 400, 250}, MOD_SHIFT, VK_UP, {100, 100, 400, 250}},
      {"ctrl+left at the left edge: nothing", {0, 100, 300, 400}, MOD_CONTROL, VK_LEFT, {0, 100, 300, 400}},
      {"ctrl+right at the right edge: nothing", {w - 300, 100, w, 400}, MOD_CONTROL, VK_RIGHT, {w - 300, 100, w, 400}},
      {"shift+down at the bottom edge: nothing", {100, h - 300, 400, h}, MOD_SHIFT, VK_DOWN, {100, h - 300, 400, h}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Create(c.start);
    const int before = m_main.saves;
    ASSERT_TRUE(platform::ui::InjectHotKey(c.modifiers, c.key));
    ui::ProcessMessages();
    EXPECT_EQ(Placed(), CRect(c.want));
    EXPECT_EQ(m_main.saves - before, CRect(c.want) == CRect(c.start) ? 0 : 1);
    m_seeker.Reset();
  }
}

TEST_F(SizingSeekerTest, EscAsksTheMainWindowToEndAndResetReleasesTheKeys) {
  Create(CRect(100, 100, 400, 400));
  ASSERT_TRUE(platform::ui::InjectHotKey(0, VK_ESCAPE));
  ui::ProcessMessages();
  EXPECT_EQ(m_main.confirms, 1);
  EXPECT_EQ(m_main.saves, 0);

  m_seeker.Reset();
  EXPECT_FALSE(m_seeker.m_hWnd);
  EXPECT_FALSE(platform::ui::InjectHotKey(0, VK_ESCAPE));
  EXPECT_FALSE(platform::ui::InjectHotKey(MOD_SHIFT, VK_DOWN));
  // Made again, the frame holds its keys again.
  Create(CRect(100, 100, 400, 400));
  EXPECT_TRUE(platform::ui::InjectHotKey(0, VK_ESCAPE));
  ui::ProcessMessages();
}

TEST_F(SizingSeekerTest, ShapeIsBorderCrossAndRingAndStyleZeroShowsNothingButTakesKeys) {
  Create(CRect(100, 100, 500, 400));  // 400 x 300
  const CRgn& shape = m_seeker.GetRegion();
  struct Probe {
    const char* name;
    int x, y;
    bool in;
  };
  const Probe kProbes[] = {
      {"left border", 2, 150, true},     {"bottom border", 200, 297, true},
      {"inside the border", 5, 150, false}, {"cross, horizontal bar", 175, 150, true},
      {"cross, vertical bar", 198, 120, true}, {"ring's corner", 180, 130, true},
      {"ring's hole", 199, 149, true},  // the cross covers the hole
      {"empty middle area", 100, 100, false},
  };
  for (const Probe& p : kProbes) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(static_cast<bool>(shape.PtInRegion(p.x, p.y)), p.in);
  }
  EXPECT_EQ(ui::SurfacePixel(m_seeker.m_hWnd, 1, 1), RGB(255, 0, 0));
  ASSERT_TRUE(ui::SaveWindow(m_seeker.m_hWnd, TestOutputDir("record") / "frame_zh.png"));
  ASSERT_TRUE(ui::SaveWindow(m_seeker.m_hWnd, TestOutputDir("record") / "frame_en.png"));

  m_seeker.Reset();
  Create(CRect(100, 100, 500, 400), 0);
  CRect box;
  EXPECT_EQ(m_seeker.GetRegion().GetRgnBox(&box), NULLREGION);
  ASSERT_TRUE(platform::ui::InjectHotKey(MOD_CONTROL, VK_DOWN));
  ui::ProcessMessages();
  EXPECT_EQ(Placed(), CRect(100, 105, 500, 405));
}

TEST_F(SizingSeekerTest, HitTestFindsCornersThenEdgesThenCaption) {
  Create(CRect(100, 100, 500, 400));  // W 400, H 300
  struct Case {
    const char* name;
    CPoint at;
    LRESULT want;
  };
  const Case kCases[] = {
      {"top left", {5, 5}, HTTOPLEFT},          {"top right", {395, 39}, HTTOPRIGHT},
      {"bottom left", {0, 299}, HTBOTTOMLEFT},  {"bottom right", {360, 260}, HTBOTTOMRIGHT},
      {"left band", {59, 150}, HTLEFT},         {"top band", {200, 59}, HTTOP},
      {"right band", {340, 150}, HTRIGHT},      {"bottom band", {200, 240}, HTBOTTOM},
      {"left band wins over top band", {50, 50}, HTLEFT},
      {"middle", {200, 150}, HTCAPTION},        {"just inside the bands", {60, 60}, HTCAPTION},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(m_seeker.HitTestClient(c.at), c.want);
    const POINT screen = ui::ScreenPoint(m_seeker.m_hWnd, c.at.x, c.at.y);
    EXPECT_EQ(m_seeker.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)), c.want);
  }
}

TEST_F(SizingSeekerTest, DragsStopAtTheBoundsOrTheScreen) {
  Create(CRect(100, 100, 500, 400));
  m_seeker.m_bScreenBounded = FALSE;
  m_seeker.m_rcBounds = CRect(50, 50, 700, 600);
  // Only the visible shape takes the mouse. Moved by the mark in its middle far to the lower
  // right: it stops at the bounds' corner.
  Drag(CPoint(200, 150), 400, 400);
  EXPECT_EQ(Placed(), CRect(300, 300, 700, 600));
  EXPECT_GE(m_main.saves, 1);

  // Its left border pulled far out: it stops at the bounds' left.
  Drag(CPoint(2, 150), -600, 0);
  EXPECT_EQ(Placed(), CRect(50, 300, 700, 600));
  // Its right border pushed below 150 px: refused, the size stays.
  Drag(CPoint(648, 150), -600, 0);
  EXPECT_EQ(Placed(), CRect(50, 300, 700, 600));
  // Its bottom-right corner pulled inwards within limits.
  Drag(CPoint(648, 298), -100, -50);
  EXPECT_EQ(Placed(), CRect(50, 300, 598, 548));

  // On the desktop the screen bounds it.
  m_seeker.m_bScreenBounded = TRUE;
  Drag(CPoint(273, 120), -2000, -2000);
  EXPECT_EQ(Placed(), CRect(0, 0, 548, 248));
}

}  // namespace
