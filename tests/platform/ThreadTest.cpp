// Named threads, and background threads that yield to the others.
#include "platform/base/Thread.h"
#include "platform/base/ThreadPriority.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <string>

namespace {

struct Seen {
  std::string name;
  int nice = 0;
};

Seen RunAndLook(platform::ThreadPriority priority) {
  Seen seen;
  platform::StartThread("look-around", priority, [&](std::stop_token) {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    seen.name = name;
    seen.nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  }).join();
  return seen;
}

TEST(Threads, BackgroundThreadsRunAtALowerPriority) {
  const int own = getpriority(PRIO_PROCESS, 0);
  const Seen normal = RunAndLook(platform::ThreadPriority::Normal);
  const Seen background = RunAndLook(platform::ThreadPriority::Background);
  EXPECT_EQ(normal.name, "look-around");
  EXPECT_EQ(background.name, "look-around");
  EXPECT_EQ(normal.nice, own);
  EXPECT_GE(background.nice, std::max(own, 10));
  // The calling thread keeps its own priority.
  EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), own);
}

// A thread may do a short step at normal priority and lower itself for its long work after.
TEST(Threads, AThreadLowersItsOwnPriorityAndNoOtherThreads) {
  const int own = getpriority(PRIO_PROCESS, 0);
  int before = 0, after = 0;
  platform::StartThread("lowers-itself", [&](std::stop_token) {
    before = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    platform::SetCurrentThreadPriority(platform::ThreadPriority::Background);
    after = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  }).join();
  EXPECT_EQ(before, own);
  EXPECT_GE(after, std::max(own, 10));
  EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), own);
  EXPECT_EQ(RunAndLook(platform::ThreadPriority::Normal).nice, own) << "a later thread starts at the process's";
}

}  // namespace
