/*
 * Checks how processes are named, placed in the folder they were started from, selected and ended.
 * The rules are first tried on tables of made-up entries, which need no running program; later
 * tests start real programs and read them back through ReadProcess or ListProcesses. An entry
 * identifies a process by its pid together with its start time, and ending or signalling one is
 * refused when the start time no longer fits. Tests that start a program end it and wait for it.
 */
#include <gtest/gtest.h>

#include <csignal>

#include <algorithm>

#include "platform/sys/ChildProcess.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Processes.h"
#include "tests/platform/SysTestUtil.h"

using namespace platform::sys;
using testing_support::MakeTempDir;
using testing_support::UniqueName;
namespace fs = std::filesystem;

namespace {

// Builds an entry by position, so the order must follow the fields of ProcessEntry. The start time
// is derived from the pid, for example 2000 for pid 200, which keeps it different between entries
// with different pids.
ProcessEntry Process(DWORD pid, DWORD uid, std::string exeName, std::string argv0Name,
                     std::string startFolder = "/opt/velmar") {
  return {pid, uid, std::move(exeName), std::move(argv0Name), pid * 10ULL, std::move(startFolder)};
}

}  // namespace

TEST(Processes, ExecutableNameComesFromTheLinkText) {
  struct Case {
    const char* name;
    const char* link;
    const char* want;
  };
  // Linux adds " (deleted)" to the link of a running program whose file was removed or replaced;
  // it has to be cut off, or an updated program would no longer be found by name.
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
  // Either name may match: "Tarvix.exe" finds the process through argv[0] although its executable
  // is ffmpeg. A shared beginning is not enough: "VelmarUpdateHelp" is the first 16 letters of
  // "VelmarUpdateHelperX" and must not match. An empty wanted name matches nothing.
  const Case kCases[] = {
      {"same name", Process(1, 0, "VelmarDog", "VelmarDog"), "VelmarDog", true},
      {"windows name", Process(1, 0, "VelmarDog", "VelmarDog"), "VelmarDog.exe", true},
      {"capitals", Process(1, 0, "obs32", "obs32"), "OBS32.EXE", true},
      {"link of another name", Process(1, 0, "ffmpeg", "Tarvix"), "Tarvix.exe", true},
      {"executable unreadable, argv[0] known", Process(1, 0, "", "VelmarDog"), "velmardog.exe", true},
      {"argv[0] with a folder is cut to its name", Process(1, 0, "", "obs32"), "obs32", true},
      {"prefix only", Process(1, 0, "VelmarDogHelper", "VelmarDogHelper"), "VelmarDog.exe", false},
      {"longer than the kernel short name",
       Process(1, 0, "VelmarUpdateHelperX", "VelmarUpdateHelperX"), "VelmarUpdateHelp.exe", false},
      {"other program", Process(1, 0, "ffmpeg", "ffmpeg"), "Tarvix.exe", false},
      {"nothing known", Process(1, 0, "", ""), "kthreadd", false},
      {"empty name", Process(1, 0, "a", "a"), "", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExecutableNameMatches(c.process, c.wanted), c.matches);
  }
}

