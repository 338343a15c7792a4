/*
 * Exercises shared memory, events and mutexes that are found by name, and the claim that keeps a
 * program to one instance. The tests look at them from two objects in one process, from several
 * threads, and from a helper process whose report lines tell the test when it may go on. Tests
 * that open objects take a fresh name from UniqueName, so runs do not meet each other's leftovers.
 * Killing the helper plays a crash, since none of its cleanup code runs then.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/base/Tick.h"
#include "platform/sys/NamedEvent.h"
#include "platform/sys/NamedMutex.h"
#include "platform/sys/NamedObjectFile.h"
#include "platform/sys/SharedMemory.h"
#include "platform/sys/SingleInstanceGuard.h"
#include "tests/platform/PeerProcess.h"
#include "tests/platform/SysTestUtil.h"

using namespace platform::sys;
using testing_support::PeerProcess;
using testing_support::UniqueName;
namespace fs = std::filesystem;

namespace {

// PeerProcess looks for this program in the build's program folder, so it has to be built before
// these tests run.
constexpr const char* kPeer = "velmar_ipc_peer";

// Where the system keeps a named object's file.
fs::path ObjectFile(const std::string& win32Name) { return fs::path("/dev/shm") / PosixObjectName(win32Name).substr(1); }

// Reads up to the first zero byte, so the block must contain one. A block that starts with zero
// bytes gives an empty string.
std::string Text(const SharedMemory& memory) { return static_cast<const char*>(memory.Data()); }

}  // namespace

TEST(NamedObjects, NamesKeepNamespacesApartAndCarryTheUser) {
  const std::string uid = std::to_string(geteuid());
  struct Case {
    const char* name;
    const char* win32;
    std::string want;
  };
  // With user id 1000, Local\X becomes /velmar-u1000-Local.X. Slashes turn into dots as well: in
  // Global/../x the two slashes and the two dots give the four dots of Global....x, which leaves
  // the leading slash as the only one.
  const Case cases[] = {
      {"global", "Global\\VELMARWEIKE_A6641294-C7A6", "/velmar-u" + uid + "-Global.VELMARWEIKE_A6641294-C7A6"},
      {"local", "Local\\VELMARWEIKE_A6641294-C7A6", "/velmar-u" + uid + "-Local.VELMARWEIKE_A6641294-C7A6"},
      {"slash cannot escape the folder", "Global/../x", "/velmar-u" + uid + "-Global....x"},
      {"plain", "LOCK_PROC1", "/velmar-u" + uid + "-LOCK_PROC1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PosixObjectName(c.win32), c.want);
  }
}

TEST(SharedMemory, OpenersShareBytesAndTheLastCloserEndsTheBlock) {
  const std::string name = "Local\\" + UniqueName("shm");
  {
    // Both objects live in this inner block, and leaving it closes them. The checks after it
    // depend on that: the file must be gone, and the next Open must create an empty block without
    // the old "hello".
    auto first = SharedMemory::Open(name, 4108);
    ASSERT_TRUE(first) << first.error().text;
    EXPECT_TRUE(first->Created());
    EXPECT_EQ(first->Size(), 4108u);
    std::strcpy(static_cast<char*>(first->Data()), "hello");

    auto second = SharedMemory::Open(name, 4108);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->Created());
    EXPECT_EQ(Text(*second), "hello");

    // Only this user may reach it.
    struct stat facts {};
    ASSERT_EQ(stat(ObjectFile(name).c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0777, 0600u);
    EXPECT_EQ(facts.st_uid, geteuid());
  }
  EXPECT_FALSE(fs::exists(ObjectFile(name)));
  auto fresh = SharedMemory::Open(name, 4108);
  ASSERT_TRUE(fresh);
  EXPECT_TRUE(fresh->Created());
  EXPECT_EQ(Text(*fresh), "");
}

TEST(SharedMemory, AnotherProcessSeesTheSameBytes) {
  const std::string name = "Local\\" + UniqueName("shm");
  PeerProcess writer(kPeer, {"write-shm", name, "64", "from the peer"});
  EXPECT_EQ(writer.NextLine(), "created");
  // The peer reports "created" before it copies the text, so the test has to wait for "written"
  // before reading.
  ASSERT_EQ(writer.NextLine(), "written");

  auto mine = SharedMemory::Open(name, 64);
  ASSERT_TRUE(mine);
  EXPECT_FALSE(mine->Created());
  EXPECT_EQ(Text(*mine), "from the peer");
  // The new text is shorter than the old one. Its terminating zero lands at index 11 and hides the
  // "r" left at index 12 from "from the peer".
  std::strcpy(static_cast<char*>(mine->Data()), "back to you");
  PeerProcess reader(kPeer, {"read-shm", name, "64"});
  EXPECT_EQ(reader.NextLine(), "back to you");
}

TEST(SharedMemory, ABlockHeldOnlyByADeadProcessIsFreshAgain) {
  const std::string name = "Local\\" + UniqueName("shm");
  PeerProcess writer(kPeer, {"write-shm", name, "64", "stale"});
  ASSERT_EQ(writer.NextLine(), "created");
  ASSERT_EQ(writer.NextLine(), "written");
  // The killed peer had no chance to remove the block or its text, so the next Open has to notice
  // that nobody holds it and start afresh.
  writer.Kill();
  auto mine = SharedMemory::Open(name, 64);
  ASSERT_TRUE(mine);
  EXPECT_TRUE(mine->Created());
  EXPECT_EQ(Text(*mine), "");
}

TEST(SharedMemory, ANamePlantedByAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to plant a file as another user";
  const std::string name = "Global\\" + UniqueName("planted");
  const fs::path file = ObjectFile(name);
  testing_support::WriteFileBytes(file, std::string(64, 'x'));
  // The id differs from root's 0, so Open meets a file with a foreign owner. Changing the owner
  // like this needs root.
  ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
  auto opened = SharedMemory::Open(name, 64);
  // The file is removed before the assertions below, which return early on failure and would leave
  // it behind.
  fs::remove(file);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().code, static_cast<int>(ERROR_ACCESS_DENIED));
}

TEST(NamedEvent, ASignalWakesOneWaitAndResets) {
  const std::string name = "Global\\" + UniqueName("event");
  auto event = NamedEvent::Open(name);
  ASSERT_TRUE(event) << event.error().text;
  EXPECT_EQ(event->Wait(0), EventWait::TimedOut);

  event->Set();
  event->Set();  // a second set before anyone waited changes nothing
  // Two sets leave one signal: this wait takes it, and the next one runs out its 20 ms.
  EXPECT_EQ(event->Wait(0), EventWait::Signalled);
  EXPECT_EQ(event->Wait(20), EventWait::TimedOut);

  // Another object of the same name is the same event.
  auto other = NamedEvent::Open(name);
  ASSERT_TRUE(other);
  other->Set();
  EXPECT_EQ(event->Wait(0), EventWait::Signalled);
}

TEST(NamedEvent, ASetInAnotherProcessWakesAWaiter) {
  const std::string name = "Global\\" + UniqueName("event");
  auto event = NamedEvent::Open(name);
  ASSERT_TRUE(event);
  EventWait result = EventWait::TimedOut;
  // The result is written in the thread and read after join, which orders the two accesses without
  // a lock.
  std::thread waiter([&] { result = event->Wait(10000); });
  // It does not matter whether the peer sets the event before or after the waiter starts waiting,
  // because a signal stays until a wait takes it.
  PeerProcess setter(kPeer, {"set-event", name});
  EXPECT_EQ(setter.NextLine(), "set");
  waiter.join();
  EXPECT_EQ(result, EventWait::Signalled);
}

TEST(NamedEvent, ACancelledWaitEndsWithoutTakingTheSignal) {
  auto event = NamedEvent::Open("Global\\" + UniqueName("event"));
  ASSERT_TRUE(event);
  std::atomic<bool> cancel{false};
  EventWait result = EventWait::TimedOut;
  // The wait has no time limit, so it has to end through the cancel flag; if cancelling failed,
  // join would hang.
  std::thread waiter([&] { result = event->Wait(INFINITE, &cancel); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The flag is set before the wake-up, so that a woken waiter finds it true.
  cancel = true;
  event->WakeWaiters();
  waiter.join();
  EXPECT_EQ(result, EventWait::Cancelled);
}

TEST(NamedMutex, TwoOpensExcludeEachOtherAcrossThreads) {
  const std::string name = "Global\\" + UniqueName("mutex");
  auto a = NamedMutex::Open(name);
  auto b = NamedMutex::Open(name);
  ASSERT_TRUE(a && b);
  a->Lock();
  // The same thread holds the mutex through the other object and is still refused: ownership goes
  // with the object, not with the thread.
  EXPECT_FALSE(b->TryLock(30));
  std::atomic<bool> got{false};
  std::thread other([&] {
    b->Lock();
    got = true;
    b->Unlock();
  });
  // Gives the thread time to reach Lock, so that an unset flag means it is blocked there and has
  // not merely failed to start.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(got);
  a->Unlock();
  other.join();
  EXPECT_TRUE(got);
  EXPECT_TRUE(a->TryLock(0));
  a->Unlock();
}

TEST(NamedMutex, ThreadsSharingOneObjectExcludeEachOther) {
  auto mutex = NamedMutex::Open("Global\\" + UniqueName("mutex"));
  ASSERT_TRUE(mutex);
  // Plain integers are enough because the mutex under test guards them. While it works, the count
  // goes from 0 to 1 and back, and the highest value seen stays 1; the yield invites another of
  // the four threads to break in.
  int inside = 0;
  int most = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        NamedMutexLock lock(*mutex);
        most = std::max(most, ++inside);
        std::this_thread::yield();
        --inside;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(most, 1);
}

TEST(NamedMutex, AHolderThatDiesLeavesItFree) {
  const std::string name = "Global\\" + UniqueName("mutex");
  PeerProcess holder(kPeer, {"hold-mutex", name});
  ASSERT_EQ(holder.NextLine(), "held");
  auto mutex = NamedMutex::Open(name);
  ASSERT_TRUE(mutex);
  EXPECT_FALSE(mutex->TryLock(30));
  holder.Kill();
  EXPECT_TRUE(mutex->TryLock(5000));
  mutex->Unlock();
}

TEST(SingleInstanceGuard, OnlyTheFirstClaimHolds) {
  const std::string name = "Global\\" + UniqueName("instance");
  SingleInstanceGuard first;
  auto claim = first.TryClaim(name);
  ASSERT_TRUE(claim) << claim.error().text;
  EXPECT_EQ(*claim, InstanceClaim::Ours);
  // Claiming again through the guard that already holds the name succeeds and changes nothing.
  EXPECT_EQ(*first.TryClaim(name), InstanceClaim::Ours);

  SingleInstanceGuard second;
  // A second guard counts as another instance even inside the same process.
  EXPECT_EQ(*second.TryClaim(name), InstanceClaim::HeldByAnother);
  EXPECT_FALSE(second.IsHeld());
  {
    // The inner block ends this peer before the name is released, so it cannot compete with the
    // one started below.
    PeerProcess peer(kPeer, {"claim", name});
    EXPECT_EQ(peer.NextLine(), "another");
  }
  first.Release();
  PeerProcess peer(kPeer, {"claim", name});
  EXPECT_EQ(peer.NextLine(), "ours");
  EXPECT_EQ(*second.TryClaim(name), InstanceClaim::HeldByAnother);
  peer.Kill();  // a crashed first instance does not block the next start
  EXPECT_EQ(*second.TryClaim(name), InstanceClaim::Ours);
}
