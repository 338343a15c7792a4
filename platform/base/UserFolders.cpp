#include "platform/base/UserFolders.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace platform {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Values are either absolute or start with $HOME, as xdg-user-dirs writes them; anything
// else is not a usable folder and is ignored.
std::optional<fs::path> ExpandUserDir(std::string_view value, const std::string& home) {
  constexpr std::string_view kHome = "$HOME";
  if (value.substr(0, kHome.size()) == kHome) {
    if (home.empty()) return std::nullopt;
    std::string rest(value.substr(kHome.size()));
    if (!rest.empty() && rest.front() != '/') return std::nullopt;
    return fs::path(home + rest);
  }
  if (!value.empty() && value.front() == '/') return fs::path(std::string(value));
  return std::nullopt;
}

std::optional<fs::path> DocumentsFromSettingsFile(const std::string& home) {
  std::string configHome = Env("XDG_CONFIG_HOME");
  if (configHome.empty()) {
    if (home.empty()) return std::nullopt;
    configHome = home + "/.config";
  }
  std::ifstream in(fs::path(configHome) / "user-dirs.dirs");
  constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
  std::string line;
  std::optional<fs::path> found;
  while (std::getline(in, line)) {
    std::string_view text(line);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (text.substr(0, kKey.size()) != kKey) continue;
    text.remove_prefix(kKey.size());
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    // The last assignment wins, as when the shell sources the file.
    if (auto path = ExpandUserDir(text, home)) found = std::move(path);
  }
  return found;
}

}  // namespace

fs::path DocumentsFolder() {
  const std::string home = Env("HOME");
  if (auto fromFile = DocumentsFromSettingsFile(home)) return *fromFile;
  if (auto fromEnv = ExpandUserDir(Env("XDG_DOCUMENTS_DIR"), home)) return *fromEnv;
  if (home.empty()) return {};
  return fs::path(home) / "Documents";
}

}  // namespace platform
