// Hot keys against the test's private X server, with the session's own connection as the
// other program: its key presses reach our window as WM_HOTKEY, a key it holds cannot be
// taken, and the keys we give back (or that go with our window) are free for it again.
#include "platform/ui/input/HotKey.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/base/Tick.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/window/Wnd.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/support/AvSession.h"

namespace {

using testing_support::AvSession;
namespace ui = platform::ui::testing;

constexpr std::uint32_t kXkF7 = 0xffc4;
constexpr std::uint32_t kXkF8 = 0xffc5;
constexpr std::uint32_t kXkF9 = 0xffc6;

class HotKeyWindow : public CWnd {
 public:
  struct Press {
    WPARAM id;
    LPARAM keys;
  };
  std::vector<Press> m_presses;
  std::vector<DWORD> m_times;  // GetMessageTime of each press

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_HOTKEY) {
      m_presses.push_back({wParam, lParam});
      m_times.push_back(GetMessageTime());
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class HotKeyTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AvSession::Get().Ok());
    ui::EnsureUiRuntime();
    ASSERT_TRUE(m_window.CreateEx(0, nullptr, "hot keys", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100), nullptr, 0));
  }
  void TearDown() override {
    if (m_window.m_hWnd) m_window.DestroyWindow();
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }

  HotKeyWindow m_window;
};

TEST_F(HotKeyTest, AnotherProgramsKeyPressReachesTheWindowWhateverHasTheFocus) {
  ASSERT_TRUE(RegisterHotKey(m_window.m_hWnd, 1, 0, VK_F7));
  ASSERT_TRUE(RegisterHotKey(m_window.m_hWnd, 17, MOD_CONTROL, VK_F7));
  // The window is not even shown: the key is the screen's, not the focus window's.
  AvSession::Get().PressKey(kXkF7);
  ASSERT_TRUE(ui::WaitFor([&] { return !m_window.m_presses.empty(); }));
  ui::RunFor(100);
  ASSERT_EQ(m_window.m_presses.size(), 1u) << "the release is no second press";
  EXPECT_EQ(m_window.m_presses[0].id, 1u);
  EXPECT_EQ(m_window.m_presses[0].keys, MAKELPARAM(0, VK_F7));
  EXPECT_TRUE(UnregisterHotKey(m_window.m_hWnd, 1));
  EXPECT_TRUE(UnregisterHotKey(m_window.m_hWnd, 17));
  EXPECT_FALSE(UnregisterHotKey(m_window.m_hWnd, 17));
}

// A loaded machine comes round to a key late; what the key starts (a recording's end) goes by
// when it was pressed.
TEST_F(HotKeyTest, AKeyHandledLateKeepsTheTimeItWasPressed) {
  ASSERT_TRUE(RegisterHotKey(m_window.m_hWnd, 2, 0, VK_F9));
  const DWORD pressed = GetTickCount();
  AvSession::Get().PressKey(kXkF9);
  Sleep(400);
  ASSERT_TRUE(ui::WaitFor([&] { return !m_window.m_presses.empty(); }));
  const DWORD handled = GetTickCount();
  ASSERT_EQ(m_window.m_times.size(), 1u);
  EXPECT_LT(m_window.m_times[0] - pressed, 200u) << "the server's time of the press";
  EXPECT_GE(handled - m_window.m_times[0], 300u);
  EXPECT_TRUE(UnregisterHotKey(m_window.m_hWnd, 2));
}

TEST_F(HotKeyTest, AKeyHeldElsewhereIsRefused) {
  AvSession& session = AvSession::Get();
  ASSERT_TRUE(session.GrabKey(kXkF9));
  EXPECT_FALSE(RegisterHotKey(m_window.m_hWnd, 2, 0, VK_F9));
  session.UngrabKey(kXkF9);
  EXPECT_TRUE(RegisterHotKey(m_window.m_hWnd, 2, 0, VK_F9));
  // Nor may two ids of this program share one key.
  EXPECT_FALSE(RegisterHotKey(m_window.m_hWnd, 3, 0, VK_F9));
  EXPECT_TRUE(UnregisterHotKey(m_window.m_hWnd, 2));
}

TEST_F(HotKeyTest, KeysGivenBackOrLeftByAGoneWindowAreFreeForOthers) {
  AvSession& session = AvSession::Get();
  ASSERT_TRUE(RegisterHotKey(m_window.m_hWnd, 1, 0, VK_F7));
  ASSERT_TRUE(RegisterHotKey(m_window.m_hWnd, 4, 0, VK_F8));
  EXPECT_FALSE(session.GrabKey(kXkF7));
  EXPECT_TRUE(UnregisterHotKey(m_window.m_hWnd, 1));
  EXPECT_TRUE(session.GrabKey(kXkF7));
  session.UngrabKey(kXkF7);

  EXPECT_FALSE(session.GrabKey(kXkF8));
  m_window.DestroyWindow();
  EXPECT_TRUE(session.GrabKey(kXkF8));
  session.UngrabKey(kXkF8);
}

}  // namespace
