// Message-only windows: never shown and without size, yet their messages and timers work.
#include "platform/ui/window/Handles.h"
#include "tests/platform/ui/UiTest.h"

namespace uitest {
namespace {

using platform::ui::testing::WaitFor;

constexpr UINT kPing = WM_USER + 7;

class MessageOnlyWnd : public RecordingWnd {
 public:
  int ticks = 0;

 protected:
  void OnTimer(UINT_PTR) override { ++ticks; }
};

class MessageOnlyWindowTest : public UiTest {};

TEST_F(MessageOnlyWindowTest, IsNeverShownButGetsMessagesAndTimers) {
  MessageOnlyWnd window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, "hidden", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, HWND_MESSAGE,
                              nullptr));
  EXPECT_TRUE(window.Saw(WM_CREATE));
  EXPECT_FALSE(window.IsWindowVisible()) << "WS_VISIBLE is ignored";
  window.ShowWindow(SW_SHOW);
  EXPECT_FALSE(window.IsWindowVisible()) << "ShowWindow does nothing";
  CRect rect;
  window.GetWindowRect(&rect);
  EXPECT_TRUE(rect.IsRectEmpty()) << "it has no surface to speak of";
  EXPECT_EQ(window.GetParent(), nullptr);

  window.PostMessage(kPing, 1, 2);
  ASSERT_TRUE(WaitFor([&] { return window.Saw(kPing); }));
  window.SetTimer(1, 10);
  EXPECT_TRUE(WaitFor([&] { return window.ticks >= 2; }));
  window.DestroyWindow();
}

}  // namespace
}  // namespace uitest
