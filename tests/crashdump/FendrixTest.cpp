// libFendrix.so loaded by a program of others: every kind of crash leaves one GUID-named dump
// that lldb reads, tells the program and ends it by its signal; a dump on request lets the
// program go on; the library refuses a second start and passes a crash it could not dump on.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "platform/sys/ChildProcess.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;
using platform::sys::ChildOutput;
using platform::sys::ChildProcess;
using namespace testing_support;

namespace {

// Runs velmar_fendrix_victim as a separate process and judges the library by three things: the
// exit code, the text the process printed and the dump files in the folder it was given.
// RunProgram starts the victim and also the tools that inspect the results, lldb for dumps and nm
// for the library. Each victim run gets a new temporary folder, so the dumps counted there are
// that run's own. The victim prints certain lines only when a refusal failed, which is why several
// checks want a text to be absent.
constexpr DWORD kLimitMs = 60000;

struct ProgramRun {
  // Stays -1 when the program did not start or has no exit code, so it cannot pass for a real
  // result.
  int exitCode = -1;
  std::string output;
};

ProgramRun RunProgram(const std::vector<std::string>& argv) {
  ProgramRun run;
  auto child = ChildProcess::Start(argv, {ChildOutput::Pipe, platform::sys::ChildInput::Null, {}});
  EXPECT_TRUE(child) << argv[0] << ": " << child.error().text;
  if (!child) return run;
  // Reading comes before waiting, or a child with more output than the pipe holds would never end.
  while (child->ReadOutput(run.output, kLimitMs) == ChildProcess::ReadStatus::Data) {
  }
  EXPECT_EQ(child->Wait(kLimitMs), WAIT_OBJECT_0) << run.output;
  run.exitCode = child->ExitCode().value_or(-1);
  return run;
}

// The order of library, folder and mode is fixed by the victim's main, which returns 2 unless it
// gets exactly these three arguments.
ProgramRun RunVictim(const fs::path& folder, const std::string& mode) {
  return RunProgram({(BinDir() / "velmar_fendrix_victim").string(), (BinDir() / "libFendrix.so").string(),
                     folder.string(), mode});
}

std::vector<fs::path> Dumps(const fs::path& folder) {
  std::vector<fs::path> dumps;
  std::error_code error;
  // With the error code a missing folder gives an empty list instead of an exception. The order of
  // the entries is unspecified.
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".dmp") dumps.push_back(entry.path());
  }
  return dumps;
}

// The GUIDs the program printed, in order.
std::vector<std::string> PrintedGuids(const std::string& output) {
  // Takes only complete lines with lower-case hex digits in groups of 8-4-4-4-12; group 1 is the
  // GUID without the text before it.
  static const std::regex kLine("dump guid is ([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})\n");
  std::vector<std::string> guids;
  for (auto it = std::sregex_iterator(output.begin(), output.end(), kLine); it != std::sregex_iterator(); ++it) {
    guids.push_back((*it)[1]);
  }
  return guids;
}

std::string Backtraces(const fs::path& dump) {
  return RunProgram({"lldb", "--batch", "-c", dump.string(), "-o", "thread backtrace all"}).output;
}

