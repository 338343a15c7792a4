#include "platform/sys/Processes.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <thread>

#include "platform/base/AsciiCase.h"
#include "platform/sys/TextFile.h"
#include "platform/sys/UniqueFd.h"
#include "platform/sys/Win32Error.h"

namespace fs = std::filesystem;

namespace platform::sys {
namespace {

// An exec installs the new executable before the new command line: in between (a millisecond,
// several on a busy machine) the command line reads empty, and a program started through a
// link of another name (Tarvix) would be missed. Kernel threads show no executable and are
// not waited for.
constexpr int kExecWaitSteps = 50;
constexpr auto kExecWaitStep = std::chrono::milliseconds(2);

std::string ProcPath(DWORD pid, std::string_view leaf) {
  std::string path = "/proc/" + std::to_string(pid);
  if (!leaf.empty()) {
    path += '/';
    path += leaf;
  }
  return path;
}

std::string_view FileNameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

struct StatFields {
  char state = '?';
  ULONGLONG startTime = 0;
};

// Fields 3 (state) and 22 (start time) of /proc/<pid>/stat. The command name (field 2) may
// hold spaces and parentheses, so counting starts after its last closing parenthesis.
std::optional<StatFields> ReadStat(DWORD pid) {
  const std::string stat = ReadWholeFile(ProcPath(pid, "stat"));
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::string_view rest = std::string_view(stat).substr(close + 1);
  StatFields fields;
  for (int field = 3; field <= 22; ++field) {
    const std::size_t begin = rest.find_first_not_of(' ');
    if (begin == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(begin);
    const std::size_t end = std::min(rest.find(' '), rest.size());
    if (field == 3) fields.state = rest.front();
    if (field == 22 && std::from_chars(rest.data(), rest.data() + end, fields.startTime).ec != std::errc())
      return std::nullopt;
    rest.remove_prefix(end);
  }
  return fields;
}

std::string_view WithoutExe(std::string_view name) {
  constexpr std::string_view kExe = ".exe";
  if (name.size() > kExe.size() && EqualsIgnoringAsciiCase(name.substr(name.size() - kExe.size()), kExe))
    name.remove_suffix(kExe.size());
  return name;
}

bool ParsePid(const char* text, DWORD& pid) {
  const char* end = text + std::char_traits<char>::length(text);
  return std::from_chars(text, end, pid).ptr == end && pid > 0;
}

// Without the empty last part that a trailing slash leaves ("/opt/velmar/").
fs::path WithoutTrailingSlash(fs::path path) {
  path = path.lexically_normal();
  if (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
  return path;
}

// True when `inner` is `outer` or a folder below it, by their texts.
bool IsSameOrBelow(const fs::path& inner, const fs::path& outer) {
  const fs::path in = WithoutTrailingSlash(inner);
  const fs::path out = WithoutTrailingSlash(outer);
  return std::mismatch(out.begin(), out.end(), in.begin(), in.end()).first == out.end();
}

int OpenPidFd(DWORD pid) { return static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0)); }

int SendSignalThroughPidFd(int pidFd, int signal) {
  return static_cast<int>(syscall(SYS_pidfd_send_signal, pidFd, signal, nullptr, 0));
}

}  // namespace

DWORD CurrentProcessId() { return static_cast<DWORD>(getpid()); }
DWORD CurrentUserId() { return static_cast<DWORD>(getuid()); }

std::string ExecutablePathFromLink(std::string_view linkText) {
  constexpr std::string_view kDeleted = " (deleted)";
  if (linkText.ends_with(kDeleted)) linkText.remove_suffix(kDeleted.size());
  return std::string(linkText);
}

std::string ExecutableNameFromLink(std::string_view linkText) {
  return std::string(FileNameOf(ExecutablePathFromLink(linkText)));
}

std::optional<ProcessEntry> ReadProcess(DWORD pid) {
  struct stat st {};
  if (stat(ProcPath(pid, "").c_str(), &st) != 0) return std::nullopt;
  ProcessEntry entry;
  entry.pid = pid;
  entry.uid = static_cast<DWORD>(st.st_uid);
  // A process that has ended but was not yet collected by its parent runs no more.
  const auto fields = ReadStat(pid);
  if (!fields || fields->state == 'Z' || fields->state == 'X') return std::nullopt;
  entry.startTime = fields->startTime;

  char link[4096];
  const ssize_t length = readlink(ProcPath(pid, "exe").c_str(), link, sizeof link);
  std::string executablePath;
  if (length > 0) executablePath = ExecutablePathFromLink(std::string_view(link, static_cast<std::size_t>(length)));
  entry.exeName = std::string(FileNameOf(executablePath));

  std::string cmdline = ReadWholeFile(ProcPath(pid, "cmdline"));
  for (int step = 0; cmdline.empty() && !executablePath.empty() && step < kExecWaitSteps; ++step) {
    std::this_thread::sleep_for(kExecWaitStep);
    cmdline = ReadWholeFile(ProcPath(pid, "cmdline"));
  }
  const std::string_view argv0(cmdline.c_str());
  entry.argv0Name = std::string(FileNameOf(argv0));
  fs::path workingFolder;
  if (!argv0.empty() && argv0.front() != '/' && argv0.find('/') != std::string_view::npos) {
    std::error_code ec;
    workingFolder = fs::read_symlink(ProcPath(pid, "cwd"), ec);
  }
  entry.startFolder = StartFolderOf(argv0, workingFolder, executablePath);
  return entry;
}

std::string StartFolderOf(std::string_view argv0, const fs::path& workingFolder, std::string_view executablePath) {
  // A bare name was found through PATH: only the executable tells where it came from. A
  // relative argv[0] is placed by today's working folder, which is the start's unless the
  // program changed it.
  if (argv0.find('/') != std::string_view::npos) {
    const fs::path program(argv0);
    if (program.is_absolute()) return program.lexically_normal().parent_path().string();
    if (workingFolder.is_absolute()) return (workingFolder / program).lexically_normal().parent_path().string();
  }
  if (executablePath.empty()) return {};
  return fs::path(executablePath).parent_path().string();
}

std::vector<ProcessEntry> ListProcesses() {
  std::vector<ProcessEntry> processes;
  DIR* proc = opendir("/proc");
  if (!proc) return processes;
  while (const dirent* item = readdir(proc)) {
    DWORD pid = 0;
    if (!ParsePid(item->d_name, pid)) continue;
    if (auto entry = ReadProcess(pid)) processes.push_back(std::move(*entry));
  }
  closedir(proc);
  std::sort(processes.begin(), processes.end(), [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
  return processes;
}

bool ExecutableNameMatches(const ProcessEntry& process, std::string_view name) {
  const std::string_view wanted = WithoutExe(name);
  if (wanted.empty()) return false;
  for (const std::string& candidate : {process.exeName, process.argv0Name}) {
    if (!candidate.empty() && EqualsIgnoringAsciiCase(WithoutExe(candidate), wanted)) return true;
  }
  return false;
}

bool StartedFromFolder(const ProcessEntry& process, const fs::path& folder) {
  if (folder.empty() || process.startFolder.empty()) return false;
  if (IsSameOrBelow(process.startFolder, folder)) return true;
  std::error_code ec;
  const fs::path realStart = fs::weakly_canonical(process.startFolder, ec);
  if (ec) return false;
  const fs::path realFolder = fs::weakly_canonical(folder, ec);
  return !ec && IsSameOrBelow(realStart, realFolder);
}

std::vector<ProcessEntry> SelectOwnProcessesByName(const std::vector<ProcessEntry>& processes, std::string_view name,
                                                   const fs::path& folder, DWORD uid, DWORD selfPid) {
  std::vector<ProcessEntry> selected;
  for (const ProcessEntry& process : processes) {
    if (process.uid == uid && ExecutableNameMatches(process, name) && StartedFromFolder(process, folder))
      selected.push_back(process);
  }
  std::stable_partition(selected.begin(), selected.end(), [selfPid](const ProcessEntry& e) { return e.pid != selfPid; });
  return selected;
}

Result<void> EndProcess(const ProcessEntry& process) { return SignalProcess(process, SIGKILL); }

Result<void> SignalProcess(const ProcessEntry& process, int signal) {
  const std::string subject = "process " + std::to_string(process.pid);
  const auto gone = [&subject] { return MakeError(static_cast<int>(ERROR_FILE_NOT_FOUND), subject + " has ended"); };
  // Holding a pidfd pins the process: once it is verified below, the signal cannot reach
  // another process that inherited the pid in between. Kernels without pidfds fall back to
  // kill(), with the small window that leaves.
  UniqueFd pidFd(OpenPidFd(process.pid));
  if (!pidFd.IsValid()) {
    if (errno == ESRCH) return gone();
    if (errno != ENOSYS) return ErrnoError(errno, "pidfd_open", subject);
  }
  const auto now = ReadProcess(process.pid);
  if (!now || now->startTime != process.startTime) return gone();
  if (now->uid != CurrentUserId()) {
    return MakeError(static_cast<int>(ERROR_ACCESS_DENIED), subject + " belongs to another user");
  }
  const int rc = pidFd.IsValid() ? SendSignalThroughPidFd(pidFd.Get(), signal)
                                 : kill(static_cast<pid_t>(process.pid), signal);
  if (rc != 0) return errno == ESRCH ? gone() : ErrnoError(errno, "kill", subject);
  return {};
}

}  // namespace platform::sys
