#include "tools/velmartool/Repairs.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <thread>

#include "core/ipc/SideProcesses.h"
#include "core/SystemUtils.h"
#include "platform/sys/ChildProcess.h"
#include "platform/sys/FileSystem.h"
#include "platform/sys/Processes.h"

namespace fs = std::filesystem;
using platform::sys::ChildProcess;

namespace {

constexpr const char* kEndedPrograms[] = {"VelmarWeiKe", "VelmarDog", "obs32"};
constexpr auto kGoneLimit = std::chrono::seconds(3);
constexpr DWORD kQueryLimitMs = 10000;

// This user's processes of the programs of programFolder that the restart ends.
std::vector<platform::sys::ProcessEntry> RunningPrograms(const fs::path& programFolder) {
  const auto processes = platform::sys::ListProcesses();
  std::vector<platform::sys::ProcessEntry> found;
  for (const char* name : kEndedPrograms) {
    auto own = platform::sys::SelectOwnProcessesByName(processes, name, programFolder, platform::sys::CurrentUserId(),
                                                       platform::sys::CurrentProcessId());
    found.insert(found.end(), own.begin(), own.end());
  }
  return found;
}

bool StillThere(const platform::sys::ProcessEntry& process) {
  const auto now = platform::sys::ReadProcess(process.pid);
  return now && now->startTime == process.startTime;
}

}  // namespace

bool RestartMainProgram(const fs::path& programFolder, ToolLanguage language, std::string& errorText) {
  const auto ended = RunningPrograms(programFolder);
  KillProcessesByName(kEndedPrograms, programFolder);
  // A new main program that still finds the old one's instance mark hands its command line to
  // the dying process and ends: no restart. So the old ones must be gone first.
  const auto deadline = std::chrono::steady_clock::now() + kGoneLimit;
  for (const auto& process : ended) {
    while (StillThere(process) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  const fs::path program = programFolder / kMainProgram;
  std::error_code error;
  if (!fs::exists(program, error)) {
    const char* format = GetToolText(ToolText::FileMissing, language);
    const int size = std::snprintf(nullptr, 0, format, program.c_str());
    errorText.assign(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    if (size > 0) std::snprintf(errorText.data(), errorText.size() + 1, format, program.c_str());
    return false;
  }
  StartProgramInFolder(programFolder, kMainProgram);
  return true;
}

bool IsDebianPackageName(std::string_view name) {
  if (name.size() < 2) return false;
  auto lowerOrDigit = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
  if (!lowerOrDigit(name[0])) return false;
  for (char c : name) {
    if (!lowerOrDigit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

std::vector<std::string> ReadRuntimePackages(const fs::path& file) {
  std::vector<std::string> names;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t comment = line.find('#');
    if (comment != std::string::npos) line.erase(comment);
    const std::size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos) continue;
    const std::size_t end = line.find_last_not_of(" \t\r");
    const std::string name = line.substr(start, end - start + 1);
    if (IsDebianPackageName(name)) names.push_back(name);
  }
  return names;
}

std::vector<std::string> MissingPackages(const std::vector<std::string>& names) {
  if (names.empty()) return {};
  std::vector<std::string> argv = {"dpkg-query", "-W", "-f=${Package}\t${db:Status-Status}\n", "--"};
  argv.insert(argv.end(), names.begin(), names.end());
  std::set<std::string> installed;
  auto query = ChildProcess::Start(argv, {platform::sys::ChildOutput::Pipe, platform::sys::ChildInput::Null, {}});
  if (query) {
    std::string output;
    while (query->ReadOutput(output, kQueryLimitMs) == ChildProcess::ReadStatus::Data) {
    }
    if (query->Wait(kQueryLimitMs) != WAIT_OBJECT_0) query->Kill();
    std::size_t start = 0;
    for (std::size_t end = output.find('\n'); end != std::string::npos; end = output.find('\n', start)) {
      const std::string line = output.substr(start, end - start);
      start = end + 1;
      const std::size_t tab = line.find('\t');
      if (tab != std::string::npos && line.substr(tab + 1) == "installed") installed.insert(line.substr(0, tab));
    }
  }
  std::vector<std::string> missing;
  for (const std::string& name : names) {
    if (!installed.count(name)) missing.push_back(name);
  }
  return missing;
}

bool RunElevated(const std::vector<std::string>& command) {
  std::vector<std::string> argv = {"pkexec"};
  argv.insert(argv.end(), command.begin(), command.end());
  auto child = ChildProcess::Start(argv);
  if (!child) return false;
  // As long as the installation takes: the tool has nothing else to do meanwhile.
  if (child->Wait(INFINITE) != WAIT_OBJECT_0) return false;
  return child->ExitCode() == 0;
}

int RepairDirectX() { return 1; }

bool HasPkexec() { return platform::sys::FindInPath("pkexec").has_value(); }

int RepairVcRuntimes(const fs::path& programFolder, std::string* problem, ToolLanguage language) {
  const std::vector<std::string> missing = MissingPackages(ReadRuntimePackages(programFolder / kRuntimePackagesFile));
  if (missing.empty()) return 1;
  if (!HasPkexec()) {
    std::string names;
    for (const std::string& name : missing) names += (names.empty() ? "" : " ") + name;
    const char* format = GetToolText(ToolText::PkexecMissing, language);
    const int size = std::snprintf(nullptr, 0, format, names.c_str());
    std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    if (size > 0) std::snprintf(text.data(), text.size() + 1, format, names.c_str());
    if (problem) *problem = text;
    return 1;
  }
  std::vector<std::string> command = {"apt-get", "install", "-y", "--no-install-recommends"};
  command.insert(command.end(), missing.begin(), missing.end());
  RunElevated(command);
  return 1;
}
