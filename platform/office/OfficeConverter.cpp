#include "platform/office/OfficeConverter.h"

#include <csignal>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

#include "platform/office/DocumentSniffer.h"
#include "platform/office/PdfDocument.h"
#include "platform/sys/ChildProcess.h"

namespace platform::office {
namespace fs = std::filesystem;
using platform::sys::ChildProcess;

namespace {

constexpr DWORD kGraceMs = 2000;
constexpr DWORD kPollMs = 50;
constexpr const char* kPreparedMark = ".prepared";
constexpr const char* kSheetFilter = "pdf:calc_pdf_Export:{\"SinglePageSheets\":{\"type\":\"boolean\",\"value\":\"true\"}}";

// Level 3 is "very high": only macros from trusted places run, and there are none; the second
// item switches macro execution off altogether. Java is never needed for a conversion, and
// looking for one slows every start.
constexpr const char* kProfileSettings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
    "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\"><prop oor:name=\"MacroSecurityLevel\" "
    "oor:op=\"fuse\"><value>3</value></prop></item>\n"
    "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\"><prop oor:name=\"DisableMacrosExecution\" "
    "oor:op=\"fuse\"><value>true</value></prop></item>\n"
    "<item oor:path=\"/org.openoffice.Office.Java/VirtualMachine\"><prop oor:name=\"Enable\" oor:op=\"fuse\">"
    "<value>false</value></prop></item>\n"
    "</oor:items>\n";

// Conversions share one soffice profile, and soffice cannot run twice on one profile. Never
// destroyed: a conversion thread may still be ending while the program's statics go.
std::timed_mutex& ConversionLock() {
  static auto* lock = new std::timed_mutex;
  return *lock;
}

struct Running {
  std::mutex lock;
  std::vector<DWORD> pids;  // guarded by lock
};
Running& RunningList() {
  static auto* running = new Running;  // never destroyed, as above
  return *running;
}

struct RunningEntry {
  explicit RunningEntry(DWORD pid) : m_pid(pid) {
    std::lock_guard guard(RunningList().lock);
    RunningList().pids.push_back(pid);
  }
  ~RunningEntry() {
    std::lock_guard guard(RunningList().lock);
    std::erase(RunningList().pids, m_pid);
  }
  RunningEntry(const RunningEntry&) = delete;
  RunningEntry& operator=(const RunningEntry&) = delete;
  DWORD m_pid;
};

struct TempFolder {
  fs::path path;
  ~TempFolder() {
    if (path.empty()) return;
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

Result<fs::path> MakeTempFolder(const fs::path& parent) {
  std::error_code ec;
  fs::create_directories(parent, ec);
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 16; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, ".convert-%016llx", static_cast<unsigned long long>(random()));
    const fs::path candidate = parent / name;
    if (fs::create_directory(candidate, ec)) return candidate;
  }
  return MakeError(kConvertFailed, "convert: no temporary folder in " + parent.string());
}

enum class RunEnd { Exited, TimedOut, Cancelled, NotStarted };

// Runs soffice to its end, the limit or a stop; the group is ended on the last two.
RunEnd RunOffice(const std::vector<std::string>& argv, DWORD limitMs, std::stop_token stop, int& exitCode) {
  platform::sys::StartOptions options;
  options.output = platform::sys::ChildOutput::Discard;
  options.ownProcessGroup = true;
  auto child = ChildProcess::Start(argv, options);
  if (!child) return RunEnd::NotStarted;
  RunningEntry running(child->Pid());
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (child->Wait(kPollMs) == WAIT_OBJECT_0) {
      exitCode = child->ExitCode().value_or(-1);
      // A helper soffice started may linger after the launcher ended: it must not outlive us.
      child->SignalGroup(SIGKILL);
      return RunEnd::Exited;
    }
    if (stop.stop_requested()) {
      child->EndGroup(kGraceMs);
      return RunEnd::Cancelled;
    }
    if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(limitMs)) {
      child->EndGroup(kGraceMs);
      return RunEnd::TimedOut;
    }
  }
}

std::optional<fs::path> FindPdf(const fs::path& folder) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.path().extension() == ".pdf" && entry.is_regular_file(ec)) return entry.path();
  }
  return std::nullopt;
}

bool WaitForLock(std::stop_token stop) {
  while (!ConversionLock().try_lock_for(std::chrono::milliseconds(kPollMs))) {
    if (stop.stop_requested()) return false;
  }
  return true;
}

}  // namespace

