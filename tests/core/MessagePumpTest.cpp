/*
 * Checks how WaitThreadPumping treats a window's queued messages while it waits for a thread to
 * end. The tests drive it through a scripted pump, installed globally with SetMessagePump, and a
 * worker that blocks on a promise. The two are tied together: when the wait finds the queue empty,
 * the pump fulfils the promise, the worker ends with 7, and the wait can return that code. A wait
 * that aborts earlier leaves the promise unfulfilled, so the test must release the worker itself
 * before joining it.
 */
#include "core/threads/MessagePump.h"

#include <gtest/gtest.h>

#include <deque>
#include <future>
#include <vector>

namespace {

constexpr UINT kPaint = 0x000F;
constexpr UINT kTimer = 0x0113;
HWND const kWindow = reinterpret_cast<HWND>(0x1234);

// A queue of one window's messages. When the wait finds it empty, the worker is let go.
class FakePump : public MessagePump {
 public:
  // Keeps a reference to the promise, so the promise must outlive the pump.
  explicit FakePump(std::vector<UINT> queued, std::promise<void>& release) : m_release(release) {
    for (UINT message : queued) m_queue.push_back({kWindow, message, 0, 0});
  }
  bool Peek(HWND window, PumpMessage& next) override {
    EXPECT_EQ(window, kWindow);
    if (m_queue.empty()) {
      // Setting a promise twice throws, and the wait may peek at the empty queue more than once
      // before it notices the ended thread.
      if (!m_released) m_release.set_value();
      m_released = true;
      return false;
    }
    // The message is copied but stays queued until Remove, which is how a close message can end
    // the wait and still be found in the queue.
    next = m_queue.front();
    return true;
  }
  // Calling this on an empty queue is undefined, so it must follow a Peek that returned true.
  void Remove(HWND) override { m_queue.pop_front(); }
  void Dispatch(const PumpMessage& message) override { m_dispatched.push_back(message.message); }

  std::vector<UINT> Queued() const {
    std::vector<UINT> out;
    for (const PumpMessage& m : m_queue) out.push_back(m.message);
    return out;
  }
  std::vector<UINT> m_dispatched;

 private:
  std::deque<PumpMessage> m_queue;
  std::promise<void>& m_release;
  bool m_released = false;
};

class WaitThreadPumpingTest : public testing::Test {
 protected:
  // The pumps are locals of the test bodies, so the global pointer must not carry over into the
  // next test.
  void TearDown() override { SetMessagePump(nullptr); }

  // A worker that runs until released and then ends with exit code 7.
  ThreadHandle StartWorker() {
    // A promise hands out its future once, so a second worker needs a fresh m_release first.
    return ThreadHandle::Start("test-worker", [done = m_release.get_future().share()](std::stop_token) {
      done.wait();
      return DWORD{7};
    });
  }

  std::promise<void> m_release;
};

TEST_F(WaitThreadPumpingTest, HandsOnOrDropsTheWindowsMessages) {
  struct Case {
    const char* name;
    std::vector<UINT> queued;
    BOOL discard;
    DWORD result;
    std::vector<UINT> dispatched;
    std::vector<UINT> left;
  };
  // 25 timers and then a close, 26 messages in all. When discarding, the close at the end must not
  // stop the wait, so the result is still 7.
  std::vector<UINT> many(25, kTimer);
  many.push_back(kPumpCloseMessage);
  const Case kCases[] = {
      {"dispatches until the thread ends", {kPaint, kTimer}, FALSE, 7, {kPaint, kTimer}, {}},
      {"close ends the wait and stays queued", {kPaint, kPumpCloseMessage, kTimer}, FALSE, kWaitAborted, {kPaint},
       {kPumpCloseMessage, kTimer}},
      {"quit ends the wait", {kPumpQuitMessage}, FALSE, kWaitAborted, {}, {kPumpQuitMessage}},
      {"null ends the wait", {kPumpNullMessage}, FALSE, kWaitAborted, {}, {kPumpNullMessage}},
      {"discard drops everything", {kPaint, kPumpCloseMessage, kPumpQuitMessage, kPumpNullMessage, kTimer}, TRUE, 7, {},
       {}},
      {"discard drops a long queue", many, TRUE, 7, {}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Must come before StartWorker, which takes the future of the new promise.
    m_release = {};
    FakePump pump(c.queued, m_release);
    SetMessagePump(&pump);
    const ThreadHandle worker = StartWorker();
    EXPECT_EQ(WaitThreadPumping(worker, kWindow, 0, c.discard), c.result);
    EXPECT_EQ(pump.m_dispatched, c.dispatched);
    EXPECT_EQ(pump.Queued(), c.left);
    // An aborted wait returned before the queue ran empty, so the pump has not released the worker
    // and Join would block forever. In the other cases the promise is already set, and setting it
    // again would throw.
    if (c.result == kWaitAborted) {
      EXPECT_FALSE(worker.ExitCode()) << "the thread still runs after an aborted wait";
      m_release.set_value();
    }
    worker.Join();
  }
}

TEST_F(WaitThreadPumpingTest, WithoutWindowOrPumpOnlyWaitsForTheThread) {
  std::promise<void> unused;
  FakePump pump({kPumpCloseMessage}, unused);
  SetMessagePump(&pump);
  ThreadHandle worker = StartWorker();
  // Released before the wait, because without a window the pump is not asked and could not do it.
  m_release.set_value();
  EXPECT_EQ(WaitThreadPumping(worker, nullptr, 0, FALSE), 7u);
  EXPECT_EQ(pump.Queued(), std::vector<UINT>{kPumpCloseMessage});

  SetMessagePump(nullptr);
  m_release = {};
  worker = StartWorker();
  m_release.set_value();
  EXPECT_EQ(WaitThreadPumping(worker, kWindow, 0, FALSE), 7u);

  EXPECT_EQ(WaitThreadPumping(ThreadHandle(), kWindow, 0, FALSE), 0u);
}

}  // namespace
