// Messages: posting from many threads in order, sending from another thread, refused stale
// handles, the queue path through PreTranslateMessage, thread messages and quitting.
#include <atomic>
#include <thread>

#include "platform/ui/window/PeekMessage.h"
#include "platform/base/Thread.h"
#include "platform/base/Tick.h"
#include "platform/ui/impl/Dispatch.h"
#include "platform/ui/window/UiRuntime.h"
#include "platform/ui/window/WinApp.h"
#include "tests/platform/ui/UiTest.h"

namespace uitest {
namespace {

using platform::ui::testing::ProcessMessages;
using platform::ui::testing::WaitFor;

constexpr UINT kOrdered = WM_APP + 1;
constexpr UINT kAsk = WM_APP + 2;

class OrderWnd : public CWnd {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> received;
  std::atomic<int> askedOnUiThread{0};

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kOrdered) {
      received.emplace_back(wParam, lParam);
      return 0;
    }
    if (message == kAsk) {
      if (platform::ui::IsUiThread()) ++askedOnUiThread;
      return static_cast<LRESULT>(wParam * 2);
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class MessageTest : public UiTest {};

TEST_F(MessageTest, PostsFromManyThreadsArriveInTheOrderOfEachThread) {
  OrderWnd window;
  ASSERT_TRUE(CreatePopup(window, 0, 0, 50, 50, 0, WS_POPUP));
  const HWND hwnd = window.m_hWnd;
  constexpr int kThreads = 4;
  constexpr int kEach = 2000;
  std::vector<std::jthread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.push_back(platform::StartThread("post-test", [hwnd, t](std::stop_token) {
      for (int i = 0; i < kEach; ++i) ASSERT_TRUE(PostMessage(hwnd, kOrdered, static_cast<WPARAM>(t), i));
    }));
  }
  ASSERT_TRUE(WaitFor([&] { return window.received.size() == kThreads * kEach; }));
  threads.clear();
  std::vector<LPARAM> last(kThreads, -1);
  for (const auto& [thread, sequence] : window.received) {
    EXPECT_EQ(sequence, last[thread] + 1) << "thread " << thread;
    last[thread] = sequence;
  }
}

TEST_F(MessageTest, SendFromAnotherThreadWaitsForTheUiThreadsAnswer) {
  OrderWnd window;
  ASSERT_TRUE(CreatePopup(window, 0, 0, 50, 50, 0, WS_POPUP));
  const HWND hwnd = window.m_hWnd;
  std::atomic<LRESULT> answer{-1};
  auto sender = platform::StartThread("send-test", [&](std::stop_token) { answer = SendMessage(hwnd, kAsk, 21, 0); });
  ASSERT_TRUE(WaitFor([&] { return answer.load() != -1; }));
  EXPECT_EQ(answer.load(), 42);
  EXPECT_EQ(window.askedOnUiThread.load(), 1);
}

TEST_F(MessageTest, ASenderWaitingOnAWindowThatGoesAwayGetsZero) {
  auto window = std::make_unique<OrderWnd>();
  ASSERT_TRUE(CreatePopup(*window, 0, 0, 50, 50, 0, WS_POPUP));
  const HWND hwnd = window->m_hWnd;
  std::atomic<bool> sent{false};
  std::atomic<LRESULT> answer{-1};
  auto sender = platform::StartThread("send-test", [&](std::stop_token) {
    sent = true;
    answer = SendMessage(hwnd, kAsk, 21, 0);
  });
  while (!sent) std::this_thread::yield();
  // Give the sender time to queue its message, then end the window before it runs.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  window.reset();
  ASSERT_TRUE(WaitFor([&] { return answer.load() != -1; }));
  EXPECT_EQ(answer.load(), 0);
}

TEST_F(MessageTest, AHandleOfAGoneWindowIsRefusedAndNeverReused) {
  HWND stale = nullptr;
  {
    CWnd window;
    ASSERT_TRUE(CreatePopup(window, 0, 0, 50, 50, 0, WS_POPUP));
    stale = window.m_hWnd;
  }
  EXPECT_FALSE(IsWindow(stale));
  EXPECT_EQ(CWnd::FromHandle(stale), nullptr);
  EXPECT_FALSE(PostMessage(stale, kOrdered, 0, 0));
  EXPECT_EQ(SendMessage(stale, kAsk, 1, 0), 0);
  EXPECT_FALSE(ShowWindow(stale, SW_SHOW));
  RECT rect{1, 2, 3, 4};
  EXPECT_FALSE(GetWindowRect(stale, &rect));
  CWnd next;
  ASSERT_TRUE(CreatePopup(next, 0, 0, 50, 50, 0, WS_POPUP));
  EXPECT_NE(next.m_hWnd, stale);
}

// Counts what reaches any of its kind in a tally that outlives the window.
class TallyWnd : public CWnd {
 public:
  explicit TallyWnd(std::vector<WPARAM>& tally) : m_tally(tally) {}

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kOrdered) m_tally.push_back(wParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  std::vector<WPARAM>& m_tally;
};

TEST_F(MessageTest, MessagesPostedToAWindowThatIsGoneAreDropped) {
  std::vector<WPARAM> tally;
  auto gone = std::make_unique<TallyWnd>(tally);
  ASSERT_TRUE(CreatePopup(*gone, 0, 0, 50, 50, 0, WS_POPUP));
  ASSERT_TRUE(gone->PostMessage(kOrdered, 1, 0));
  gone.reset();
  // Posted after the first one, to a window that lives: once it has arrived, the queue has been
  // worked past the gone window's message.
  TallyWnd alive(tally);
  ASSERT_TRUE(CreatePopup(alive, 0, 0, 50, 50, 0, WS_POPUP));
  ASSERT_TRUE(alive.PostMessage(kOrdered, 2, 0));
  ASSERT_TRUE(WaitFor([&] { return !tally.empty(); }));
  ProcessMessages();
  EXPECT_EQ(tally, std::vector<WPARAM>{2}) << "the gone window's message is dropped, the live one's delivered";
}

class TimeWnd : public CWnd {
 public:
  std::vector<DWORD> times;  // GetMessageTime of each kOrdered

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kOrdered) times.push_back(GetMessageTime());
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// A message handled late says when it was posted; one that stands for an input event says the
// event's time.
TEST_F(MessageTest, AMessageHandledLateKeepsItsTime) {
  TimeWnd window;
  ASSERT_TRUE(CreatePopup(window, 0, 0, 50, 50, 0, WS_POPUP));
  const DWORD posted = GetTickCount();
  ASSERT_TRUE(window.PostMessage(kOrdered));
  const DWORD pressed = posted - 250;
  ASSERT_TRUE(platform::ui::detail::PostMessageAt(window.m_hWnd, kOrdered, 0, 0,
                                                  platform::ui::detail::TickOfEventTime(pressed)));
  Sleep(300);
  ASSERT_TRUE(WaitFor([&] { return window.times.size() == 2; }));
  EXPECT_LT(window.times[0] - posted, 100u);
  EXPECT_EQ(window.times[1], pressed);
}

// A display server stamps its events in milliseconds of the monotonic clock; a stamp that
// cannot be one stands for now.
TEST(EventTime, AStampIsTakenOnlyWhenItCanBeTheEventsTime) {
  const DWORD now = GetTickCount();
  struct Case {
    const char* name;
    std::uint64_t stamp;
    bool taken;
  };
  const Case kCases[] = {
      {"a moment ago", now - 30, true},
      {"seconds ago on a loaded machine", now - 3000, true},
      {"none", 0, false},
      {"from the future", std::uint64_t{now} + 60000, false},
      {"from another clock, long ago", now - 3600000u, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const DWORD before = GetTickCount();
    const DWORD tick = platform::ui::detail::TickOfEventTime(c.stamp);
    if (c.taken) EXPECT_EQ(tick, static_cast<DWORD>(c.stamp));
    else EXPECT_LE(tick - before, GetTickCount() - before) << "now";
  }
}

class FilterWnd : public OrderWnd {
 public:
  int filtered = 0;

 protected:
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == kOrdered && msg->wParam == 99) {
      ++filtered;
      return TRUE;
    }
    return FALSE;
  }
};

TEST_F(MessageTest, PreTranslateMessageSeesQueuedMessagesOfTheWindowAndItsChildren) {
  FilterWnd parent;
  ASSERT_TRUE(CreatePopup(parent, 0, 0, 100, 100, 0, WS_POPUP));
  OrderWnd child;
  ASSERT_TRUE(child.Create(nullptr, "child", WS_CHILD, CRect(0, 0, 10, 10), &parent, 5));
  child.PostMessage(kOrdered, 99, 0);  // taken by the parent on its way
  child.PostMessage(kOrdered, 1, 0);
  parent.SendMessage(kOrdered, 99, 0);  // sent messages do not pass PreTranslateMessage
  ProcessMessages();
  EXPECT_EQ(parent.filtered, 1);
  ASSERT_EQ(child.received.size(), 1u);
  EXPECT_EQ(child.received[0].first, 1u);
  EXPECT_EQ(parent.received.size(), 1u);
}

class RecordingApp : public CWinApp {
 public:
  std::vector<UINT> threadMessages;
  BOOL PreTranslateMessage(MSG* msg) override {
    if (!msg->hwnd) {
      threadMessages.push_back(msg->message);
      return TRUE;
    }
    return CWinApp::PreTranslateMessage(msg);
  }
};

TEST_F(MessageTest, ThreadMessagesReachTheApplicationObject) {
  RecordingApp app;
  auto poster = platform::StartThread("thread-msg", [&](std::stop_token) { app.PostThreadMessage(WM_APP + 7, 0, 0); });
  ASSERT_TRUE(WaitFor([&] { return !app.threadMessages.empty(); }));
  EXPECT_EQ(app.threadMessages.front(), WM_APP + 7);
}

class IdleApp : public CWinApp {
 public:
  std::vector<LONG> counts;
  BOOL OnIdle(LONG count) override {
    counts.push_back(count);
    return count < 2;  // asks for two more rounds
  }
};

TEST_F(MessageTest, TheApplicationIdlesWhenTheLoopWaits) {
  IdleApp app;
  platform::ui::testing::RunFor(30);
  ASSERT_GE(app.counts.size(), 3u);
  EXPECT_EQ(std::vector<LONG>(app.counts.begin(), app.counts.begin() + 3), (std::vector<LONG>{0, 1, 2}));
}

TEST_F(MessageTest, QuitEndsTheLoopWithItsCode) {
  PostQuitMessage(7);
  EXPECT_EQ(platform::ui::RunMessageLoop(), 7);
}

class TimerCountWnd : public CWnd {
 public:
  int fired = 0;

