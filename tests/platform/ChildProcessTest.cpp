#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/sys/ChildProcess.h"
#include "platform/sys/Processes.h"
#include "tests/platform/SysTestUtil.h"

using namespace platform::sys;
using testing_support::MakeTempDir;
using testing_support::WaitUntilGone;
namespace fs = std::filesystem;

namespace {

StartOptions Piped() {
  StartOptions options;
  options.output = ChildOutput::Pipe;
  return options;
}

// Everything the child writes until it closes its output.
std::string ReadAll(ChildProcess& child) {
  std::string out;
  while (child.ReadOutput(out, 10000) == ChildProcess::ReadStatus::Data) {
  }
  return out;
}

}  // namespace

TEST(ChildProcess, ArgumentsArriveUnchangedAndUninterpreted) {
  const std::vector<std::string> args = {"two words", "\"quoted\"", "$HOME", "a;b && c", "*", "", "中文 路径"};
  std::vector<std::string> argv = {"sh", "-c", "for a in \"$@\"; do printf '[%s]' \"$a\"; done", "sh"};
  argv.insert(argv.end(), args.begin(), args.end());
  auto child = ChildProcess::Start(argv, Piped());
  ASSERT_TRUE(child) << child.error().text;
  EXPECT_EQ(ReadAll(*child), "[two words][\"quoted\"][$HOME][a;b && c][*][][中文 路径]");
  ASSERT_EQ(child->Wait(10000), WAIT_OBJECT_0);
  EXPECT_EQ(child->ExitCode(), 0);
}

TEST(ChildProcess, PipeCarriesOutputAndErrorInOrderWritten) {
  auto child = ChildProcess::Start({"sh", "-c", "echo one; echo two >&2; echo three; exit 7"}, Piped());
  ASSERT_TRUE(child);
  EXPECT_EQ(ReadAll(*child), "one\ntwo\nthree\n");
  ASSERT_EQ(child->Wait(INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(child->ExitCode(), 7);
}

TEST(ChildProcess, StartsInTheGivenFolderWithEmptyInput) {
  const fs::path folder = MakeTempDir("work dir");
  StartOptions options = Piped();
  options.workingFolder = folder;
  auto child = ChildProcess::Start({"sh", "-c", "pwd; cat; echo end"}, options);
  ASSERT_TRUE(child);
  EXPECT_EQ(ReadAll(*child), folder.string() + "\nend\n");
}

TEST(ChildProcess, StartFailuresGiveWindowsCodes) {
  const fs::path folder = MakeTempDir("start");
  testing_support::WriteFileBytes(folder / "not-executable", "#!/bin/sh\n");
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    DWORD want;
  };
  const Case kCases[] = {
      {"missing program in PATH", {"velmar-no-such-program"}, ERROR_FILE_NOT_FOUND},
      {"missing path", {(folder / "missing").string()}, ERROR_FILE_NOT_FOUND},
      {"not executable", {(folder / "not-executable").string()}, ERROR_ACCESS_DENIED},
      {"no program", {}, ERROR_INVALID_PARAMETER},
  };
  for (const int deathSignal : {0, SIGINT}) {  // posix_spawn, and fork with exec
    StartOptions options;
    options.parentDeathSignal = deathSignal;
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + (deathSignal ? " (forked)" : ""));
      if (std::string(c.name) == "not executable" && CurrentUserId() == 0) continue;  // root may run anything
      auto child = ChildProcess::Start(c.argv, options);
      ASSERT_FALSE(child);
      EXPECT_EQ(child.error().code, static_cast<int>(c.want));
      EXPECT_FALSE(child.error().text.empty());
    }
  }
}

TEST(ChildProcess, ForkedStartKeepsArgumentsPipesAndFolder) {
  const fs::path folder = MakeTempDir("forked");
  StartOptions options = Piped();
  options.parentDeathSignal = SIGINT;
  options.workingFolder = folder;
  auto child = ChildProcess::Start({"sh", "-c", "pwd; echo \"$1\" >&2; ls /proc/self/fd | wc -l", "sh", "a b"}, options);
  ASSERT_TRUE(child) << child.error().text;
  // stdin, stdout, stderr and the one ls reads: nothing of this process leaks into the child.
  EXPECT_EQ(ReadAll(*child), folder.string() + "\na b\n4\n");
  ASSERT_EQ(child->Wait(10000), WAIT_OBJECT_0);
  EXPECT_EQ(child->ExitCode(), 0);
}

TEST(ChildProcess, ParentDeathSignalArrivesWhenTheStartingThreadEnds) {
  std::optional<ChildProcess> child;
  std::thread starter([&child] {
    StartOptions options;
    options.parentDeathSignal = SIGINT;
    auto started = ChildProcess::Start({"sleep", "30"}, options);
    if (started) child.emplace(std::move(*started));
  });
  starter.join();
  ASSERT_TRUE(child);
  ASSERT_EQ(child->Wait(10000), WAIT_OBJECT_0) << "the signal did not arrive";
  EXPECT_EQ(child->ExitCode(), 128 + SIGINT);
}

