/*
 * Works out folders from the environment, the account database and /proc, anew on each call with
 * nothing cached. DocumentsFolder joins the pieces: it takes the home folder, finds the
 * configuration folder, has the text of user-dirs.dirs parsed and falls back to "Documents" when
 * no usable assignment comes out. An empty path or an empty optional carries "not known" from one
 * step to the next.
 */
#include "platform/sys/Folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sys/Processes.h"
#include "platform/sys/TextFile.h"

namespace fs = std::filesystem;

namespace platform::sys {
namespace {

constexpr std::string_view kDocumentsKey = "XDG_DOCUMENTS_DIR";

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// One value of the form "$HOME/rest" or "/absolute", quoted, backslash escapes removed.
std::optional<fs::path> ParseValue(std::string_view text, const fs::path& home) {
  if (text.empty() || text.front() != '"') return std::nullopt;
  text.remove_prefix(1);
  fs::path base;
  constexpr std::string_view kHome = "$HOME";
  // The character after $HOME has to end the name, so "$HOMEWORK/x" is not taken for the home
  // folder and is refused below.
  if (text.starts_with(kHome) && (text.size() == kHome.size() || text[kHome.size()] == '/' || text[kHome.size()] == '"')) {
    if (home.empty()) return std::nullopt;
    base = home;
    text.remove_prefix(kHome.size());
  } else if (text.empty() || text.front() != '/') {
    return std::nullopt;  // relative paths are not allowed by the format
  }
  std::string rest;
  bool closed = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      // An escaped quote is added to the value here and so does not close it.
      rest.push_back(text[++i]);
    } else if (text[i] == '"') {
      closed = true;
      break;
    } else {
      rest.push_back(text[i]);
    }
  }
  if (!closed) return std::nullopt;
  // Appending an absolute path would replace base, so the leading slash goes first: home "/home/u"
  // and rest "/Docs" give "/home/u/Docs".
  fs::path result = base.empty() ? fs::path(rest) : base / fs::path(rest).relative_path();
  result = result.lexically_normal();
  if (result.has_filename() || result == result.root_path()) return result;
  return result.parent_path();  // drop a trailing separator
}

fs::path ConfigFolder(const fs::path& home) {
  // XDG ignores a relative value.
  if (const char* value = std::getenv("XDG_CONFIG_HOME"); value && value[0] == '/') return value;
  return home.empty() ? fs::path() : home / ".config";
}

}  // namespace

fs::path HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when the system states no limit, hence the fallback size. The strings of
  // entry point into this buffer, so pw_dir is copied into the returned path before it goes.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return {};
}

std::optional<fs::path> DocumentsFolderFromUserDirs(std::string_view fileText, const fs::path& home) {
  std::optional<fs::path> result;
  ForEachLine(fileText, [&](std::string_view line) {
    line = SkipBlanks(line);
    if (!line.starts_with(kDocumentsKey)) return;
    line = SkipBlanks(line.substr(kDocumentsKey.size()));
    // The prefix test alone would also accept a longer key; for "XDG_DOCUMENTS_DIR_OLD=" the next
    // character is "_", and the line is skipped.
    if (line.empty() || line.front() != '=') return;
    // A later assignment wins, as it does when a shell reads the file.
    if (auto value = ParseValue(SkipBlanks(line.substr(1)), home)) result = std::move(value);
  });
  return result;
}

fs::path DocumentsFolder() {
  const fs::path home = HomeFolder();
  if (home.empty()) return {};
  const fs::path config = ConfigFolder(home);
  if (auto named = DocumentsFolderFromUserDirs(ReadWholeFile(config / "user-dirs.dirs"), home)) return *named;
  return home / "Documents";
}

fs::path ProgramPath() {
  std::error_code ec;
  const fs::path link = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  // A file replaced since the start (by an update) is marked; the folder holds the new one.
  return ExecutablePathFromLink(link.string());
}

fs::path ProgramFolder() { return ProgramPath().parent_path(); }

}  // namespace platform::sys
