#include "platform/sys/SystemFacts.h"

#include <sys/utsname.h>
#include <unistd.h>

#include "platform/sys/TextFile.h"

namespace platform::sys {

std::string KernelDescription() {
  utsname names{};
  if (uname(&names) != 0) return "Linux";
  return std::string(names.sysname) + " " + names.release + " " + names.machine;
}

std::string OsReleaseValue(std::string_view fileText, std::string_view key) {
  std::string value;
  ForEachLine(fileText, [&](std::string_view line) {
    if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != '=') return;
    line.remove_prefix(key.size() + 1);
    value.clear();
    // Values follow shell quoting: either bare, or in single or double quotes with
    // backslash escapes inside double quotes.
    const char quote = (!line.empty() && (line.front() == '"' || line.front() == '\'')) ? line.front() : '\0';
    if (quote) line.remove_prefix(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (quote && line[i] == quote) break;
      if (quote == '"' && line[i] == '\\' && i + 1 < line.size()) ++i;
      value.push_back(line[i]);
    }
  });
  return value;
}

std::string DistributionName() {
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    const std::string text = ReadWholeFile(path);
    if (!text.empty()) return OsReleaseValue(text, "PRETTY_NAME");
  }
  return {};
}

int CpuCount() {
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

}  // namespace platform::sys
