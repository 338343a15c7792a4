#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>

#include "core/SystemUtils.h"
#include "platform/sys/ChildProcess.h"
#include "platform/sys/NamedObjectFile.h"
#include "platform/sys/Processes.h"
#include "platform/sys/SingleInstanceGuard.h"
#include "tests/platform/SysTestUtil.h"

using namespace platform::sys;
using testing_support::MakeTempDir;
using testing_support::ReadFileBytes;
using testing_support::UniqueName;
using testing_support::WaitUntilGone;
using testing_support::WriteScript;
namespace fs = std::filesystem;

namespace {

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

enum class Install { Copy, Link };

// A program of the given name that sleeps: a copy of sleep (the executable has the name) or a
// link to it (only argv[0] has the name, as with Tarvix, a link to ffmpeg).
fs::path MakeSleeper(const fs::path& folder, const std::string& name, Install install) {
  const fs::path path = folder / name;
  if (install == Install::Copy) {
    fs::copy_file("/bin/sleep", path);
  } else {
    fs::create_symlink("/bin/sleep", path);
  }
  return path;
}

}  // namespace

TEST(KillProcessesByName, EndsEveryOwnProcessOfTheNameGivenInCapitalsWithExe) {
  struct Case {
    const char* name;
    Install install;
  };
  const Case kCases[] = {{"copied executable", Install::Copy}, {"link of another name", Install::Link}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string name = UniqueName("vwsleep");
    const fs::path folder = MakeTempDir("kill");
    const fs::path program = MakeSleeper(folder, name, c.install);
    auto first = ChildProcess::Start({program.string(), "30"});
    auto second = ChildProcess::Start({program.string(), "30"});
    auto bystander = ChildProcess::Start({"sleep", "30"});
    auto elsewhere = ChildProcess::Start({MakeSleeper(MakeTempDir("elsewhere"), name, c.install).string(), "30"});
    ASSERT_TRUE(first && second && bystander && elsewhere);

    const DWORD last = KillProcessesByName(Upper(name) + ".EXE", folder);
    EXPECT_EQ(last, std::max(first->Pid(), second->Pid())) << "the last one ended, in pid order";
    for (ChildProcess* child : {&*first, &*second}) {
      ASSERT_EQ(child->Wait(10000), WAIT_OBJECT_0);
      EXPECT_EQ(child->ExitCode(), 128 + 9);
    }
    EXPECT_EQ(bystander->Wait(0), WAIT_TIMEOUT) << "other programs run on";
    EXPECT_EQ(elsewhere->Wait(0), WAIT_TIMEOUT) << "the program of another folder runs on";
    for (ChildProcess* child : {&*bystander, &*elsewhere}) {
      child->Kill();
      child->Wait(10000);
    }
  }
}

TEST(KillProcessesByName, NoneRunningGivesZero) {
  EXPECT_EQ(KillProcessesByName(UniqueName("vwnothing") + ".exe"), 0u);
  EXPECT_EQ(KillProcessesByName(""), 0u);
}

TEST(KillProcessesByName, LeavesAnotherUsersProcessOfTheSameName) {
  if (CurrentUserId() != 0) GTEST_SKIP() << "starting a process as another user needs root";
  const std::string name = UniqueName("vwother");
  auto foreign = testing_support::StartSleeperAsNobody(name);
  ASSERT_TRUE(foreign) << "setpriv did not start the program";
  auto own = ChildProcess::Start({MakeSleeper(MakeTempDir("own"), name, Install::Copy).string(), "30"});
  ASSERT_TRUE(own);

  // Every folder: only the owner tells the two apart.
  EXPECT_EQ(KillProcessesByName(name + ".exe", "/"), own->Pid());
  EXPECT_EQ(own->Wait(10000), WAIT_OBJECT_0);
  EXPECT_EQ(foreign->Wait(200), WAIT_TIMEOUT) << "another user's process must never be touched";
  foreign->Kill();
  foreign->Wait(10000);
}

namespace {

HWND s_raised = nullptr;
int s_raiseCount = 0;
void RecordRaise(HWND window) {
  s_raised = window;
  ++s_raiseCount;
}

}  // namespace

TEST(ForceForegroundWindow, CallsTheInstalledRaiserOnly) {
  const HWND window = reinterpret_cast<HWND>(0x1234);
  ForceForegroundWindow(window);  // nothing installed: nothing happens
  SetForegroundWindowRaiser(&RecordRaise);
  ForceForegroundWindow(window);
  EXPECT_EQ(s_raised, window);
  EXPECT_EQ(s_raiseCount, 1);
  SetForegroundWindowRaiser(nullptr);
  ForceForegroundWindow(window);
  EXPECT_EQ(s_raiseCount, 1);
}

// Each test program runs in namespaces of its own (tests/support/TestInit.cpp): what a test
// ends by name there is its own program, never one of the same name that another test started.
TEST(TestNamespaces, EndingByNameStaysInsideTheTestsOwnNamespace) {
  if (CurrentUserId() != 0) GTEST_SKIP() << "namespaces of their own for tests need root";
  const std::string name = UniqueName("vw");  // within the 15 characters pkill -x compares
  const fs::path folder = MakeTempDir("isolated");
  const fs::path program = MakeSleeper(folder, name, Install::Copy);
  const fs::path result = folder / "result";
  auto outside = ChildProcess::Start({program.string(), "30"});
  ASSERT_TRUE(outside);
  const std::string script = "'" + program.string() + "' 30 & until pgrep -x " + name +
                             " >/dev/null; do sleep 0.01; done; pkill -x " + name + "; wait $!; echo $? > '" +
                             result.string() + "'";
  auto inside = ChildProcess::Start({std::string(VELMAR_BIN_DIR) + "/velmar_test_init", "sh", "-c", script});
  ASSERT_TRUE(inside);
  ASSERT_EQ(inside->Wait(20000), WAIT_OBJECT_0);
  EXPECT_EQ(inside->ExitCode(), 0);
  EXPECT_EQ(ReadFileBytes(result), "143\n") << "the namespace's own program was ended by its name";
  EXPECT_EQ(outside->Wait(0), WAIT_TIMEOUT) << "the program of the same name outside runs on";
  outside->Kill();
  outside->Wait(10000);
}

