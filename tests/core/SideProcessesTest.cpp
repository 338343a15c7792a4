#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/ipc/SideProcesses.h"
#include "core/SystemUtils.h"
#include "tests/platform/SysTestUtil.h"

namespace fs = std::filesystem;
using testing_support::UniqueName;

namespace {

// A program folder holding the stand-in under a name of its own; its processes are ended
// when the test ends.
class StandInFolder {
 public:
  // With the default of -1 no lifetime file is written; zero or more writes one next to the
  // program.
  explicit StandInFolder(const std::string& stem, long lifetimeMs = -1)
      : m_folder(testing_support::MakeTempDir("programs")), m_name(UniqueName(stem)) {
    fs::copy_file(testing_support::BinDir() / "velmar_standin", m_folder / m_name);
    if (lifetimeMs >= 0) testing_support::WriteFileBytes(m_folder / "lifetime_ms", std::to_string(lifetimeMs));
  }
  ~StandInFolder() {
    // Limited to this folder, so that programs running from elsewhere are left alone.
    KillProcessesByName(m_name, m_folder);
  }
  const fs::path& Folder() const { return m_folder; }
  const std::string& Name() const { return m_name; }
  // How often the stand-in was started.
  int Starts() const {
    // One line per start, so the newlines are the count.
    const std::string log = testing_support::ReadFileBytes(m_folder / "starts.log");
    return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
  }
  bool WaitForStarts(int count) const {
    // Up to 1000 naps of 10 ms, about ten seconds, before the final check decides.
    for (int i = 0; i < 1000 && Starts() < count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Starts() >= count;
  }

 private:
  fs::path m_folder;
  std::string m_name;
};

bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 1000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

}  // namespace

TEST(SideProcesses, ProgramsStartFromTheirFolderOnlyWhenTheyExist) {
  StandInFolder programs("VelmarDog");
  fs::create_directory(programs.Folder() / "AFolder");
  EXPECT_FALSE(StartProgramInFolder(programs.Folder(), "Missing"));
  EXPECT_FALSE(StartProgramInFolder(programs.Folder(), "AFolder"));
  EXPECT_FALSE(IsProgramRunning(programs.Name(), programs.Folder()));

  // Name() has no .exe ending, so this shows that the ending is accepted; the check below also
  // passes it in capitals.
  ASSERT_TRUE(StartProgramInFolder(programs.Folder(), programs.Name() + ".exe", {"on"}));
  ASSERT_TRUE(programs.WaitForStarts(1));
  EXPECT_TRUE(WaitUntil([&] { return IsProgramRunning(programs.Name() + ".EXE", programs.Folder()); }));
  EXPECT_FALSE(IsProgramRunning(programs.Name())) << "not a program of this test's own folder";
}

TEST(SideProcesses, TheKeeperRestartsTheProgramWhenItEnds) {
  StandInFolder programs("VelmarDog", 150);  // a VelmarDog that keeps ending
  DogKeeper keeper({programs.Folder(), programs.Name(), 0, 20});
  keeper.Start();
  EXPECT_TRUE(programs.WaitForStarts(3));
  keeper.Stop();
  const int starts = programs.Starts();
  // Twice the 150 ms lifetime: a program still alive at Stop has time to end, and a keeper still
  // at work would show up as another start.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(programs.Starts(), starts);  // a stopped keeper starts nothing
}

TEST(SideProcesses, TheKeeperLeavesARunningProgramAlone) {
  StandInFolder programs("VelmarDog");
  DogKeeper keeper({programs.Folder(), programs.Name(), 0, 10});
  keeper.Start();
  ASSERT_TRUE(programs.WaitForStarts(1));
  // Long enough for a keeper that ignores the running program to add a second start.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(programs.Starts(), 1);
}

TEST(SideProcesses, ARecorderThatIgnoresTheEndIsEndedAfterItsGrace) {
  StandInFolder programs("obs32");
  ASSERT_TRUE(StartProgramInFolder(programs.Folder(), programs.Name()));
  ASSERT_TRUE(WaitUntil([&] { return IsProgramRunning(programs.Name(), programs.Folder()); }));
  StopObsRecorder(programs.Name(), 100, programs.Folder());
  EXPECT_TRUE(WaitUntil([&] { return !IsProgramRunning(programs.Name(), programs.Folder()); }));
}