std::string FileUrl(const fs::path& path) {
  static const char* kHex = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path.string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

std::string RetryFilterFor(const fs::path& source) {
  const std::string ext = LowerExtension(source);
  if (ext == ".wps") return "MS Word 97";
  if (ext == ".et") return "MS Excel 97";
  if (ext == ".dps") return "MS PowerPoint 97";
  return {};
}

std::vector<std::string> ConvertArguments(const ConvertRequest& request, const fs::path& outFolder,
                                          const std::string& inFilter) {
  const std::string ext = LowerExtension(request.source);
  const bool sheet = ext == ".xls" || ext == ".xlsx" || ext == ".et";
  std::vector<std::string> argv = {request.install.soffice.string(), "--headless", "--norestore", "--nolockcheck",
                                   "-env:UserInstallation=" + FileUrl(request.profile)};
  if (!inFilter.empty()) argv.push_back("--infilter=" + inFilter);
  argv.insert(argv.end(), {"--convert-to", sheet ? kSheetFilter : "pdf", "--outdir", outFolder.string(),
                           fs::absolute(request.source).lexically_normal().string()});
  return argv;
}

Result<void> ConvertToPdf(const ConvertRequest& request, std::stop_token stop) {
  switch (SniffContent(request.source)) {
    case ContentFit::Unreadable: return MakeError(kConvertUnreadable, "convert: cannot read " + request.source.string());
    case ContentFit::Refused: return MakeError(kConvertRefused, "convert: content fits no format of its extension");
    case ContentFit::Fits: break;
  }
  if (!WaitForLock(stop)) return MakeError(kConvertCancelled, "convert: cancelled");
  std::unique_lock lock(ConversionLock(), std::adopt_lock);

  const std::string retry = RetryFilterFor(request.source);
  std::vector<std::string> filters = {std::string()};
  if (!retry.empty()) filters.push_back(retry);
  for (const std::string& filter : filters) {
    auto temp = MakeTempFolder(request.destination.parent_path());
    if (!temp) return Unexpected{temp.error()};
    TempFolder cleanup{*temp};
    int exitCode = -1;
    switch (RunOffice(ConvertArguments(request, *temp, filter), request.limitMs, stop, exitCode)) {
      case RunEnd::NotStarted: return MakeError(kConvertNoProgram, "convert: cannot start " + request.install.soffice.string());
      case RunEnd::Cancelled: return MakeError(kConvertCancelled, "convert: cancelled");
      case RunEnd::TimedOut: return MakeError(kConvertTimedOut, "convert: no end within the time limit");
      case RunEnd::Exited: break;
    }
    // soffice also ends with 0 when it could not load the file: only a readable PDF counts.
    const auto pdf = exitCode == 0 ? FindPdf(*temp) : std::nullopt;
    if (pdf && PdfDocument::Open(*pdf)) {
      std::error_code ec;
      fs::rename(*pdf, request.destination, ec);
      if (ec) return MakeError(kConvertFailed, "convert: cannot store the PDF: " + ec.message());
      return {};
    }
  }
  return MakeError(kConvertFailed, "convert: LibreOffice made no readable PDF");
}

bool IsProfilePrepared(const fs::path& profile) {
  std::error_code ec;
  return fs::exists(profile / kPreparedMark, ec);
}

Result<void> PrepareProfile(const fs::path& profile, const OfficeInstall& install, std::stop_token stop) {
  if (IsProfilePrepared(profile)) return {};
  std::error_code ec;
  fs::create_directories(profile / "user", ec);
  if (ec) return MakeError(kConvertFailed, "profile: " + ec.message());
  {
    std::ofstream settings(profile / "user" / "registrymodifications.xcu", std::ios::binary | std::ios::trunc);
    settings << kProfileSettings;
    if (!settings) return MakeError(kConvertFailed, "profile: cannot write its settings");
  }
  if (!WaitForLock(stop)) return MakeError(kConvertCancelled, "profile: cancelled");
  std::unique_lock lock(ConversionLock(), std::adopt_lock);
  int exitCode = -1;
  const std::vector<std::string> argv = {install.soffice.string(), "--headless", "--norestore", "--nolockcheck",
                                         "--terminate_after_init", "-env:UserInstallation=" + FileUrl(profile)};
  switch (RunOffice(argv, 120000, stop, exitCode)) {
    case RunEnd::NotStarted: return MakeError(kConvertNoProgram, "profile: cannot start " + install.soffice.string());
    case RunEnd::Cancelled: return MakeError(kConvertCancelled, "profile: cancelled");
    case RunEnd::TimedOut: return MakeError(kConvertTimedOut, "profile: no end within the time limit");
    case RunEnd::Exited: break;
  }
  if (exitCode != 0) return MakeError(kConvertFailed, "profile: soffice ended with " + std::to_string(exitCode));
  std::ofstream(profile / kPreparedMark) << "1\n";
  return {};
}

std::vector<DWORD> RunningConversions() {
  std::lock_guard guard(RunningList().lock);
  return RunningList().pids;
}

}  // namespace platform::office
