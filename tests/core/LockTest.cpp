#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>

#include "core/threads/MutexLock.h"
#include "core/threads/ReaderWriterGate.h"

namespace {

using namespace std::chrono_literals;

// How long a blocked side is watched to see that it stays blocked. A correct gate never
// lets it through, so a slow machine cannot make these tests fail; it only makes them weaker.
constexpr auto kStaysBlocked = 100ms;
constexpr auto kGenerous = 10s;

TEST(ReaderWriterGateTest, ExtraLeaveReadKeepsTheCountAtZero) {
  ReaderWriterGate gate;
  gate.LeaveRead();
  gate.LeaveRead();

  auto writer = std::async(std::launch::async, [&] {
    gate.EnterWrite();
    gate.LeaveWrite();
  });
  ASSERT_EQ(writer.wait_for(kGenerous), std::future_status::ready) << "no reader is inside";

  // Had the count gone below zero, this reader would not count and the writer would not wait.
  gate.EnterRead();
  std::atomic<bool> wrote{false};
  writer = std::async(std::launch::async, [&] {
    gate.EnterWrite();
    wrote = true;
    gate.LeaveWrite();
  });
  EXPECT_EQ(writer.wait_for(kStaysBlocked), std::future_status::timeout);
  EXPECT_FALSE(wrote);
  gate.LeaveRead();
  EXPECT_EQ(writer.wait_for(kGenerous), std::future_status::ready);
  EXPECT_TRUE(wrote);
}

TEST(ReaderWriterGateTest, WriterWaitsForReadersInsideAndKeepsNewOnesOut) {
  ReaderWriterGate gate;
  gate.EnterRead();
  gate.EnterRead();  // a reader may enter again

  std::promise<void> finishWriting;
  std::atomic<bool> writing{false};
  auto writer = std::async(std::launch::async, [&] {
    gate.EnterWrite();
    writing = true;
    finishWriting.get_future().wait();
    gate.LeaveWrite();
  });
  std::this_thread::sleep_for(kStaysBlocked);
  EXPECT_FALSE(writing);

  std::atomic<bool> reading{false};
  auto reader = std::async(std::launch::async, [&] {
    gate.EnterRead();
    reading = true;
    gate.LeaveRead();
  });
  EXPECT_EQ(reader.wait_for(kStaysBlocked), std::future_status::timeout) << "a waiting writer keeps new readers out";

  gate.LeaveRead();
  std::this_thread::sleep_for(kStaysBlocked);
  EXPECT_FALSE(writing) << "one reader is still inside";
  gate.LeaveRead();
  for (auto until = std::chrono::steady_clock::now() + kGenerous; !writing && std::chrono::steady_clock::now() < until;) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(writing);
  EXPECT_FALSE(reading);

  finishWriting.set_value();
  EXPECT_EQ(reader.wait_for(kGenerous), std::future_status::ready);
  EXPECT_TRUE(reading);
}

TEST(ReaderWriterGateTest, WriterMayEnterAgainAndReadOnItsThread) {
  ReaderWriterGate gate;
  auto writer = std::async(std::launch::async, [&] {
    gate.EnterWrite();
    gate.EnterWrite();
    gate.EnterRead();
    gate.LeaveRead();
    gate.LeaveWrite();
    gate.LeaveWrite();
  });
  EXPECT_EQ(writer.wait_for(kGenerous), std::future_status::ready);
}

TEST(MutexLockTest, HoldsTheOwnersMutexForItsScopeAndMayNest) {
  std::recursive_mutex mutex;
  {
    MutexLock outer(&mutex);
    MutexLock inner(&mutex);
    auto other = std::async(std::launch::async, [&] { return mutex.try_lock(); });
    EXPECT_FALSE(other.get());
  }
  auto other = std::async(std::launch::async, [&] {
    const bool locked = mutex.try_lock();
    if (locked) mutex.unlock();
    return locked;
  });
  EXPECT_TRUE(other.get()) << "released at the end of the scope";

  MutexLock none(nullptr);
}

}  // namespace
