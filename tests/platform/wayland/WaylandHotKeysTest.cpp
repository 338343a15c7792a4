// Hot keys on a Wayland desktop (a private headless one, tests/support/wayland-session.sh, whose
// GlobalShortcuts portal is a stand-in desktop): the keys are bound through the portal with
// their words and triggers, what the desktop reports pressed comes as WM_HOTKEY, and a desktop
// that will not bind them leaves the keys grabbed as on X11 and says so. The layer decides its
// route once, so the cases run in one test, in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/input/HotKey.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/window/Wnd.h"
#include "tests/support/WaylandSession.h"

namespace {

namespace ui = platform::ui::testing;
using testing_support::WaylandSession;

class HotKeyWindow : public CWnd {
 public:
  struct Press {
    WPARAM id;
    LPARAM keys;
  };
  std::vector<Press> m_presses;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_HOTKEY) m_presses.push_back({wParam, lParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST(WaylandHotKeys, TheDesktopBindsTheKeysAndReportsThemAsHotKeyMessagesOrRefusesAndTheyAreGrabbed) {
  const WaylandSession& session = WaylandSession::Get();
  VELMAR_REQUIRE_WAYLAND_SESSION();
  ui::EnsureUiRuntime();
  HotKeyWindow window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, "hot keys", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100), nullptr, 0));
  std::vector<std::string> refusals;
  platform::ui::WatchHotKeyRefusal([&](const std::string& why) { refusals.push_back(why); });

  ASSERT_TRUE(platform::ui::RegisterHotKeyDescribed(window.m_hWnd, 1, 0, VK_F7, "Start recording"));
  ASSERT_TRUE(platform::ui::RegisterHotKeyDescribed(window.m_hWnd, 18, MOD_CONTROL, VK_F9, "Stop recording"));
  ASSERT_TRUE(RegisterHotKey(window.m_hWnd, 5, MOD_CONTROL | MOD_SHIFT, VK_F12));
  EXPECT_EQ(platform::ui::GetHotKeyRoute(), platform::ui::HotKeyRoute::DesktopShortcuts);
  // All three in one bind; a key without words shows as itself.
  const std::vector<std::string> bound{"1\tStart recording\tF7", "18\tStop recording\tCTRL+F9",
                                       "5\tCTRL+SHIFT+F12\tCTRL+SHIFT+F12"};
  EXPECT_TRUE(ui::WaitFor([&] { return session.ShortcutsBound() == bound; }, 10000));
  EXPECT_EQ(session.ShortcutsBound(), bound);

  ASSERT_TRUE(session.ActivateShortcut("18"));
  EXPECT_TRUE(ui::WaitFor([&] { return !window.m_presses.empty(); }, 5000));
  ASSERT_EQ(window.m_presses.size(), 1u);
  EXPECT_EQ(window.m_presses[0].id, 18u);
  EXPECT_EQ(window.m_presses[0].keys, MAKELPARAM(MOD_CONTROL, VK_F9));
  // A shortcut the program did not bind reaches nobody.
  ASSERT_TRUE(session.ActivateShortcut("77"));
  ui::RunFor(300);
  EXPECT_EQ(window.m_presses.size(), 1u);

  // A key given back is bound no more.
  ASSERT_TRUE(UnregisterHotKey(window.m_hWnd, 5));
  const std::vector<std::string> two{bound[0], bound[1]};
  EXPECT_TRUE(ui::WaitFor([&] { return session.ShortcutsBound() == two; }, 10000));
  ASSERT_TRUE(session.ActivateShortcut("1"));
  EXPECT_TRUE(ui::WaitFor([&] { return window.m_presses.size() == 2; }, 5000));
  if (window.m_presses.size() == 2) {
    EXPECT_EQ(window.m_presses[1].id, 1u);
  }

  // The user cancels the desktop's question at the next bind.
  session.SetShortcutsRefused(true);
  ASSERT_TRUE(RegisterHotKey(window.m_hWnd, 6, 0, VK_F11));
  EXPECT_TRUE(ui::WaitFor([&] { return !refusals.empty(); }, 10000));
  session.SetShortcutsRefused(false);
  ASSERT_EQ(refusals.size(), 1u);
  EXPECT_NE(refusals[0].find("cancelled"), std::string::npos) << refusals[0];
  EXPECT_EQ(platform::ui::GetHotKeyRoute(), platform::ui::HotKeyRoute::XGrab);

  window.DestroyWindow();
  ui::ProcessMessages();
}

}  // namespace
