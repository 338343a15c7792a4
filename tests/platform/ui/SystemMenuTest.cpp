// The system menu: what a window's style puts in it, that it follows the window's state, and
// the default processing that opens it from the System box or a right click on the caption.
#include <algorithm>

#include "platform/ui/menu/Menu.h"
#include "tests/platform/ui/UiTest.h"

namespace uitest {
namespace {

using platform::ui::testing::Button;
using platform::ui::testing::ChooseMenuItem;
using platform::ui::testing::Click;
using platform::ui::testing::MouseDown;
using platform::ui::testing::MouseUp;
using platform::ui::testing::OpenMenu;
using platform::ui::testing::ProcessMessages;
using platform::ui::testing::WhenMenuOpens;

std::vector<UINT> Ids(HMENU menu) {
  std::vector<UINT> ids;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) ids.push_back(GetMenuItemID(menu, i));
  return ids;
}

bool Grayed(HMENU menu, UINT command) { return (GetMenuState(menu, command, MF_BYCOMMAND) & MF_GRAYED) != 0; }

class SystemMenuTest : public UiTest {
 protected:
  void TearDown() override {
    WhenMenuOpens(nullptr);
    EXPECT_EQ(OpenMenu(), nullptr);
    UiTest::TearDown();
  }
};

TEST_F(SystemMenuTest, TheWindowStyleDecidesWhatItHolds) {
  struct Case {
    const char* name;
    DWORD style;
    std::vector<UINT> ids;  // empty: no system menu
  };
  const Case kCases[] = {
      {"overlapped window", WS_OVERLAPPEDWINDOW, {SC_RESTORE, SC_MINIMIZE, SC_MAXIMIZE, 0, SC_CLOSE}},
      {"dialog-like popup", WS_POPUP | WS_CAPTION | WS_SYSMENU, {SC_CLOSE}},
      {"popup without system menu", WS_POPUP, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, "w", c.style, 50, 50, 300, 200, nullptr, nullptr));
    const HMENU menu = GetSystemMenu(window, FALSE);
    EXPECT_EQ(menu != nullptr, !c.ids.empty());
    EXPECT_EQ(Ids(menu), c.ids);
    EXPECT_EQ(GetSystemMenu(window, FALSE), menu) << "the same copy each time";
    window.DestroyWindow();
    EXPECT_FALSE(IsMenu(menu)) << "it goes with its window";
  }
  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, "w", WS_OVERLAPPEDWINDOW, 50, 50, 300, 200, nullptr, nullptr));
  const HMENU first = GetSystemMenu(window, FALSE);
  DeleteMenu(first, SC_CLOSE, MF_BYCOMMAND);
  EXPECT_EQ(GetSystemMenu(window, TRUE), nullptr);
  EXPECT_FALSE(IsMenu(first));
  EXPECT_EQ(Ids(GetSystemMenu(window, FALSE)).back(), SC_CLOSE) << "reverted to the default";
}

// A frameless window whose top-left 20 x 20 pixels are its System box and the rest of the
// top 30 pixels its caption.
class CaptionWnd : public RecordingWnd {
 public:
  bool eatRightDown = false;

 protected:
  LRESULT OnNcHitTest(CPoint screen) override {
    CRect window;
    GetWindowRect(&window);
    const CPoint p(screen.x - window.left, screen.y - window.top);
    if (p.x < 20 && p.y < 20) return HTSYSMENU;
    if (p.y < 30) return HTCAPTION;
    return HTCLIENT;
  }
  void OnNcRButtonDown(UINT hit, CPoint point) override {
    if (!eatRightDown) CWnd::OnNcRButtonDown(hit, point);
  }
};

TEST_F(SystemMenuTest, TheSystemBoxOpensItAndTheChoiceComesBackAsASystemCommand) {
  CaptionWnd window;
  ASSERT_TRUE(CreatePopup(window, 100, 100, 300, 200, 0, WS_POPUP | WS_VISIBLE | WS_SYSMENU | WS_MAXIMIZEBOX));
  bool restoreGrayed = false, maximizeGrayed = true;
  WhenMenuOpens([&](HMENU open) {
    EXPECT_EQ(open, GetSystemMenu(window, FALSE));
    restoreGrayed = Grayed(open, SC_RESTORE);
    maximizeGrayed = Grayed(open, SC_MAXIMIZE);
    EXPECT_TRUE(ChooseMenuItem(SC_MAXIMIZE));
  });
  window.Clear();
  MouseDown(POINT{105, 105});
  MouseUp(POINT{105, 105});
  ProcessMessages();
  EXPECT_TRUE(restoreGrayed);
  EXPECT_FALSE(maximizeGrayed);
  EXPECT_TRUE(window.IsZoomed());
  const auto commands = window.Only({WM_SYSCOMMAND});
  ASSERT_EQ(commands.size(), 2u) << "the menu's own command, then the choice";
  const MSG& chosen = *std::find_if(window.details.rbegin(), window.details.rend(),
                                    [](const MSG& m) { return m.message == WM_SYSCOMMAND; });
  EXPECT_EQ(chosen.wParam, SC_MAXIMIZE);
  const MSG& init = *std::find_if(window.details.begin(), window.details.end(),
                                  [](const MSG& m) { return m.message == WM_INITMENUPOPUP; });
  EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(init.lParam)), 1) << "announced as the system menu";

  // Maximized, the menu offers Restore instead.
  WhenMenuOpens([&](HMENU open) {
    restoreGrayed = Grayed(open, SC_RESTORE);
    maximizeGrayed = Grayed(open, SC_MAXIMIZE);
    EndMenu();
  });
  CRect zoomed;
  window.GetWindowRect(&zoomed);
  Click(POINT{zoomed.left + 5, zoomed.top + 5});
  EXPECT_FALSE(restoreGrayed);
  EXPECT_TRUE(maximizeGrayed);
  window.DestroyWindow();
}

TEST_F(SystemMenuTest, ARightClickOnTheCaptionOpensItUnlessTheWindowTakesThePress) {
  for (bool eat : {false, true}) {
    SCOPED_TRACE(eat ? "the window takes the press" : "default processing");
    CaptionWnd window;
    window.eatRightDown = eat;
    ASSERT_TRUE(CreatePopup(window, 100, 100, 300, 200, 0, WS_POPUP | WS_VISIBLE | WS_SYSMENU));
    bool opened = false;
    WhenMenuOpens([&](HMENU open) {
      opened = open == GetSystemMenu(window, FALSE);
      EndMenu();
    });
    Click(POINT{200, 110}, Button::Right);
    EXPECT_EQ(opened, !eat);
    EXPECT_EQ(window.Saw(WM_CONTEXTMENU), !eat);
    WhenMenuOpens(nullptr);
    window.Clear();
    Click(POINT{200, 200}, Button::Right);
    EXPECT_TRUE(window.Saw(WM_CONTEXTMENU)) << "a right click in the client area asks for a context menu";
    EXPECT_FALSE(opened && OpenMenu());
    window.DestroyWindow();
  }
}

}  // namespace
}  // namespace uitest
