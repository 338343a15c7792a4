// The non-client area: a frameless window that answers WM_NCHITTEST moves and sizes itself
// with the mouse, presses its own caption buttons, and the system frame hit-tests by style.
#include <algorithm>

#include "platform/ui/gdi/DC.h"
#include "tests/platform/ui/UiTest.h"

namespace uitest {
namespace {

using platform::ui::testing::Click;
using platform::ui::testing::DoubleClick;
using platform::ui::testing::MouseDown;
using platform::ui::testing::MouseMove;
using platform::ui::testing::MouseUp;
using platform::ui::testing::ProcessMessages;

// A skin-like frameless window: caption 30 pixels high, sizing edges 5 pixels wide, a close
// button at the top right, a minimum size of 150 x 100.
class SkinnedWnd : public RecordingWnd {
 protected:
  LRESULT OnNcHitTest(CPoint screen) override {
    CRect window;
    GetWindowRect(&window);
    const CPoint p(screen.x - window.left, screen.y - window.top);
    const int w = window.Width(), h = window.Height();
    const bool left = p.x < 5, right = p.x >= w - 5, top = p.y < 5, bottom = p.y >= h - 5;
    if (top && left) return HTTOPLEFT;
    if (bottom && right) return HTBOTTOMRIGHT;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
    if (top) return HTTOP;
    if (bottom) return HTBOTTOM;
    if (CRect(w - 30, 5, w - 5, 30).PtInRect(p)) return HTCLOSE;
    if (p.y < 30) return HTCAPTION;
    return HTCLIENT;
  }
  void OnGetMinMaxInfo(MINMAXINFO* info) override { info->ptMinTrackSize = POINT{150, 100}; }
};

class NonClientTest : public UiTest {};

TEST_F(NonClientTest, HitCodesDecideBetweenClientAndNonClientMessages) {
  SkinnedWnd window;
  ASSERT_TRUE(CreatePopup(window, 100, 100, 300, 200));
  window.Clear();
  MouseMove(POINT{200, 110});
  EXPECT_TRUE(window.Saw(WM_NCMOUSEMOVE));
  EXPECT_FALSE(window.Saw(WM_MOUSEMOVE));
  const MSG& setCursor = *std::find_if(window.details.begin(), window.details.end(),
                                       [](const MSG& m) { return m.message == WM_SETCURSOR; });
  EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(setCursor.lParam)), HTCAPTION);
  EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(setCursor.lParam)), WM_MOUSEMOVE);
  window.Clear();
  MouseMove(POINT{200, 200});
  EXPECT_TRUE(window.Saw(WM_MOUSEMOVE));
  const MSG& move = window.details.back();
  EXPECT_EQ(PointFromLParam(move.lParam).x, 100) << "client coordinates";
  EXPECT_EQ(PointFromLParam(move.lParam).y, 100);
}

TEST_F(NonClientTest, DraggingTheCaptionMovesTheWindow) {
  SkinnedWnd window;
  ASSERT_TRUE(CreatePopup(window, 100, 100, 300, 200));
  window.Clear();
  MouseDown(POINT{200, 110});
  MouseMove(POINT{230, 150});
  MouseMove(POINT{260, 170});
  MouseUp(POINT{260, 170});
  CRect rect;
  window.GetWindowRect(&rect);
  EXPECT_EQ(rect, CRect(160, 160, 460, 360));
  EXPECT_TRUE(window.Saw(WM_NCLBUTTONDOWN));
  EXPECT_FALSE(window.Saw(WM_LBUTTONDOWN));
  EXPECT_EQ(window.Only({WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}), (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}));
  EXPECT_TRUE(window.Saw(WM_MOVE));
}

TEST_F(NonClientTest, DraggingAnEdgeSizesTheWindowWithinItsMinimum) {
  SkinnedWnd window;
  ASSERT_TRUE(CreatePopup(window, 100, 100, 300, 200));
  MouseDown(POINT{398, 200});  // the right edge
  MouseMove(POINT{428, 200});
  MouseUp(POINT{428, 200});
  CRect rect;
  window.GetWindowRect(&rect);
  EXPECT_EQ(rect, CRect(100, 100, 430, 300));
  MouseDown(POINT{101, 101});  // the top-left corner, far past the minimum
  MouseMove(POINT{500, 500});
  MouseUp(POINT{500, 500});
  window.GetWindowRect(&rect);
  EXPECT_EQ(rect, CRect(280, 200, 430, 300)) << "held at 150 x 100, the other corner stays";
}

TEST_F(NonClientTest, CaptionButtonsActOnReleaseOverThemAndDoubleClickMaximizes) {
  auto window = std::make_unique<SkinnedWnd>();
  ASSERT_TRUE(window->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE | WS_MAXIMIZEBOX, 100, 100, 300, 200, nullptr,
                               nullptr));
  const HWND hwnd = window->m_hWnd;
  DoubleClick(POINT{200, 110});
  ProcessMessages();
  EXPECT_TRUE(window->Saw(WM_NCLBUTTONDBLCLK));
  EXPECT_TRUE(window->IsZoomed());
  window->ShowWindow(SW_RESTORE);
  // Pressed on the close button, released elsewhere: nothing.
  MouseDown(POINT{380, 115});
  MouseUp(POINT{200, 200});
  ProcessMessages();
  EXPECT_TRUE(IsWindow(hwnd));
  Click(POINT{380, 115});
  ProcessMessages();
  EXPECT_FALSE(IsWindow(hwnd)) << "SC_CLOSE closed it";
}

struct SystemHitCase {
  const char* name;
  POINT point;  // window coordinates of a 300 x 200 overlapped window
  LRESULT hit;
};

TEST_F(NonClientTest, TheSystemFrameHitTestsByStyle) {
  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  const SystemHitCase cases[] = {
      {"left edge", {1, 100}, HTLEFT},          {"top edge", {150, 1}, HTTOP},
      {"top-left", {2, 2}, HTTOPLEFT},          {"bottom-right", {298, 198}, HTBOTTOMRIGHT},
      {"caption", {150, 15}, HTCAPTION},        {"system menu", {10, 15}, HTSYSMENU},
      {"close", {285, 15}, HTCLOSE},            {"maximize", {250, 15}, HTMAXBUTTON},
      {"client", {150, 100}, HTCLIENT},         {"outside", {400, 100}, HTNOWHERE},
  };
  for (const SystemHitCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(window.SendMessage(WM_NCHITTEST, 0, MakePointLParam(c.point)), c.hit);
  }
  window.ShowWindow(SW_MAXIMIZE);
  CRect rect;
  window.GetWindowRect(&rect);
  EXPECT_EQ(window.SendMessage(WM_NCHITTEST, 0, MakePointLParam(POINT{rect.left + 1, rect.top + 60})), HTBORDER)
      << "a maximized window has no sizing edges";
}

}  // namespace
}  // namespace uitest