TEST(Processes, SelectionTakesOwnMatchesOfTheProgramFolderOnlyAndPutsTheCallerLast) {
  const std::vector<ProcessEntry> list = {
      Process(1, 0, "", "VelmarDog"),                                 // root's
      Process(200, 1000, "VelmarDog", "VelmarDog"),                   // the caller itself
      Process(300, 1001, "VelmarDog", "VelmarDog"),                   // another desktop user's
      Process(400, 1000, "sleep", "sleep"),
      Process(500, 1000, "ffmpeg", "Tarvix"),                         // our link to the system's ffmpeg
      Process(600, 1000, "velmardog", "velmardog"),
      Process(700, 1000, "VelmarDog", "VelmarDog", "/home/t/velmar"),  // another install
      Process(800, 1000, "ffmpeg", "Tarvix", "/home/t/velmar"),        // its recorder
      Process(900, 1000, "obs32", "obs32", "/opt/velmar/obs/32bit"),   // below the folder
      Process(1000, 1000, "obs32", "obs32", "/tmp/run/obs/32bit"),     // another tree's link to ours
      Process(1100, 1000, "VelmarDog", "VelmarDog", "/opt/velmar2"),   // a folder of a longer name
  };
  struct Case {
    const char* name;
    const char* wanted;
    const char* folder;
    DWORD uid;
    DWORD self;
    std::vector<DWORD> want;
  };
  // The first case, traced: the name fits pids 1, 200, 300, 600, 700 and 1100. User 1000 rules out
  // 1 and 300, and the folder rules out 700 and 1100, which leaves 200 and 600. The caller, 200,
  // moves to the end, giving 600, 200. Pid 1100 shows that folders are compared by whole parts,
  // since /opt/velmar2 also begins with the text /opt/velmar. An empty folder selects nothing.
  const Case kCases[] = {
      {"same folder, caller last", "VelmarDog.exe", "/opt/velmar", 1000, 200, {600, 200}},
      {"caller not among them", "VelmarDog.exe", "/opt/velmar", 1000, 999, {200, 600}},
      {"folder written with a slash at its end", "VelmarDog.exe", "/opt/velmar/", 1000, 999, {200, 600}},
      {"other folder", "VelmarDog.exe", "/home/t/velmar", 1000, 200, {700}},
      {"the other user sees only theirs", "VelmarDog.exe", "/opt/velmar", 1001, 300, {300}},
      {"root sees only root's", "VelmarDog.exe", "/opt/velmar", 0, 1, {1}},
      {"link of another name in our folder", "Tarvix.exe", "/opt/velmar", 1000, 200, {500}},
      {"the other install's link", "Tarvix.exe", "/home/t/velmar", 1000, 200, {800}},
      {"link name of another user", "Tarvix.exe", "/opt/velmar", 1001, 300, {}},
      {"a folder below ours; a link into it from elsewhere is not ours", "obs32", "/opt/velmar", 1000, 200,
       {900}},
      {"the link's own folder", "obs32", "/tmp/run", 1000, 200, {1000}},
      {"no folder known", "VelmarDog.exe", "", 1000, 200, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<DWORD> pids;
    for (const ProcessEntry& e : SelectOwnProcessesByName(list, c.wanted, c.folder, c.uid, c.self)) {
      pids.push_back(e.pid);
    }
    // Comparing the whole vectors checks the order too, and with it the place of the caller.
    EXPECT_EQ(pids, c.want);
  }
}

TEST(Processes, AProgramIsPlacedByItsArgv0WhenThatNamesAFolder) {
  struct Case {
    const char* name;
    const char* argv0;
    const char* workingFolder;
    const char* executable;
    const char* want;
  };
  // An argv[0] with a slash is taken relative to the working folder and tidied up: /opt/other plus
  // ../velmar/obs/../Tarvix gives /opt/velmar/Tarvix, so the folder is /opt/velmar. The
  // executable's own folder is the fallback for a bare name, which says nothing about a place, and
  // for a relative path whose working folder is unknown.
  const Case kCases[] = {
      {"full path", "/opt/velmar/VelmarDog", "/", "/opt/velmar/VelmarDog", "/opt/velmar"},
      {"link of another name", "/opt/velmar/Tarvix", "/", "/usr/bin/ffmpeg", "/opt/velmar"},
      {"link into another folder", "/tmp/run/obs/32bit/obs32", "/", "/opt/velmar/obs/32bit/obs32",
       "/tmp/run/obs/32bit"},
      {"relative to the working folder", "./Tarvix", "/opt/velmar", "/usr/bin/ffmpeg", "/opt/velmar"},
      {"up and down again", "../velmar/obs/../Tarvix", "/opt/other", "/usr/bin/ffmpeg", "/opt/velmar"},
      {"bare name found through PATH", "VelmarDog", "/home/t", "/opt/velmar/VelmarDog", "/opt/velmar"},
      {"relative, working folder unknown", "./Tarvix", "", "/usr/bin/ffmpeg", "/usr/bin"},
      {"nothing known", "", "", "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StartFolderOf(c.argv0, c.workingFolder, c.executable), c.want);
  }
}

// The program folder is the executable's real path; the folder a program was started from
// may be written through a link.
TEST(Processes, AFolderReachedThroughALinkIsTheSameFolder) {
  const fs::path real = MakeTempDir("real");
  fs::create_directories(real / "obs" / "32bit");
  const fs::path linked = MakeTempDir("linked") / "program";
  fs::create_directory_symlink(real, linked);
  // The link stands once on the side of the process and once on the side of the folder, so both
  // paths have to be resolved before they are compared. The third check makes sure that unrelated
  // folders still differ.
  EXPECT_TRUE(StartedFromFolder(Process(1, 0, "obs32", "obs32", (linked / "obs" / "32bit").string()), real));
  EXPECT_TRUE(StartedFromFolder(Process(1, 0, "Tarvix", "Tarvix", real.string()), linked));
  EXPECT_FALSE(StartedFromFolder(Process(1, 0, "Tarvix", "Tarvix", real.string()), MakeTempDir("other")));
}

// Listed right after its start, a program started through a link of another name is found by
// the link: its exec may not have shown its command line yet.
TEST(Processes, AProgramListedRightAfterItsStartShowsItsLink) {
  const fs::path folder = MakeTempDir("link");
  const std::string name = UniqueName("vwlink");
  fs::create_symlink("/bin/sleep", folder / name);
  std::error_code ec;
  // The temporary folder may itself be reached through a link, so its real path is used for the
  // comparison below.
  const fs::path realFolder = fs::canonical(folder, ec);
  // Whether the command line is visible yet depends on timing, so one pass could succeed by luck.
  // The entry is read straight after Start, without a pause, in 20 rounds.
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    auto child = ChildProcess::Start({(folder / name).string(), "30"});
    ASSERT_TRUE(child) << child.error().text;
    const auto entry = ReadProcess(child->Pid());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->argv0Name, name);
    EXPECT_TRUE(StartedFromFolder(*entry, realFolder)) << entry->startFolder;
    child->Kill();
    // Waits for the killed program, so the rounds do not pile up sleeping children.
    child->Wait(10000);
  }
}

