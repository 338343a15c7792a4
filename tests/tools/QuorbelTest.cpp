// Quorbel ends the recorder program of this user and of its own folder cleanly and nothing else.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/sys/ChildProcess.h"
#include "platform/sys/Processes.h"
#include "tests/support/TestHome.h"
#include "tools/quorbel/RecorderStop.h"

namespace fs = std::filesystem;
using platform::sys::ChildProcess;
using testing_support::BinDir;

namespace {

// ffmpeg turning silence into nothing until it is stopped; started as `program`. Returns once
// it encodes (its first progress line), when its own Ctrl+C handling is in place.
ChildProcess StartEncoder(const std::string& program) {
  platform::sys::StartOptions options;
  options.output = platform::sys::ChildOutput::Pipe;
  auto child = ChildProcess::Start({program, "-nostdin", "-re", "-f", "lavfi", "-i", "anullsrc=r=8000", "-f", "null",
                                    "-"},
                                   options);
  EXPECT_TRUE(child) << child.error().text;
  std::string said;
  while (said.find("time=") == std::string::npos &&
         child->ReadOutput(said, 10000) == ChildProcess::ReadStatus::Data) {
  }
  EXPECT_NE(said.find("time="), std::string::npos) << said;
  return std::move(*child);
}

bool Listed(DWORD pid) { return platform::sys::ReadProcess(pid).has_value(); }

// A program folder of its own, as another install or another test tree has one: the stopper
// and the recorder link.
fs::path MakeProgramFolder(const std::string& stem) {
  const fs::path folder = testing_support::MakeTempDir(stem);
  fs::copy_file(BinDir() / "Quorbel", folder / "Quorbel");
  fs::create_symlink(fs::read_symlink(BinDir() / "Tarvix"), folder / "Tarvix");
  return folder;
}

}  // namespace

TEST(Quorbel, FinishesEveryTarvixAndLeavesOtherPrograms) {
  const std::string tarvix = (BinDir() / "Tarvix").string();
  ChildProcess first = StartEncoder(tarvix);
  ChildProcess second = StartEncoder(tarvix);
  ChildProcess other = StartEncoder("ffmpeg");

  auto quorbel = ChildProcess::Start({(BinDir() / "Quorbel").string()});
  ASSERT_TRUE(quorbel) << quorbel.error().text;
  ASSERT_EQ(quorbel->Wait(10000), WAIT_OBJECT_0);
  EXPECT_EQ(quorbel->ExitCode(), 0) << "it survives its own stop";

  // ffmpeg leaves by its clean stop (exit 255 after SIGINT), not by the signal itself.
  for (ChildProcess* recorder : {&first, &second}) {
    ASSERT_EQ(recorder->Wait(10000), WAIT_OBJECT_0);
    EXPECT_EQ(recorder->ExitCode(), 255);
  }
  EXPECT_EQ(other.Wait(500), WAIT_TIMEOUT) << "a program of another name keeps running";
  EXPECT_TRUE(Listed(other.Pid()));
  other.Kill();
  other.Wait(10000);
}

// Two installs (or two test trees) of this user record at once: the stop of one leaves the
// recording of the other going.
TEST(Quorbel, FinishesOnlyTheRecordersOfItsOwnFolder) {
  const fs::path ours = MakeProgramFolder("ours");
  const fs::path theirs = MakeProgramFolder("theirs");
  ChildProcess own = StartEncoder((ours / "Tarvix").string());
  ChildProcess other = StartEncoder((theirs / "Tarvix").string());

  auto quorbel = ChildProcess::Start({(ours / "Quorbel").string()});
  ASSERT_TRUE(quorbel) << quorbel.error().text;
  ASSERT_EQ(quorbel->Wait(10000), WAIT_OBJECT_0);
  ASSERT_EQ(own.Wait(10000), WAIT_OBJECT_0);
  EXPECT_EQ(own.ExitCode(), 255);
  EXPECT_EQ(other.Wait(500), WAIT_TIMEOUT) << "the recording of the other folder goes on";
  EXPECT_TRUE(Listed(other.Pid()));
  other.Kill();
  other.Wait(10000);
}

TEST(Quorbel, NothingToStopGivesNoProcess) {
  EXPECT_EQ(StopRecorderConsoles("velmar-no-such-recorder"), 0u);
}

TEST(Quorbel, TheLastSignalledProcessIsReturned) {
  const std::string tarvix = (BinDir() / "Tarvix").string();
  ChildProcess recorder = StartEncoder(tarvix);
  // Recorders of other runs of this user may be listed after ours: only "some" is certain.
  const DWORD last = StopRecorderConsoles();
  EXPECT_GE(last, recorder.Pid());
  ASSERT_EQ(recorder.Wait(10000), WAIT_OBJECT_0);
  EXPECT_EQ(recorder.ExitCode(), 255);
}