TEST(ChildProcess, SignalReachesTheChildOnly) {
  auto child = ChildProcess::Start(
      {"sh", "-c", "trap 'echo stopping; exit 5' INT; echo ready; while :; do sleep 0.05; done"}, Piped());
  ASSERT_TRUE(child);
  // A busy machine can take long to start the shell: the signal goes once the trap is set.
  std::string said;
  while (said.find('\n') == std::string::npos &&
         child->ReadOutput(said, 30000) == ChildProcess::ReadStatus::Data) {
  }
  ASSERT_EQ(said, "ready\n");
  EXPECT_TRUE(child->Signal(SIGINT));
  EXPECT_EQ(ReadAll(*child), "stopping\n");
  ASSERT_EQ(child->Wait(10000), WAIT_OBJECT_0);
  EXPECT_EQ(child->ExitCode(), 5);
  EXPECT_FALSE(child->Signal(SIGINT)) << "an ended child gets nothing";
}

TEST(ChildProcess, ReadOutputTakesAtMostTheAskedBytesAndWakesOnInterrupt) {
  auto child = ChildProcess::Start({"sh", "-c", "printf 0123456789; sleep 30"}, Piped());
  ASSERT_TRUE(child);
  std::string out;
  ASSERT_EQ(child->ReadOutput(out, 10000, 4), ChildProcess::ReadStatus::Data);
  EXPECT_EQ(out, "0123");
  ASSERT_EQ(child->ReadOutput(out, 10000, 100), ChildProcess::ReadStatus::Data);
  EXPECT_EQ(out, "0123456789");
  std::thread waker([&child] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    child->InterruptRead();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(child->ReadOutput(out, 20000), ChildProcess::ReadStatus::Interrupted);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  waker.join();
  EXPECT_EQ(child->ReadOutput(out, 0), ChildProcess::ReadStatus::Interrupted) << "stays interrupted";
  child->Kill();
}

TEST(ChildProcess, WaitTimesOutUntilTheChildEndsOrIsKilled) {
  auto child = ChildProcess::Start({"sleep", "30"});
  ASSERT_TRUE(child);
  EXPECT_EQ(child->Wait(0), WAIT_TIMEOUT);
  EXPECT_EQ(child->Wait(50), WAIT_TIMEOUT);
  EXPECT_FALSE(child->ExitCode());
  EXPECT_TRUE(child->Kill());
  ASSERT_EQ(child->Wait(10000), WAIT_OBJECT_0);
  EXPECT_EQ(child->ExitCode(), 128 + 9);
  EXPECT_FALSE(child->Kill()) << "nothing left to kill";
  EXPECT_EQ(child->Wait(0), WAIT_OBJECT_0);
}

TEST(ChildProcess, ReadOutputTimesOutThenSeesTheEnd) {
  auto child = ChildProcess::Start({"sh", "-c", "sleep 0.3; echo late"}, Piped());
  ASSERT_TRUE(child);
  std::string out;
  EXPECT_EQ(child->ReadOutput(out, 0), ChildProcess::ReadStatus::TimedOut);
  EXPECT_EQ(ReadAll(*child), "late\n");
  EXPECT_EQ(child->ReadOutput(out, 0), ChildProcess::ReadStatus::Closed);

  auto unpiped = ChildProcess::Start({"true"});
  ASSERT_TRUE(unpiped);
  EXPECT_EQ(unpiped->ReadOutput(out, 0), ChildProcess::ReadStatus::Failed);
}

TEST(ChildProcess, InputPipeEndsWhenClosed) {
  StartOptions options = Piped();
  options.input = ChildInput::Pipe;
  auto child = ChildProcess::Start({"sh", "-c", "cat; echo eof"}, options);
  ASSERT_TRUE(child);
  EXPECT_EQ(child->Wait(100), WAIT_TIMEOUT) << "waits for input";
  child->CloseInput();
  EXPECT_EQ(ReadAll(*child), "eof\n");
  EXPECT_EQ(child->Wait(10000), WAIT_OBJECT_0);
}

TEST(ChildProcess, WrittenInputArrivesWholeAndAnEndedReaderFailsTheWrite) {
  StartOptions options = Piped();
  options.input = ChildInput::Pipe;
  // More than a pipe holds, so the write waits for the child to read.
  std::string data(1 << 20, 'x');
  for (size_t i = 0; i < data.size(); i += 4096) data[i] = static_cast<char>('a' + i / 4096 % 26);
  auto reader = ChildProcess::Start({"sh", "-c", "head -c 1048576 | cksum"}, options);
  ASSERT_TRUE(reader);
  auto sum = ChildProcess::Start({"cksum"}, options);
  ASSERT_TRUE(sum);
  EXPECT_TRUE(reader->WriteInput(data));
  EXPECT_TRUE(sum->WriteInput(data));
  sum->CloseInput();
  EXPECT_EQ(ReadAll(*reader), ReadAll(*sum)) << "the child read all of it, in order";

  // A child that ended reads nothing: the write fails and this process lives on.
  auto gone = ChildProcess::Start({"true"}, options);
  ASSERT_TRUE(gone);
  ASSERT_EQ(gone->Wait(10000), WAIT_OBJECT_0);
  EXPECT_FALSE(gone->WriteInput(data));
  EXPECT_FALSE(gone->WriteInput("x")) << "and again";
  gone->CloseInput();
  EXPECT_FALSE(gone->WriteInput("x")) << "no input pipe";
  sigset_t pending;
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGPIPE)) << "no broken-pipe signal left waiting";
}

