// See-through windows over the whole screen on a real X server: the window manager is told
// they are full screen, above the others and for neither task bar nor pager, and nothing else
// is; the input-only window that catches the clicks of a faint one takes its window region.
#include <gtest/gtest.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/gdi/Rgn.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/window/Wnd.h"
#include "platform/ui/testing/NativeWindows.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/support/AvSession.h"

namespace {

namespace ui = platform::ui::testing;
using testing_support::AvSession;

const std::vector<std::string> kOverlayStates = {"_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_ABOVE",
                                                  "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"};

bool Has(const std::vector<std::string>& states, const std::string& name) {
  return std::find(states.begin(), states.end(), name) != states.end();
}

bool HasAll(HWND hwnd) {
  const std::vector<std::string> states = ui::NetWmState(hwnd);
  return std::all_of(kOverlayStates.begin(), kOverlayStates.end(),
                     [&](const std::string& s) { return Has(states, s); });
}

bool HasNone(HWND hwnd) {
  const std::vector<std::string> states = ui::NetWmState(hwnd);
  return std::none_of(kOverlayStates.begin(), kOverlayStates.end(),
                      [&](const std::string& s) { return Has(states, s); });
}

class ScreenCoverTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AvSession::Get().Ok());
    ui::EnsureUiRuntime();
    m_cx = GetSystemMetrics(SM_CXSCREEN);
    m_cy = GetSystemMetrics(SM_CYSCREEN);
  }
  void TearDown() override {
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }
  int m_cx = 0;
  int m_cy = 0;
};

TEST_F(ScreenCoverTest, OnlySeeThroughWindowsOverTheWholeScreenAreFullScreenOverlays) {
  struct Case {
    const char* name;
    DWORD exStyle;
    CRect rect;
    bool overlay;
  };
  const Case kCases[] = {
      {"see-through over the screen", WS_EX_LAYERED, CRect(0, 0, m_cx, m_cy), true},
      {"see-through beyond the screen", WS_EX_LAYERED | WS_EX_TOPMOST, CRect(-5, -5, m_cx + 5, m_cy + 5), true},
      {"see-through over a part", WS_EX_LAYERED, CRect(100, 100, 500, 400), false},
      {"opaque over the screen", 0, CRect(0, 0, m_cx, m_cy), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CWnd window;
    ASSERT_TRUE(window.CreateEx(c.exStyle, nullptr, c.name, WS_POPUP, c.rect, nullptr, 0));
    if (c.exStyle & WS_EX_LAYERED) {
      ASSERT_TRUE(window.SetLayeredWindowAttributes(RGB(255, 0, 255), 255, LWA_COLORKEY));
    }
    window.ShowWindow(SW_SHOWNA);
    ui::ProcessMessages();
    ASSERT_NE(ui::NativeWindow(window.m_hWnd), 0u);
    EXPECT_EQ(HasAll(window.m_hWnd), c.overlay);
    if (!c.overlay) {
      EXPECT_TRUE(HasNone(window.m_hWnd));
    }
    window.DestroyWindow();
  }
}

TEST_F(ScreenCoverTest, AnOverlayMadeSmallerIsShownAsAPlainWindowAgain) {
  CWnd window;
  ASSERT_TRUE(window.CreateEx(WS_EX_LAYERED, nullptr, "overlay", WS_POPUP, CRect(0, 0, m_cx, m_cy), nullptr, 0));
  ASSERT_TRUE(window.SetLayeredWindowAttributes(RGB(255, 0, 255), 255, LWA_COLORKEY));
  window.ShowWindow(SW_SHOWNA);
  ui::ProcessMessages();
  EXPECT_TRUE(HasAll(window.m_hWnd));
  window.ShowWindow(SW_HIDE);
  window.MoveWindow(50, 50, 300, 200, FALSE);
  window.ShowWindow(SW_SHOWNA);
  ui::ProcessMessages();
  EXPECT_TRUE(HasNone(window.m_hWnd)) << testing::PrintToString(ui::NetWmState(window.m_hWnd));
  CRect shown;
  window.GetWindowRect(&shown);
  EXPECT_EQ(shown, CRect(50, 50, 350, 250)) << "it keeps its place";
  window.ShowWindow(SW_HIDE);
  window.MoveWindow(0, 0, m_cx, m_cy, FALSE);
  window.ShowWindow(SW_SHOWNA);
  ui::ProcessMessages();
  EXPECT_TRUE(HasAll(window.m_hWnd)) << "shown over the screen again";
  window.DestroyWindow();
}

TEST_F(ScreenCoverTest, TheInputOnlyStandInOfAFaintOverlayTakesItsRegion) {
  CWnd catcher;
  ASSERT_TRUE(catcher.CreateEx(WS_EX_LAYERED | WS_EX_TOOLWINDOW, nullptr, "catch", WS_POPUP, CRect(0, 0, m_cx, m_cy),
                               nullptr, 0));
  ASSERT_TRUE(catcher.SetLayeredWindowAttributes(RGB(0xFF, 0xFF, 0xFE), 5, LWA_COLORKEY | LWA_ALPHA));
  // The hole where a tool window lies: its clicks must reach the tool window.
  const CRect hole(m_cx - 184, 20, m_cx - 4, 499);
  CRgn whole;
  CRgn cut;
  whole.CreateRectRgn(0, 0, m_cx, m_cy);
  cut.CreateRectRgnIndirect(&hole);
  whole.CombineRgn(&whole, &cut, RGN_DIFF);
  catcher.SetWindowRgn(static_cast<HRGN>(whole.Detach()), FALSE);
  catcher.ShowWindow(SW_SHOWNA);
  ui::ProcessMessages();
  const std::uint32_t standIn = ui::InputStandIn(catcher.m_hWnd);
  ASSERT_NE(standIn, 0u);

  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  std::unique_ptr<xcb_shape_get_rectangles_reply_t, decltype(&std::free)> reply(
      xcb_shape_get_rectangles_reply(connection, xcb_shape_get_rectangles(connection, standIn, XCB_SHAPE_SK_BOUNDING),
                                     nullptr),
      &std::free);
  ASSERT_TRUE(reply);
  auto inside = [&](int x, int y) {
    const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(reply.get());
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++i) {
      if (x >= rects[i].x && x < rects[i].x + rects[i].width && y >= rects[i].y && y < rects[i].y + rects[i].height) {
        return true;
      }
    }
    return false;
  };
  EXPECT_FALSE(inside(hole.CenterPoint().x, hole.CenterPoint().y));
  EXPECT_FALSE(inside(hole.left, hole.top));
  EXPECT_TRUE(inside(hole.left - 1, hole.top));
  EXPECT_TRUE(inside(10, 10));
  EXPECT_TRUE(inside(hole.CenterPoint().x, hole.bottom));
  xcb_disconnect(connection);
  EXPECT_TRUE(HasAll(catcher.m_hWnd));
  catcher.DestroyWindow();
}

}  // namespace
