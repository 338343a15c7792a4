#include "core/ipc/ProcessLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

#include "platform/sys/FileLock.h"
#include "tests/core/StoreTestUtil.h"
#include "tests/platform/SysTestUtil.h"

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

// A correct lock never lets the blocked side through, so a slow machine can only make these
// tests weaker, never make them fail.
constexpr auto kStaysBlocked = 150ms;
constexpr auto kGenerous = 10s;

// Takes and releases the lock named `name` on a thread of its own, which is left behind
// (blocked) when the lock never comes: the test then fails instead of hanging.
std::future<void> AcquireElsewhere(const std::string& name) {
  auto acquired = std::make_shared<std::promise<void>>();
  std::future<void> future = acquired->get_future();
  std::thread([name, acquired] {
    {
      ProcessLock lock(name.c_str());
      ProcessLockHolder hold(lock);
    }
    acquired->set_value();
  }).detach();
  return future;
}

TEST(ProcessLockTest, ReentrantForItsThreadAndExclusiveForOthers) {
  const std::string name = testing_support::UniqueName("plock-");
  ProcessLock lock(name.c_str());
  EXPECT_TRUE(lock.IsShared());
  lock.Lock();
  lock.Lock();  // an operation that holds it calls another that takes it again

  std::future<void> other = AcquireElsewhere(name);
  EXPECT_EQ(other.wait_for(kStaysBlocked), std::future_status::timeout);
  lock.Unlock();
  EXPECT_EQ(other.wait_for(kStaysBlocked), std::future_status::timeout) << "still held once";
  lock.Unlock();
  EXPECT_EQ(other.wait_for(kGenerous), std::future_status::ready);
}

TEST(ProcessLockTest, ObjectsOfOneNameShareOneLock) {
  const std::string name = testing_support::UniqueName("plock-");
  ProcessLock first(name.c_str());
  ProcessLock second(name.c_str());
  {
    // Nesting through two objects of the name must not deadlock the thread.
    ProcessLockHolder outer(first);
    ProcessLockHolder inner(second);
    std::future<void> other = AcquireElsewhere(name);
    EXPECT_EQ(other.wait_for(kStaysBlocked), std::future_status::timeout);
  }
  EXPECT_EQ(AcquireElsewhere(name).wait_for(kGenerous), std::future_status::ready);
}

TEST(ProcessLockTest, WithoutANameOnlyThisProcessIsSerialised) {
  ProcessLock lock(nullptr);
  EXPECT_FALSE(lock.IsShared());
  std::atomic<bool> entered{false};
  lock.Lock();
  auto other = std::async(std::launch::async, [&] {
    ProcessLockHolder hold(lock);
    entered = true;
  });
  EXPECT_EQ(other.wait_for(kStaysBlocked), std::future_status::timeout);
  EXPECT_FALSE(entered);
  lock.Unlock();
  EXPECT_EQ(other.wait_for(kGenerous), std::future_status::ready);
  EXPECT_TRUE(entered);
}

TEST(ProcessLockTest, LockFileIsTheOwnersOnly) {
  const std::string name = testing_support::UniqueName("plock-");
  ProcessLock lock(name.c_str());
  Result<fs::path> folder = platform::sys::LockFolder();
  ASSERT_TRUE(folder);
  const fs::path file = *folder / (name + "_PROCESSLOCK");
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  fs::remove(file);
}

TEST(ProcessLockTest, OtherProcessHoldingKeepsUsWaitingAndItsDeathFreesTheLock) {
  const std::string name = testing_support::UniqueName("plock-");
  auto child = testing_support::StartStoreChild({"hold", name});
  ASSERT_TRUE(child) << child.error().text;
  ASSERT_TRUE(testing_support::WaitForLine(*child, "locked"));

  std::future<void> ours = AcquireElsewhere(name);
  EXPECT_EQ(ours.wait_for(kStaysBlocked), std::future_status::timeout);

  ASSERT_TRUE(child->Kill());
  EXPECT_EQ(child->Wait(10000), WAIT_OBJECT_0);
  EXPECT_EQ(ours.wait_for(kGenerous), std::future_status::ready) << "a dead holder blocks the lock";
}

}  // namespace
