#include "core/threads/CircleThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Names each thread for the life of the process; std::thread::id values are reused once a
// thread has ended, so they cannot tell a new thread from an old one.
int ThreadSerial() {
  static std::atomic<int> next{0};
  thread_local const int serial = ++next;
  return serial;
}

// Records every pass; a pass can be held inside the callback until released.
class Passes {
 public:
  static void Callback(void* self, DWORD argument) { static_cast<Passes*>(self)->OnPass(argument); }

  void Hold() {
    std::lock_guard lock(m_lock);
    m_hold = true;
  }
  void Release() {
    {
      std::lock_guard lock(m_lock);
      m_hold = false;
    }
    m_changed.notify_all();
  }
  // Runs inside each pass, after the hold, without the recorder's lock.
  void SetDuring(std::function<void(int pass)> during) { m_during = std::move(during); }

  // True when `count` passes have begun within a generous time.
  bool WaitForBegun(std::size_t count) {
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, 10s, [&] { return m_threads.size() >= count; });
  }
  bool WaitForFinished(std::size_t count) {
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, 10s, [&] { return m_ends.size() >= count; });
  }
  std::size_t Begun() {
    std::lock_guard lock(m_lock);
    return m_threads.size();
  }
  std::size_t Finished() {
    std::lock_guard lock(m_lock);
    return m_ends.size();
  }
  int Thread(std::size_t pass) {
    std::lock_guard lock(m_lock);
    return m_threads.at(pass);
  }
  Clock::time_point LastEnd() {
    std::lock_guard lock(m_lock);
    return m_ends.back();
  }
  DWORD LastArgument() {
    std::lock_guard lock(m_lock);
    return m_argument;
  }

 private:
  void OnPass(DWORD argument) {
    int pass = 0;
    {
      std::unique_lock lock(m_lock);
      m_threads.push_back(ThreadSerial());
      m_argument = argument;
      pass = static_cast<int>(m_threads.size());
      m_changed.notify_all();
      m_changed.wait(lock, [&] { return !m_hold; });
    }
    if (m_during) m_during(pass);
    {
      std::lock_guard lock(m_lock);
      m_ends.push_back(Clock::now());
    }
    m_changed.notify_all();
  }

  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_hold = false;
  std::vector<int> m_threads;  // serial of each pass's thread
  std::vector<Clock::time_point> m_ends;
  DWORD m_argument = 0;
  std::function<void(int)> m_during;
};

// Long enough for a lingering thread to have ended, even on a busy machine.
constexpr auto kWellPastLinger = 400ms;

TEST(CircleThreadTest, TenStartsDuringAPassGiveOneMorePass) {
  Passes passes;
  CPJCircleThread worker(&Passes::Callback, &passes);
  passes.Hold();
  ASSERT_TRUE(worker.Start());
  ASSERT_TRUE(passes.WaitForBegun(1));
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(worker.Start());
  passes.Release();

  ASSERT_TRUE(passes.WaitForFinished(2));
  std::this_thread::sleep_for(kWellPastLinger);
  EXPECT_EQ(passes.Begun(), 2u);
  EXPECT_EQ(passes.Thread(1), passes.Thread(0)) << "the running thread serves the extra pass";
}

TEST(CircleThreadTest, FirstThreadEndsAtOnceALaterOneLingers) {
  Passes passes;
  CPJCircleThread worker(&Passes::Callback, &passes);
  ASSERT_TRUE(worker.Start());
  ASSERT_TRUE(passes.WaitForFinished(1));

  // Far inside the linger time, yet the first thread is gone already.
  std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(worker.Start());
  ASSERT_TRUE(passes.WaitForFinished(2));
  EXPECT_NE(passes.Thread(1), passes.Thread(0));

  // A start 50 ms after a pass finds the thread lingering. The timing only holds when this
  // thread got to run in time, so a late attempt is repeated rather than judged.
  bool judged = false;
  for (int attempt = 0; attempt < 5 && !judged; ++attempt) {
    const std::size_t before = passes.Finished();
    std::this_thread::sleep_until(passes.LastEnd() + 50ms);
    judged = Clock::now() - passes.LastEnd() < 90ms;
    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(passes.WaitForFinished(before + 1));
    if (judged) {
      EXPECT_EQ(passes.Thread(before), passes.Thread(before - 1));
    }
  }
  EXPECT_TRUE(judged) << "the machine was too busy to start within the linger time";

  // Well after the linger time the thread has ended; the next start makes a new one.
  const std::size_t before = passes.Finished();
  std::this_thread::sleep_for(kWellPastLinger);
  ASSERT_TRUE(worker.Start());
  ASSERT_TRUE(passes.WaitForFinished(before + 1));
  EXPECT_NE(passes.Thread(before), passes.Thread(before - 1));
}

