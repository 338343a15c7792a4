// Timers by id on a window, timer procedures, and timers of windows that are gone.
#include <map>

#include "platform/base/Tick.h"
#include "tests/platform/ui/UiTest.h"

namespace uitest {
namespace {

using platform::ui::testing::RunFor;
using platform::ui::testing::WaitFor;

class TickWnd : public CWnd {
 public:
  std::map<UINT_PTR, int> ticks;

 protected:
  void OnTimer(UINT_PTR id) override { ++ticks[id]; }
};

class TimerTest : public UiTest {};

TEST_F(TimerTest, TimersTickByIdUntilKilled) {
  TickWnd window;
  ASSERT_TRUE(CreatePopup(window, 0, 0, 10, 10));
  EXPECT_EQ(window.SetTimer(1, 10), 1u);
  EXPECT_EQ(window.SetTimer(2, 15), 2u);
  ASSERT_TRUE(WaitFor([&] { return window.ticks[1] >= 3 && window.ticks[2] >= 2; }));
  EXPECT_TRUE(window.KillTimer(1));
  EXPECT_FALSE(window.KillTimer(1));
  const int before = window.ticks[1];
  RunFor(60);
  EXPECT_EQ(window.ticks[1], before);
  EXPECT_GT(window.ticks[2], 2);
}

TEST_F(TimerTest, SettingAnIdAgainRestartsThatTimer) {
  TickWnd window;
  ASSERT_TRUE(CreatePopup(window, 0, 0, 10, 10));
  window.SetTimer(1, 10);
  window.SetTimer(1, 400);  // replaces the first
  RunFor(120);
  EXPECT_EQ(window.ticks[1], 0);
}

TEST_F(TimerTest, ATimerOfAGoneWindowNeverFires) {
  auto window = std::make_unique<TickWnd>();
  ASSERT_TRUE(CreatePopup(*window, 0, 0, 10, 10));
  const HWND hwnd = window->m_hWnd;
  window->SetTimer(1, 10);
  window.reset();
  RunFor(50);  // would crash on the deleted object
  EXPECT_EQ(SetTimer(hwnd, 1, 10, nullptr), 0u) << "no timer on a gone window";
}

int g_procCalls = 0;
void CountingProc(HWND, UINT message, UINT_PTR, DWORD) {
  if (message == WM_TIMER) ++g_procCalls;
}

TEST_F(TimerTest, ATimerProcedureIsCalledInsteadOfTheWindow) {
  TickWnd window;
  ASSERT_TRUE(CreatePopup(window, 0, 0, 10, 10));
  g_procCalls = 0;
  window.SetTimer(3, 10, &CountingProc);
  ASSERT_TRUE(WaitFor([&] { return g_procCalls >= 2; }));
  EXPECT_EQ(window.ticks[3], 0);
  g_procCalls = 0;
  const UINT_PTR id = SetTimer(nullptr, 0, 10, &CountingProc);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(WaitFor([&] { return g_procCalls >= 1; }));
  EXPECT_TRUE(KillTimer(nullptr, id));
}

}  // namespace
}  // namespace uitest