 protected:
  void OnTimer(UINT_PTR id) override {
    KillTimer(id);
    ++fired;
  }
};

TEST_F(MessageTest, AQuitThatMeetsNoLoopWaitsForTheNextOneAndStopsNoOtherLoop) {
  // The main window goes while no message loop runs (a test, or a start-up that has not
  // reached its loop yet): its WM_QUIT is handled by a plain pump.
  CWinApp app;
  CWnd main;
  ASSERT_TRUE(CreatePopup(main, 0, 0, 50, 50, 0, WS_POPUP));
  app.m_pMainWnd = &main;
  main.DestroyWindow();
  ProcessMessages();

  // Waiting loops still wait: a one-shot timer of a window made afterwards arrives.
  TimerCountWnd window;
  ASSERT_TRUE(CreatePopup(window, 0, 0, 50, 50, 0, WS_POPUP));
  window.SetTimer(1, 50);
  EXPECT_TRUE(WaitFor([&] { return window.fired == 1; }, 2000));
  window.DestroyWindow();

  // The next message loop takes the quit and ends at once with its code, after what was
  // posted first. Should the quit be lost, a timer ends the loop with a code that fails.
  RecordingWnd posted;
  ASSERT_TRUE(CreatePopup(posted, 0, 0, 50, 50, 0, WS_POPUP));
  posted.PostMessage(kOrdered);
  posted.SetTimer(99, 3000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(-1); });
  EXPECT_EQ(platform::ui::RunMessageLoop(), 0);
  EXPECT_TRUE(posted.Saw(kOrdered));
  posted.DestroyWindow();
}