TEST(CircleThreadTest, StopDuringAPassReturnsAfterItAndLaterStartsRunOnePass) {
  Passes passes;
  CPJCircleThread worker(&Passes::Callback, &passes);
  passes.Hold();
  ASSERT_TRUE(worker.Start());
  ASSERT_TRUE(passes.WaitForBegun(1));

  auto stopped = std::async(std::launch::async, [&] {
    worker.Stop();
    return passes.Finished();
  });
  EXPECT_EQ(stopped.wait_for(50ms), std::future_status::timeout);
  passes.Release();
  EXPECT_EQ(stopped.get(), 1u) << "Stop returned before the pass had finished";

  // Stopped for good: a later start still runs its one pass, and a start while that pass
  // runs adds none.
  passes.Hold();
  EXPECT_TRUE(worker.Start());
  ASSERT_TRUE(passes.WaitForBegun(2));
  EXPECT_TRUE(worker.Start());
  passes.Release();
  worker.Stop();
  EXPECT_EQ(passes.Finished(), 2u);

  // Nor does a second start that comes before the new thread got going swallow the pass.
  for (int round = 0; round < 20; ++round) {
    const std::size_t before = passes.Finished();
    EXPECT_TRUE(worker.Start());
    EXPECT_TRUE(worker.Start());
    worker.Stop();
    EXPECT_GE(passes.Finished(), before + 1);
  }
}

TEST(CircleThreadTest, StopOnIdleReturnsAtOnce) {
  Passes passes;
  CPJCircleThread worker(&Passes::Callback, &passes);
  worker.Stop();
  EXPECT_EQ(passes.Begun(), 0u);

  // Also when the last thread is lingering: Stop wakes it.
  CPJCircleThread other(&Passes::Callback, &passes);
  ASSERT_TRUE(other.Start());
  ASSERT_TRUE(passes.WaitForFinished(1));
  ASSERT_TRUE(other.Start());
  ASSERT_TRUE(passes.WaitForFinished(2));
  other.Stop();
  EXPECT_EQ(passes.Finished(), 2u);
}

TEST(CircleThreadTest, StartFromInsideTheCallbackAsksForOneMorePass) {
  Passes passes;
  CPJCircleThread worker(&Passes::Callback, &passes);
  passes.SetDuring([&](int pass) {
    if (pass == 1) {
      EXPECT_TRUE(worker.Start());
    }
  });
  worker.SetArgument(42);
  ASSERT_TRUE(worker.Start());
  ASSERT_TRUE(passes.WaitForFinished(2));
  std::this_thread::sleep_for(kWellPastLinger);
  EXPECT_EQ(passes.Finished(), 2u);
  EXPECT_EQ(passes.Thread(1), passes.Thread(0));
  EXPECT_EQ(passes.LastArgument(), 42u);
}

TEST(CircleThreadTest, DestroyingWaitsForTheRunningPass) {
  Passes passes;
  auto worker = std::make_unique<CPJCircleThread>(&Passes::Callback, &passes);
  passes.Hold();
  ASSERT_TRUE(worker->Start());
  ASSERT_TRUE(passes.WaitForBegun(1));

  auto destroyed = std::async(std::launch::async, [&] {
    worker.reset();
    return passes.Finished();
  });
  EXPECT_EQ(destroyed.wait_for(50ms), std::future_status::timeout);
  passes.Release();
  EXPECT_EQ(destroyed.get(), 1u);
}

}  // namespace
