#include <gtest/gtest.h>

#include <csignal>

#include <algorithm>

#include "platform/sys/ChildProcess.h"
#include "platform/sys/Processes.h"
#include "tests/platform/SysTestUtil.h"

using namespace platform::sys;
using testing_support::MakeTempDir;
using testing_support::UniqueName;
namespace fs = std::filesystem;

TEST(Processes, ExecutableNameComesFromTheLinkText) {
  struct Case {
    const char* name;
    const char* link;
    const char* want;
  };
  const Case kCases[] = {
      {"plain", "/opt/velmar/VelmarDog", "VelmarDog"},
      {"replaced by an update", "/opt/velmar/VelmarDog (deleted)", "VelmarDog"},
      {"spaces in the folder", "/opt/my apps/obs32", "obs32"},
      {"no folder", "sleep", "sleep"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExecutableNameFromLink(c.link), c.want);
  }
}

TEST(Processes, NamesMatchWithOrWithoutExeIgnoringCase) {
  struct Case {
    const char* name;
    ProcessEntry process;
    const char* wanted;
    bool matches;
  };
  const Case kCases[] = {
      {"same name", {1, 0, "VelmarDog", "VelmarDog", 0}, "VelmarDog", true},
      {"windows name", {1, 0, "VelmarDog", "VelmarDog", 0}, "VelmarDog.exe", true},
      {"capitals", {1, 0, "obs32", "obs32", 0}, "OBS32.EXE", true},
      {"link of another name", {1, 0, "ffmpeg", "Tarvix", 0}, "Tarvix.exe", true},
      {"executable unreadable, argv[0] known", {1, 0, "", "VelmarDog", 0}, "velmardog.exe", true},
      {"argv[0] with a folder is cut to its name", {1, 0, "", "obs32", 0}, "obs32", true},
      {"prefix only", {1, 0, "VelmarDogHelper", "VelmarDogHelper", 0}, "VelmarDog.exe", false},
      {"longer than the kernel short name",
       {1, 0, "VelmarUpdateHelperX", "VelmarUpdateHelperX", 0}, "VelmarUpdateHelp.exe", false},
      {"other program", {1, 0, "ffmpeg", "ffmpeg", 0}, "Tarvix.exe", false},
      {"nothing known", {1, 0, "", "", 0}, "kthreadd", false},
      {"empty name", {1, 0, "a", "a", 0}, "", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExecutableNameMatches(c.process, c.wanted), c.matches);
  }
}

TEST(Processes, SelectionTakesOwnMatchesOnlyAndPutsTheCallerLast) {
  const std::vector<ProcessEntry> list = {
      {1, 0, "", "VelmarDog", 10},                // root's
      {200, 1000, "VelmarDog", "VelmarDog", 20},  // the caller itself
      {300, 1001, "VelmarDog", "VelmarDog", 30},  // another desktop user's
      {400, 1000, "sleep", "sleep", 40},
      {500, 1000, "ffmpeg", "Tarvix", 50},
      {600, 1000, "velmardog", "velmardog", 60},
  };
  struct Case {
    const char* name;
    const char* wanted;
    DWORD uid;
    DWORD self;
    std::vector<DWORD> want;
  };
  const Case kCases[] = {
      {"own processes, caller last", "VelmarDog.exe", 1000, 200, {600, 200}},
      {"caller not among them", "VelmarDog.exe", 1000, 999, {200, 600}},
      {"the other user sees only theirs", "VelmarDog.exe", 1001, 300, {300}},
      {"root sees only root's", "VelmarDog.exe", 0, 1, {1}},
      {"link name", "Tarvix.exe", 1000, 200, {500}},
      {"link name of another user", "Tarvix.exe", 1001, 300, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<DWORD> pids;
    for (const ProcessEntry& e : SelectOwnProcessesByName(list, c.wanted, c.uid, c.self)) pids.push_back(e.pid);
    EXPECT_EQ(pids, c.want);
  }
}

// Listed right after its start, a program started through a link of another name is found by
// the link: its exec may not have shown its command line yet.
TEST(Processes, AProgramListedRightAfterItsStartShowsItsLink) {
  const fs::path folder = MakeTempDir("link");
  const std::string name = UniqueName("vwlink");
  fs::create_symlink("/bin/sleep", folder / name);
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    auto child = ChildProcess::Start({(folder / name).string(), "30"});
    ASSERT_TRUE(child) << child.error().text;
    const auto entry = ReadProcess(child->Pid());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->argv0Name, name);
    child->Kill();
    child->Wait(10000);
  }
}

TEST(Processes, ListShowsThisProcessWithItsNames) {
  const auto list = ListProcesses();
  const auto self = std::find_if(list.begin(), list.end(), [](const ProcessEntry& e) { return e.pid == CurrentProcessId(); });
  ASSERT_NE(self, list.end());
  EXPECT_EQ(self->uid, CurrentUserId());
  EXPECT_EQ(self->exeName, "platform_sys_tests");
  EXPECT_EQ(self->argv0Name, "platform_sys_tests");
  EXPECT_GT(self->startTime, 0u);
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; }));
}

TEST(Processes, EndProcessEndsOwnProcessAndRefusesAReusedPid) {
  auto child = ChildProcess::Start({"sleep", "30"});
  ASSERT_TRUE(child) << child.error().text;
  const auto entry = ReadProcess(child->Pid());
  ASSERT_TRUE(entry);

  ProcessEntry stale = *entry;
  stale.startTime += 1;  // as if the pid now named a newer process
  const auto refused = EndProcess(stale);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, static_cast<int>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(child->Wait(0), WAIT_TIMEOUT) << "the process must still run";

  ASSERT_TRUE(EndProcess(*entry));
  ASSERT_EQ(child->Wait(10000), WAIT_OBJECT_0);
  EXPECT_EQ(child->ExitCode(), 128 + 9);
  EXPECT_FALSE(ReadProcess(entry->pid));
  EXPECT_FALSE(EndProcess(*entry)) << "an ended process cannot be ended again";
}

TEST(Processes, SignalProcessSendsTheSignalToTheCheckedProcess) {
  auto child = ChildProcess::Start({"sleep", "30"});
  ASSERT_TRUE(child) << child.error().text;
  const auto entry = ReadProcess(child->Pid());
  ASSERT_TRUE(entry);
  ProcessEntry stale = *entry;
  stale.startTime += 1;
  EXPECT_EQ(SignalProcess(stale, SIGINT).error().code, static_cast<int>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(child->Wait(0), WAIT_TIMEOUT);
  ASSERT_TRUE(SignalProcess(*entry, SIGINT));
  ASSERT_EQ(child->Wait(10000), WAIT_OBJECT_0);
  EXPECT_EQ(child->ExitCode(), 128 + SIGINT);
}

// Needs a process of another user: as root, one is started under the "nobody" account.
TEST(Processes, EndProcessRefusesAnotherUsersProcess) {
  if (CurrentUserId() != 0) GTEST_SKIP() << "starting a process as another user needs root";
  auto foreign = testing_support::StartSleeperAsNobody(UniqueName("vwother"));
  ASSERT_TRUE(foreign) << "setpriv did not start the program";

  const auto refused = EndProcess(*ReadProcess(foreign->Pid()));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, static_cast<int>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(foreign->Wait(200), WAIT_TIMEOUT) << "another user's process must never be touched";
  EXPECT_TRUE(foreign->Kill());
  EXPECT_EQ(foreign->Wait(10000), WAIT_OBJECT_0);
}