TEST_F(MessageTest, TextTravelsAsUtf8AndIsCutAtACharacterBoundary) {
  CWnd window;
  ASSERT_TRUE(CreatePopup(window, 0, 0, 50, 50, 0, WS_POPUP));
  window.SetWindowText("微课 lesson");
  EXPECT_EQ(window.GetWindowText(), "微课 lesson");
  EXPECT_EQ(window.GetWindowTextLength(), static_cast<int>(std::string("微课 lesson").size()));
  char small[5];
  // Four bytes hold one Chinese character (three bytes), not a part of the second.
  EXPECT_EQ(GetWindowText(window.m_hWnd, small, sizeof(small)), 3);
  EXPECT_STREQ(small, "微");
}

// PeekMessage shows the first message posted to a window or its children and leaves it queued;
// PM_REMOVE takes it out; other windows' messages stay in their order; a thread waiting in a send
// is served while the queue is looked at, so a wait that pumps never leaves it blocked.
TEST_F(MessageTest, PeekMessageFindsAWindowsPostedMessagesAndServesWaitingSends) {
  OrderWnd parent, other;
  ASSERT_TRUE(CreatePopup(parent, 0, 0, 50, 50, 0, WS_POPUP));
  ASSERT_TRUE(CreatePopup(other, 60, 0, 50, 50, 0, WS_POPUP));
  OrderWnd child;
  ASSERT_TRUE(child.Create(nullptr, "child", WS_CHILD, CRect(0, 0, 10, 10), &parent, 1));
  ProcessMessages();
  ASSERT_TRUE(PostMessage(other.m_hWnd, kOrdered, 9, 1));
  ASSERT_TRUE(PostMessage(child.m_hWnd, kOrdered, 1, 1));
  ASSERT_TRUE(PostMessage(parent.m_hWnd, kOrdered, 2, 2));
  ASSERT_TRUE(PostMessage(other.m_hWnd, kOrdered, 9, 2));

  struct Case {
    const char* name;
    UINT remove;
    HWND want;
    WPARAM wantWParam;
  };
  const Case kCases[] = {
      {"a child's message counts as the window's", PM_NOREMOVE, child.m_hWnd, 1},
      {"peeking left it queued", PM_REMOVE, child.m_hWnd, 1},
      {"then the window's own", PM_REMOVE, parent.m_hWnd, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    MSG msg{};
    ASSERT_TRUE(PeekMessage(&msg, parent.m_hWnd, 0, 0, c.remove));
    EXPECT_EQ(msg.hwnd, c.want);
    EXPECT_EQ(msg.message, kOrdered);
    EXPECT_EQ(msg.wParam, c.wantWParam);
  }
  MSG msg{};
  EXPECT_FALSE(PeekMessage(&msg, parent.m_hWnd, 0, 0, PM_NOREMOVE)) << "nothing more for the window";
  EXPECT_FALSE(PeekMessage(&msg, other.m_hWnd, WM_APP + 10, WM_APP + 20, PM_NOREMOVE)) << "outside the filter";

  // A send from another thread is answered while the UI thread only peeks.
  std::atomic<LRESULT> answer{0};
  std::jthread sender = platform::StartThread("send-test", [&](std::stop_token) {
    answer = SendMessage(other.m_hWnd, kAsk, 21, 0);
  });
  ASSERT_TRUE(WaitFor([&] {
    PeekMessage(nullptr, parent.m_hWnd, 0, 0, PM_NOREMOVE);
    return answer.load() == 42;
  }));
  sender.join();

  // The other window's messages were left to the queue, in order; the removed ones never run.
  ProcessMessages();
  EXPECT_EQ(other.received, (std::vector<std::pair<WPARAM, LPARAM>>{{9, 1}, {9, 2}}));
  EXPECT_TRUE(child.received.empty());
  EXPECT_TRUE(parent.received.empty());
  child.DestroyWindow();
}

}  // namespace
}  // namespace uitest