TEST(Processes, ListShowsThisProcessWithItsNames) {
  const auto list = ListProcesses();
  const auto self = std::find_if(list.begin(), list.end(), [](const ProcessEntry& e) { return e.pid == CurrentProcessId(); });
  ASSERT_NE(self, list.end());
  EXPECT_EQ(self->uid, CurrentUserId());
  // This is the name the test program is built under, so renaming its build target means changing
  // both checks.
  EXPECT_EQ(self->exeName, "platform_sys_tests");
  EXPECT_EQ(self->argv0Name, "platform_sys_tests");
  EXPECT_TRUE(StartedFromFolder(*self, ProgramFolder())) << self->startFolder;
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
  // A pid can be given to a new process after the old one ended. The start time tells the two
  // apart, and a mismatch is reported as if the process were not found.
  const auto refused = EndProcess(stale);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, static_cast<int>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(child->Wait(0), WAIT_TIMEOUT) << "the process must still run";

  ASSERT_TRUE(EndProcess(*entry));
  ASSERT_EQ(child->Wait(10000), WAIT_OBJECT_0);
  // 128 plus the signal number marks an end by signal; 9 is SIGKILL, so the code is 137.
  EXPECT_EQ(child->ExitCode(), 128 + 9);
  // Has to come after the wait above: until its parent collects it, an ended child keeps its pid.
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
  // SIGINT would end sleep, so the timeout on the next line proves that the signal was held back
  // for the stale entry.
  EXPECT_EQ(SignalProcess(stale, SIGINT).error().code, static_cast<int>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(child->Wait(0), WAIT_TIMEOUT);
  ASSERT_TRUE(SignalProcess(*entry, SIGINT));
  ASSERT_EQ(child->Wait(10000), WAIT_OBJECT_0);
  // SIGINT is 2, so the code is 130. It also tells this end apart from a SIGKILL, which would give
  // 137.
  EXPECT_EQ(child->ExitCode(), 128 + SIGINT);
}

// Needs a process of another user: as root, one is started under the "nobody" account.
TEST(Processes, EndProcessRefusesAnotherUsersProcess) {
  if (CurrentUserId() != 0) GTEST_SKIP() << "starting a process as another user needs root";
  auto foreign = testing_support::StartSleeperAsNobody(UniqueName("vwother"));
  ASSERT_TRUE(foreign) << "setpriv did not start the program";

  // The test runs as root here, and the kernel lets root signal other users' processes, so the
  // refusal has to come from EndProcess comparing the owner.
  const auto refused = EndProcess(*ReadProcess(foreign->Pid()));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, static_cast<int>(ERROR_ACCESS_DENIED));
  // The 200 ms give a signal sent by mistake time to take effect before the process is judged to
  // be still running.
  EXPECT_EQ(foreign->Wait(200), WAIT_TIMEOUT) << "another user's process must never be touched";
  EXPECT_TRUE(foreign->Kill());
  EXPECT_EQ(foreign->Wait(10000), WAIT_OBJECT_0);
}
