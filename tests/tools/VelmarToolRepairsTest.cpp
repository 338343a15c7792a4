// The tool's repairs against stand-in programs: the runtime install asks pkexec for exactly
// the packages dpkg lacks, and the restart ends the suite's programs, waits for them and
// starts the main program of the folder.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/ChildProcess.h"
#include "platform/sys/Processes.h"
#include "tests/support/TestHome.h"
#include "tools/velmartool/Repairs.h"
#include "tools/velmartool/VelmarToolApp.h"

namespace fs = std::filesystem;
using platform::sys::ChildProcess;
using namespace testing_support;

namespace {

void WriteScript(const fs::path& path, const std::string& body) {
  WriteFileBytes(path, "#!/bin/sh\n" + body);
  fs::permissions(path, fs::perms::owner_all);
}

bool WaitForFile(const fs::path& file) {
  for (int i = 0; i < 250; ++i) {
    if (fs::exists(file)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Puts a folder in front of PATH for the test's length.
class PathPrefix {
 public:
  explicit PathPrefix(const fs::path& folder) : m_before(getenv("PATH") ? getenv("PATH") : "") {
    setenv("PATH", (folder.string() + ":" + m_before).c_str(), 1);
  }
  ~PathPrefix() { setenv("PATH", m_before.c_str(), 1); }

 private:
  std::string m_before;
};

TEST(VelmarToolInstall, OnlyTheExactCommandLineRepairs) {
  struct Case {
    const char* commandLine;
    bool install;
  };
  const Case kCases[] = {{"install", true}, {"Install", false}, {"install ", false}, {"open", false}, {"", false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.commandLine);
    EXPECT_EQ(IsInstallCommand(c.commandLine), c.install);
  }
}

TEST(VelmarToolInstall, PackageNamesOutsideDebiansPatternNeverReachTheTools) {
  struct Case {
    const char* name;
    bool valid;
  };
  const Case kCases[] = {{"libc6", true},        {"libqt6widgets6", true}, {"g++", true},
                         {"fonts-noto-cjk", true}, {"x", false},           {"-y", false},
                         {"Libc6", false},       {"a;rm", false},          {"a b", false},
                         {"../x", false},        {"", false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsDebianPackageName(c.name), c.valid);
  }
}

TEST(VelmarToolInstall, InstallsExactlyTheMissingPackagesThroughPkexec) {
  const fs::path folder = MakeTempDir("tool");
  const fs::path stubs = MakeTempDir("stubs");
  const fs::path record = folder / "pkexec-args";
  WriteScript(stubs / "pkexec", "for a in \"$@\"; do echo \"$a\"; done > \"" + record.string() + "\"\n");
  WriteFileBytes(folder / kRuntimePackagesFile,
                 "# what the suite runs on\nlibc6\nvelmar-missing-one  # not in Debian\n"
                 "bad;name\n\n-y\nvelmar-missing-two\n");
  PathPrefix path(stubs);
  EXPECT_EQ(RepairVcRuntimes(folder), 1);
  EXPECT_EQ(ReadFileBytes(record), "apt-get\ninstall\n-y\n--no-install-recommends\nvelmar-missing-one\nvelmar-missing-two\n");

  // Everything there: pkexec is never asked.
  fs::remove(record);
  WriteFileBytes(folder / kRuntimePackagesFile, "libc6\n");
  EXPECT_EQ(RepairVcRuntimes(folder), 1);
  EXPECT_FALSE(fs::exists(record));
}

TEST(VelmarToolInstall, ADeclinedPromptIsAFailureAndNothingElse) {
  const fs::path stubs = MakeTempDir("stubs");
  WriteScript(stubs / "pkexec", "exit 126\n");
  PathPrefix path(stubs);
  EXPECT_FALSE(RunElevated({"apt-get", "install", "-y", "velmar-missing-one"}));
  EXPECT_EQ(RepairVcRuntimes(MakeTempDir("tool")), 1);
}

// The program itself, copied into a folder of its own with the package list beside it.
TEST(VelmarToolInstall, TheProgramRepairsOnInstallAndOpensItsDialogOtherwise) {
  const fs::path folder = MakeTempDir("tool folder");
  fs::copy_file(BinDir() / "VelmarTool", folder / "VelmarTool");
  WriteFileBytes(folder / kRuntimePackagesFile, "libc6\nvelmar-missing-one\n");
  const fs::path stubs = MakeTempDir("stubs");
  const fs::path record = folder / "pkexec-args";
  WriteScript(stubs / "pkexec", "echo \"$*\" >> \"" + record.string() + "\"\n");
  const std::string path = "PATH=" + stubs.string() + ":" + (getenv("PATH") ? getenv("PATH") : "");

  // No display is needed for the repairs.
  auto install = ChildProcess::Start({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM", path,
                                      (folder / "VelmarTool").string(), "install"});
  ASSERT_TRUE(install) << install.error().text;
  ASSERT_EQ(install->Wait(20000), WAIT_OBJECT_0);
  EXPECT_EQ(install->ExitCode(), 0);
  EXPECT_EQ(ReadFileBytes(record), "apt-get install -y --no-install-recommends velmar-missing-one\n");

  fs::remove(record);
  auto other = ChildProcess::Start({"env", "QT_QPA_PLATFORM=offscreen", path, (folder / "VelmarTool").string(), "Install"});
  ASSERT_TRUE(other) << other.error().text;
  EXPECT_EQ(other->Wait(1500), static_cast<DWORD>(WAIT_TIMEOUT)) << "the dialog stays open";
  other->Kill();
  other->Wait(5000);
  EXPECT_FALSE(fs::exists(record));
}

// Without pkexec nothing can be installed: the program says so, names what is missing, and
// ends with a failure, in the language of the system.
TEST(VelmarToolInstall, WithoutPkexecTheProgramSaysWhatCannotBeInstalled) {
  const fs::path folder = MakeTempDir("tool folder");
  fs::copy_file(BinDir() / "VelmarTool", folder / "VelmarTool");
  WriteFileBytes(folder / kRuntimePackagesFile, "velmar-missing-one\nvelmar-missing-two\n");
  // A PATH of stand-ins alone: dpkg knows none of the packages, and there is no pkexec.
  const fs::path stubs = MakeTempDir("stubs");
  WriteScript(stubs / "dpkg-query", "exit 1\n");
  struct Case {
    const char* locale;
    const char* want;
  };
  const Case kCases[] = {
      {"en_US.UTF-8", "pkexec is missing, so these packages cannot be installed: velmar-missing-one velmar-missing-two\n"
                      "As administrator, install pkexec first (apt-get install pkexec), then run VelmarTool install "
                      "again.\n"},
      {"zh_CN.UTF-8", "缺少 pkexec，无法安装以下软件包：velmar-missing-one velmar-missing-two\n"
                      "请先以管理员身份安装 pkexec（apt-get install pkexec），然后再运行 VelmarTool install。\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.locale);
    platform::sys::StartOptions options;
    options.output = platform::sys::ChildOutput::Pipe;
    auto install = ChildProcess::Start({"env", "-u", "DISPLAY", "PATH=" + stubs.string(), std::string("LC_ALL=") + c.locale,
                                        std::string("LANG=") + c.locale, (folder / "VelmarTool").string(), "install"},
                                       options);
    ASSERT_TRUE(install) << install.error().text;
    std::string said;
    while (install->ReadOutput(said, 20000) == ChildProcess::ReadStatus::Data) {
    }
    ASSERT_EQ(install->Wait(20000), WAIT_OBJECT_0);
    EXPECT_EQ(install->ExitCode(), 1);
    EXPECT_EQ(said, c.want);
  }
}

// Stand-ins known by the suite's program names: links to sleep, so that the name is argv[0]'s.
ChildProcess StartStandIn(const fs::path& folder, const std::string& name) {
  fs::create_symlink("/bin/sleep", folder / name);
  auto child = ChildProcess::Start({(folder / name).string(), "30"});
  EXPECT_TRUE(child) << child.error().text;
  return std::move(*child);
}

TEST(VelmarToolRestart, EndsTheSuitesProgramsWaitsAndStartsTheMainProgram) {
  const fs::path folder = MakeTempDir("program folder");
  // The old programs run from below the program folder (as obs32 does), apart from the script
  // that stands in for the new main program.
  const fs::path running = folder / "running";
  fs::create_directory(running);
  std::vector<ChildProcess> standIns;
  for (const char* name : {"VelmarWeiKe", "VelmarDog", "obs32"}) standIns.push_back(StartStandIn(running, name));
  // The same programs of another install are not the tool's to end.
  const fs::path otherInstall = MakeTempDir("other install");
  std::vector<ChildProcess> others;
  for (const char* name : {"VelmarWeiKe", "VelmarDog", "obs32"}) others.push_back(StartStandIn(otherInstall, name));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));

  const fs::path marker = folder / "started";
  // The new main program notes which of the old ones it still finds.
  WriteScript(folder / kMainProgram, "pgrep -u \"$(id -u)\" -f '" + running.string() + "' > \"" + marker.string() +
                                          ".old\"; echo started > \"" + marker.string() + "\"\n");
  std::string error;
  std::thread reaper([&] {
    for (ChildProcess& c : standIns) c.Wait(10000);  // ended ones go at once, not as zombies
  });
  EXPECT_TRUE(RestartMainProgram(folder, ToolLanguage::Chinese, error)) << error;
  reaper.join();
  for (ChildProcess& c : standIns) EXPECT_EQ(c.ExitCode(), 128 + 9);
  ASSERT_TRUE(WaitForFile(marker));
  EXPECT_EQ(ReadFileBytes(fs::path(marker.string() + ".old")), "") << "the old programs were gone first";
  for (ChildProcess& c : others) {
    EXPECT_EQ(c.Wait(0), WAIT_TIMEOUT) << "a program of another install runs on";
    c.Kill();
    c.Wait(10000);
  }
}

TEST(VelmarToolRestart, AMissingMainProgramIsToldAfterTheOthersEnded) {
  const fs::path folder = MakeTempDir("no main program");
  ChildProcess dog = StartStandIn(folder, "VelmarDog");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::string error;
  EXPECT_FALSE(RestartMainProgram(folder, ToolLanguage::Chinese, error));
  EXPECT_EQ(error, "文件不存在！ " + (folder / "VelmarWeiKe").string());
  EXPECT_EQ(dog.Wait(5000), WAIT_OBJECT_0);
  EXPECT_EQ(dog.ExitCode(), 128 + 9);
}

}  // namespace