// A program's single-instance mark and command mailbox are named objects of the user: a test's
// copy of a program must not find the copy of another test or tree running.
TEST(TestNamespaces, ANamedObjectOfAnotherTestIsNotSeenInside) {
  if (CurrentUserId() != 0) GTEST_SKIP() << "namespaces of their own for tests need root";
  const std::string name = "Global\\" + UniqueName("mark");
  SingleInstanceGuard outside;
  ASSERT_EQ(outside.TryClaim(name).value_or(InstanceClaim::HeldByAnother), InstanceClaim::Ours);
  const std::string file = PosixObjectName(name).substr(1);
  ASSERT_TRUE(fs::exists(fs::path("/dev/shm") / file));
  const fs::path result = MakeTempDir("isolated") / "result";
  auto inside = ChildProcess::Start({std::string(VELMAR_BIN_DIR) + "/velmar_test_init", "sh", "-c",
                                     "ls -a /dev/shm > '" + result.string() + "'"});
  ASSERT_TRUE(inside);
  ASSERT_EQ(inside->Wait(20000), WAIT_OBJECT_0);
  EXPECT_EQ(inside->ExitCode(), 0);
  const std::string seen = ReadFileBytes(result);
  EXPECT_NE(seen.find(".."), std::string::npos) << "the listing was not made";
  EXPECT_EQ(seen.find(file), std::string::npos) << seen;
}

// The holds live for the whole process, so each case runs in a fresh child process that reports
// what it saw through a pipe: the results of its calls, then the pid of the lock's holder.
class KeepAwakeTest : public testing::Test {
 protected:
  void SetUp() override {
    m_folder = MakeTempDir("keep-awake");
    fs::create_directories(m_folder / "tools");
    fs::create_directories(m_folder / "empty");
    // Stands in for systemd-inhibit: notes each start and its options, then runs the
    // command after the options as the real tool does once it holds the lock.
    WriteScript(m_folder / "tools", "systemd-inhibit",
                "echo \"$1 $$\" >> \"$(dirname \"$0\")/../starts\"\n"
                "while [ $# -gt 0 ]; do case \"$1\" in --*) shift;; *) break;; esac; done\n"
                "exec \"$@\"\n");
  }

  // Runs body in a fork; body returns the text to report. With `exitNormally` the child ends
  // through exit(), running the destructors of statics, else it is killed.
  std::string RunInFreshProcess(const std::function<std::string()>& body, bool exitNormally) {
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      const std::string report = body() + "\n";
      (void)!write(fds[1], report.data(), report.size());
      close(fds[1]);
      if (exitNormally) {
        setenv("VELMAR_KEEP_TEST_HOME", "1", 1);  // the parent still uses it
        std::exit(0);
      }
      pause();
    }
    close(fds[1]);
    std::string report;
    char buffer[256];
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, got);
    close(fds[0]);
    if (!exitNormally) kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return report;
  }

  // Only the fake tool's folder and the system's; or nothing that holds the tool at all.
  void UseFakeTool() const { setenv("PATH", ((m_folder / "tools").string() + ":/usr/bin:/bin").c_str(), 1); }
  void UseNoTool() const { setenv("PATH", (m_folder / "empty").c_str(), 1); }

  std::string Starts() const { return ReadFileBytes(m_folder / "starts"); }

  // The pid of the holder from the last line of the starts file.
  DWORD LastHolder() const {
    const std::string starts = Starts();
    const std::size_t space = starts.rfind(' ');
    return space == std::string::npos ? 0 : static_cast<DWORD>(std::stoul(starts.substr(space + 1)));
  }

  fs::path m_folder;
};

TEST_F(KeepAwakeTest, SecondCallChangesNothingAndExitReleases) {
  const std::string report = RunInFreshProcess(
      [this] {
        UseFakeTool();
        return std::to_string(EnableKeepAwakeScheme()) + " " + std::to_string(EnableKeepAwakeScheme()) + " " +
               std::to_string(DisableScreenSaver()) + " " + std::to_string(DisableScreenSaver());
      },
      true);
  EXPECT_EQ(report, "0 0 0 0\n");
  const std::string starts = Starts();
  EXPECT_EQ(std::count(starts.begin(), starts.end(), '\n'), 2) << starts;
  EXPECT_NE(starts.find("--what=idle:sleep "), std::string::npos) << starts;
  EXPECT_NE(starts.find("--what=idle "), std::string::npos) << starts;
  EXPECT_TRUE(WaitUntilGone(LastHolder())) << "the hold must end with the program";
}

TEST_F(KeepAwakeTest, ToolMissingGivesAnErrorAndALaterCallTriesAgain) {
  const std::string report = RunInFreshProcess(
      [this] {
        UseNoTool();
        const DWORD missing = EnableKeepAwakeScheme();
        UseFakeTool();
        return std::to_string(missing) + " " + std::to_string(EnableKeepAwakeScheme());
      },
      false);
  EXPECT_EQ(report, std::to_string(ERROR_FILE_NOT_FOUND) + " 0\n");
  EXPECT_TRUE(WaitUntilGone(LastHolder())) << "a killed program must not keep the hold";
}
