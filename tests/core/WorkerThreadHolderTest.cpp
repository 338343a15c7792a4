#include "core/threads/WorkerThreadHolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

#include "core/Log.h"
#include "core/TextConvert.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

TEST(WorkerThreadHolderTest, StopEndsWorkersThatWatchTheFlagOrTheirToken) {
  WorkerThreadHolder holder;
  holder.m_thread = ThreadHandle::Start("test-flag", [&holder](std::stop_token) {
    for (;;) {
      holder.m_gate.EnterRead();
      const bool stop = holder.m_stop;
      holder.m_gate.LeaveRead();
      if (stop) return DWORD{1};
      std::this_thread::sleep_for(1ms);
    }
  });
  holder.m_thread2 = ThreadHandle::Start("test-token", [](std::stop_token token) {
    std::mutex lock;
    std::condition_variable_any never;
    std::unique_lock held(lock);
    never.wait(held, token, [] { return false; });
    return DWORD{2};
  });
  const ThreadHandle first = holder.m_thread;
  const ThreadHandle second = holder.m_thread2;

  holder.Stop();
  EXPECT_TRUE(holder.m_stop);
  EXPECT_FALSE(holder.m_thread.IsValid());
  EXPECT_FALSE(holder.m_thread2.IsValid());
  EXPECT_EQ(first.ExitCode(), DWORD{1}) << "the first worker is waited for";
  EXPECT_TRUE(second.WaitFor(10000));
  EXPECT_EQ(second.ExitCode(), DWORD{2});
}

TEST(WorkerThreadHolderTest, AWorkerThatDoesNotStopIsLetGoNotKilled) {
  const fs::path folder = testing_support::MakeTempDir("holder");
  ASSERT_TRUE(LogInit(folder));
  std::promise<void> release;
  ThreadHandle worker;
  {
    WorkerThreadHolder holder;
    holder.m_thread = ThreadHandle::Start("test-stuck", [done = release.get_future().share()](std::stop_token) {
      done.wait();
      return DWORD{3};
    });
    worker = holder.m_thread;
  }
  EXPECT_FALSE(worker.ExitCode()) << "still running after the holder is gone";
  release.set_value();
  EXPECT_TRUE(worker.WaitFor(10000));
  EXPECT_EQ(worker.ExitCode(), DWORD{3}) << "it ran to its end";

  std::string log;
  for (const auto& entry : fs::directory_iterator(folder / "log")) {
    log += Utf16LeBytesToUtf8(testing_support::ReadFileBytes(entry.path()).substr(2));
  }
  EXPECT_NE(log.find("100 ms 内未停止"), std::string::npos) << log;
}

}  // namespace
