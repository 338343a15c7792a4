/*
 * Tests a lock that lasts as long as a child process runs: acquiring it starts the tool, and the
 * lock counts as held while that process is alive. Most of the tests pass a small script as the
 * tool and follow the holder's pid to see the lock come and go; the last one tries the real
 * program and skips where it cannot work.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/sys/Inhibitor.h"
#include "tests/platform/SysTestUtil.h"

using namespace platform::sys;
using testing_support::MakeTempDir;
using testing_support::WaitUntilGone;
using testing_support::WriteScript;
namespace fs = std::filesystem;

namespace {

// Stands in for systemd-inhibit: takes no lock, but runs its command the same way, after
// dropping the options, and notes them for the test.
fs::path FakeTool(const fs::path& folder) {
  // The arguments go to a file named args beside the script, one to a line. The final exec
  // replaces the shell, so the pid the test watches belongs to the held command itself and no
  // shell is left between the two.
  return WriteScript(folder, "fake-inhibit",
                     "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\n"
                     "while [ $# -gt 0 ]; do case \"$1\" in --*) shift;; *) break;; esac; done\n"
                     "exec \"$@\"\n");
}

}  // namespace

TEST(Inhibitor, HoldsUntilReleasedAndTakesOnlyOneLock) {
  const fs::path folder = MakeTempDir("inhibit");
  Inhibitor inhibitor(FakeTool(folder).string());
  EXPECT_FALSE(inhibitor.IsHeld());
  ASSERT_TRUE(inhibitor.Acquire(InhibitWhat::IdleAndSleep, "VelmarWeiKe", "Recording a lesson"));
  EXPECT_TRUE(inhibitor.IsHeld());
  const DWORD holder = inhibitor.HolderPid();
  ASSERT_TRUE(ReadProcess(holder));

  const std::string args = testing_support::ReadFileBytes(folder / "args");
  // The newline at the end of the searched text makes the match cover the end of the argument, so
  // a longer value such as idle:sleep:more would fail.
  EXPECT_NE(args.find("--what=idle:sleep\n"), std::string::npos) << args;
  EXPECT_NE(args.find("--who=VelmarWeiKe\n"), std::string::npos) << args;
  EXPECT_NE(args.find("--why=Recording a lesson\n"), std::string::npos) << args;

  ASSERT_TRUE(inhibitor.Acquire(InhibitWhat::IdleAndSleep, "VelmarWeiKe", "again"));
  EXPECT_EQ(inhibitor.HolderPid(), holder) << "a second request keeps the lock it has";

  inhibitor.Release();
  EXPECT_FALSE(inhibitor.IsHeld());
  EXPECT_TRUE(WaitUntilGone(holder, std::chrono::seconds(1)));
}

TEST(Inhibitor, LostLockIsTakenAgain) {
  Inhibitor inhibitor(FakeTool(MakeTempDir("inhibit")).string());
  ASSERT_TRUE(inhibitor.Acquire(InhibitWhat::Idle, "VelmarWeiKe", "screen saver"));
  const DWORD first = inhibitor.HolderPid();
  // The holder is ended behind the inhibitor's back. Waiting until it is gone comes first, or
  // IsHeld could still see a process that is on its way out.
  ASSERT_TRUE(EndProcess(*ReadProcess(first)));
  ASSERT_TRUE(WaitUntilGone(first));
  EXPECT_FALSE(inhibitor.IsHeld());
  ASSERT_TRUE(inhibitor.Acquire(InhibitWhat::Idle, "VelmarWeiKe", "screen saver"));
  EXPECT_NE(inhibitor.HolderPid(), first);
}

TEST(Inhibitor, FailuresAreClearErrors) {
  const fs::path folder = MakeTempDir("inhibit");
  struct Case {
    const char* name;
    std::string tool;
    DWORD want;
    const char* textHas;
  };
  // The first tool path lies in a new folder where nothing of that name was written. The second
  // tool starts but fails at once, and its message on standard error has to reach the error text.
  const Case kCases[] = {
      {"tool not installed", (folder / "systemd-inhibit").string(), ERROR_FILE_NOT_FOUND, "not installed"},
      {"no system bus",
       WriteScript(folder, "no-bus", "echo 'Failed to connect to bus: No such file or directory' >&2\nexit 1\n").string(),
       ERROR_NOT_SUPPORTED, "Failed to connect to bus"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Inhibitor inhibitor(c.tool);
    const auto result = inhibitor.Acquire(InhibitWhat::Idle, "VelmarWeiKe", "test");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, static_cast<int>(c.want));
    EXPECT_NE(result.error().text.find(c.textHas), std::string::npos) << result.error().text;
    EXPECT_FALSE(inhibitor.IsHeld());
  }
}

// The lock must not outlive a program that crashes or is killed while holding it.
TEST(Inhibitor, LockEndsWithTheProcessThatHoldsIt) {
  const fs::path tool = FakeTool(MakeTempDir("inhibit"));
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t holderOwner = fork();
  ASSERT_GE(holderOwner, 0);
  if (holderOwner == 0) {
    close(report[0]);
    Inhibitor inhibitor(tool.string());
    // A pid of 0 reports a failed Acquire, which the parent turns into a test failure.
    DWORD pid = inhibitor.Acquire(InhibitWhat::Idle, "test", "test") ? inhibitor.HolderPid() : 0;
    (void)!write(report[1], &pid, sizeof pid);
    pause();  // until killed: no destructor, no release
    _exit(0);
  }
  // With its own write end still open, the parent could not see end of file if the child died
  // before writing, and the read below would block.
  close(report[1]);
  DWORD holder = 0;
  ASSERT_EQ(read(report[0], &holder, sizeof holder), static_cast<ssize_t>(sizeof holder));
  close(report[0]);
  ASSERT_NE(holder, 0u);
  ASSERT_TRUE(ReadProcess(holder));

  // SIGKILL cannot be caught, so no cleanup code runs in the child. The holder is a grandchild
  // that waitpid cannot wait for here, hence the separate WaitUntilGone.
  kill(holderOwner, SIGKILL);
  waitpid(holderOwner, nullptr, 0);
  EXPECT_TRUE(WaitUntilGone(holder));
}

TEST(Inhibitor, RealSystemdInhibit) {
  Inhibitor inhibitor;
  const auto result = inhibitor.Acquire(InhibitWhat::IdleAndSleep, "VelmarWeiKe tests", "checking the inhibitor");
  if (!result) {
    // These two codes mean the tool is missing or unusable on this machine and lead to a skip; a
    // different error fails the test.
    const int code = result.error().code;
    ASSERT_TRUE(code == static_cast<int>(ERROR_FILE_NOT_FOUND) || code == static_cast<int>(ERROR_NOT_SUPPORTED))
        << result.error().text;
    GTEST_SKIP() << "no usable systemd-inhibit here: " << result.error().text;
  }
  EXPECT_TRUE(inhibitor.IsHeld());
  const DWORD holder = inhibitor.HolderPid();
  inhibitor.Release();
  EXPECT_TRUE(WaitUntilGone(holder));
}
