#include "core/ShellOpen.h"

#include <system_error>

#include "core/Log.h"
#include "platform/sys/ChildProcess.h"
#include "platform/sys/Folders.h"

namespace fs = std::filesystem;

namespace {

bool StartsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

bool IsWebAddress(std::string_view file) {
  for (std::string_view scheme : {"http://", "https://"}) {
    if (file.size() > scheme.size() && StartsWith(file, scheme)) return true;
  }
  return false;
}

bool IsProgramOfFolder(const fs::path& candidate, const fs::path& programFolder) {
  std::error_code error;
  if (programFolder.empty() || !fs::is_regular_file(candidate, error)) return false;
  const fs::path folder = fs::weakly_canonical(programFolder, error);
  if (error || fs::weakly_canonical(candidate, error).parent_path() != folder || error) return false;
  const fs::perms perms = fs::status(candidate, error).permissions();
  return !error && (perms & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) != fs::perms::none;
}

}  // namespace

std::optional<std::vector<std::string>> ShellOpenArgv(std::string_view file, std::string_view parameters,
                                                      const fs::path& programFolder) {
  if (file.empty() || file.front() == '-') return std::nullopt;
  const fs::path path(file);
  const fs::path inFolder = path.is_absolute() ? path : programFolder / path;
  if (IsProgramOfFolder(inFolder, programFolder)) {
    std::vector<std::string> argv{inFolder.string()};
    if (!parameters.empty()) argv.emplace_back(parameters);
    return argv;
  }
  std::error_code error;
  if ((path.is_absolute() && fs::exists(path, error)) || IsWebAddress(file)) {
    return std::vector<std::string>{"xdg-open", std::string(file)};
  }
  return std::nullopt;
}

bool ShellOpenIn(std::string_view file, std::string_view parameters, const fs::path& programFolder) {
  const std::string shown(file);
  const auto argv = ShellOpenArgv(file, parameters, programFolder);
  if (!argv) {
    Log(kLogError, "ShellOpen: %s refused (not a program of the program folder, an existing path or a web address)",
        shown.c_str());
    return false;
  }
  platform::sys::StartOptions options;
  options.output = platform::sys::ChildOutput::Discard;
  auto child = platform::sys::ChildProcess::Start(*argv, options);
  if (!child) {
    Log(kLogError, "ShellOpen: %s could not start: %s", (*argv)[0].c_str(), child.error().text.c_str());
    return false;
  }
  child->Release();
  return true;
}

void ShellOpen(std::string_view file, std::string_view parameters) {
  (void)ShellOpenIn(file, parameters, platform::sys::ProgramFolder());
}