TEST(ChildProcess, ReleasedChildRunsOnAndLeavesNoZombie) {
  const fs::path marker = MakeTempDir("release") / "done";
  DWORD pid = 0;
  {
    auto child = ChildProcess::Start({"sh", "-c", "sleep 0.2; : > \"$0\"", marker.string()});
    ASSERT_TRUE(child);
    pid = child->Pid();
  }  // let go while running
  EXPECT_TRUE(WaitUntilGone(pid));
  EXPECT_TRUE(fs::exists(marker)) << "the child must have run to its end";
  // Collected by the background reaper: no /proc entry, not even a zombie.
  for (int i = 0; i < 500 && fs::exists("/proc/" + std::to_string(pid)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(fs::exists("/proc/" + std::to_string(pid)));
}

TEST(ChildProcess, MovedObjectOwnsTheProcess) {
  auto started = ChildProcess::Start({"sleep", "30"});
  ASSERT_TRUE(started);
  ChildProcess moved = std::move(*started);
  EXPECT_EQ(started->Pid(), 0u);
  EXPECT_EQ(started->Wait(0), WAIT_FAILED);
  EXPECT_TRUE(moved.Kill());
  EXPECT_EQ(moved.Wait(10000), WAIT_OBJECT_0);
}

// A launcher that starts a helper and ends (or keeps waiting): ending the group reaches the
// helper too, in both start paths; a child without a group of its own leaves its helpers be.
TEST(ChildProcess, EndingTheGroupEndsTheHelpersTheChildStarted) {
  struct Case {
    const char* name;
    int parentDeathSignal;
    const char* script;  // writes the helper's pid to $0
  };
  const Case kCases[] = {
      {"spawned, launcher waits", 0, "sleep 60 & echo $! > \"$0\"; wait"},
      {"forked, launcher waits", SIGTERM, "sleep 60 & echo $! > \"$0\"; wait"},
      {"spawned, launcher gone", 0, "sleep 60 & echo $! > \"$0\"; exit 0"},
      // A launcher that ignores SIGTERM is ended by the SIGKILL after the grace time.
      {"launcher ignores TERM", 0, "trap '' TERM; sleep 60 & echo $! > \"$0\"; while :; do sleep 0.05; done"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path pidFile = MakeTempDir("group") / "helper";
    StartOptions options;
    options.ownProcessGroup = true;
    options.parentDeathSignal = c.parentDeathSignal;
    auto child = ChildProcess::Start({"sh", "-c", c.script, pidFile.string()}, options);
    ASSERT_TRUE(child) << child.error().text;
    DWORD helper = 0;
    for (int i = 0; i < 500 && helper == 0; ++i) {
      std::ifstream in(pidFile);
      in >> helper;
      if (helper == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(helper, 0u);
    EXPECT_TRUE(child->EndGroup(300));
    EXPECT_TRUE(WaitUntilGone(helper, std::chrono::seconds(5)));
  }

  // Without a group of its own the signal reaches the child alone.
  const fs::path pidFile = MakeTempDir("nogroup") / "helper";
  auto child = ChildProcess::Start({"sh", "-c", "sleep 60 & echo $! > \"$0\"; wait", pidFile.string()});
  ASSERT_TRUE(child);
  DWORD helper = 0;
  for (int i = 0; i < 500 && helper == 0; ++i) {
    std::ifstream in(pidFile);
    in >> helper;
    if (helper == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_NE(helper, 0u);
  EXPECT_TRUE(child->SignalGroup(SIGKILL));
  EXPECT_EQ(child->Wait(5000), WAIT_OBJECT_0);
  EXPECT_TRUE(platform::sys::ReadProcess(helper).has_value());
  auto helperEntry = platform::sys::ReadProcess(helper);
  if (helperEntry) (void)platform::sys::EndProcess(*helperEntry);
}