TEST(Fendrix, EveryKindOfCrashLeavesOneDumpTellsTheProgramAndEndsItByItsSignal) {
  struct Case {
    const char* name;
    const char* mode;
    int signal;
  };
  // The last three all end in abort: the C++ runtime ends the program on a pure virtual call and
  // on an exception nobody catches. Their exit code is 128 + 6 = 134, that of the null pointer 128
  // + 11 = 139.
  const Case kCases[] = {
      {"null pointer", "segv", SIGSEGV},
      {"abort", "abort", SIGABRT},
      {"pure virtual call", "purevirtual", SIGABRT},
      {"uncaught exception", "exception", SIGABRT},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The library makes the last level itself.
    const fs::path folder = MakeTempDir("fendrix") / "dumps with blank";
    const ProgramRun run = RunVictim(folder, c.mode);
    EXPECT_EQ(run.exitCode, 128 + c.signal) << run.output;
    const std::vector<fs::path> dumps = Dumps(folder);
    // ASSERT, because dumps[0] is read below.
    ASSERT_EQ(dumps.size(), 1u) << run.output;
    const std::vector<std::string> guids = PrintedGuids(run.output);
    ASSERT_EQ(guids.size(), 1u) << run.output;
    EXPECT_EQ(dumps[0].filename().string(), guids[0] + ".dmp");
    EXPECT_NE(run.output.find("callback ran\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("second init succeeded"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("dumped before init"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("callback not given back"), std::string::npos) << run.output;
    // Exactly 0700: the owner has full access, group and others have none. The mask leaves out the
    // set-id and sticky bits.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    if (std::string(c.mode) == "segv") {
      const std::string backtraces = Backtraces(dumps[0]);
      EXPECT_NE(backtraces.find("CrashInFendrixVictim"), std::string::npos) << backtraces;
      EXPECT_NE(backtraces.find("WaitingFendrixWorker"), std::string::npos) << "the other thread: " << backtraces;
    }
  }
}

TEST(Fendrix, ADumpOnRequestLetsTheProgramGoOnAndTheNextGetsANewName) {
  const fs::path folder = MakeTempDir("fendrix");
  const ProgramRun run = RunVictim(folder, "write");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The exit code alone is not enough, since the victim also returns 0 after "write failed"; "went
  // on" needs both dump calls to return true.
  EXPECT_NE(run.output.find("went on\n"), std::string::npos) << run.output;
  const std::vector<std::string> guids = PrintedGuids(run.output);
  ASSERT_EQ(guids.size(), 2u) << run.output;
  EXPECT_NE(guids[0], guids[1]);
  ASSERT_EQ(Dumps(folder).size(), 2u);
  // Opened by its printed GUID, as the folder listing does not tell which dump came first.
  const std::string backtraces = Backtraces(folder / (guids[0] + ".dmp"));
  EXPECT_NE(backtraces.find("DumpFromFendrixVictim"), std::string::npos) << backtraces;
  EXPECT_NE(backtraces.find("WaitingFendrixWorker"), std::string::npos) << backtraces;
}

TEST(Fendrix, AfterUninitNothingStartsAgainAndACrashLeavesNoDump) {
  const fs::path folder = MakeTempDir("fendrix");
  const ProgramRun run = RunVictim(folder, "uninit");
  // Shows that the victim got as far as its crash after Uninit; had it survived that, it would
  // have returned 5.
  EXPECT_EQ(run.exitCode, 128 + SIGSEGV) << run.output;
  EXPECT_EQ(run.output.find("init after uninit succeeded"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("dumped after uninit"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("dump guid is"), std::string::npos) << run.output;
  EXPECT_TRUE(Dumps(folder).empty());
}

TEST(Fendrix, ADumpThatCannotBeWrittenPassesTheCrashToTheHandlerBefore) {
  // One level only: a folder below a missing one is never made.
  const fs::path folder = MakeTempDir("fendrix") / "missing" / "dumps";
  const ProgramRun run = RunVictim(folder, "previous");
  // 3 comes only from the victim's PreviousHandler; its main uses 2, 4 and 5 for other ends.
  EXPECT_EQ(run.exitCode, 3) << run.output;
  // One search for all three lines also fixes their order, with nothing printed between them.
  EXPECT_NE(run.output.find("dump failed\ncallback ran\nprevious handler\n"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(folder));
}

TEST(Fendrix, OnlyTheFendrixNamesAreExported) {
  const ProgramRun run = RunProgram({"nm", "-D", "--defined-only", "--format=posix", (BinDir() / "libFendrix.so").string()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::vector<std::string> names;
  std::size_t start = 0;
  // Takes lines that end in a line feed; the posix format puts the symbol's name first, up to the
  // first blank.
  for (std::size_t end = run.output.find('\n'); end != std::string::npos; end = run.output.find('\n', start)) {
    const std::string line = run.output.substr(start, end - start);
    start = end + 1;
    const std::string name = line.substr(0, line.find(' '));
    if (!name.empty()) names.push_back(name);
  }
  for (const std::string& name : names) EXPECT_EQ(name.rfind("Fendrix_", 0), 0u) << name;
  // The five are the functions the victim looks up. The count also keeps an empty listing from
  // passing, since the loop above would then check nothing.
  EXPECT_EQ(names.size(), 5u) << run.output;
}

}  // namespace
