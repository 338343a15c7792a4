#include "platform/ui/shell/FileTypeIcon.h"

#include <QIcon>
#include <QMimeDatabase>
#include <QMimeType>
#include <QString>

#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

namespace {

std::vector<std::filesystem::path> IconBaseFolders() {
  std::vector<std::filesystem::path> folders;
  if (const char* home = std::getenv("HOME"); home && *home) {
    folders.emplace_back(std::filesystem::path(home) / ".local/share/icons");
    folders.emplace_back(std::filesystem::path(home) / ".icons");
  }
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  std::istringstream dirs(dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (!dir.empty()) folders.emplace_back(std::filesystem::path(dir) / "icons");
  }
  return folders;
}

// The desktop's theme first; the fallbacks every desktop ships after it.
std::vector<std::string> Themes() {
  static const std::vector<std::string> themes = [] {
    std::vector<std::string> list;
    const std::string desktop = QIcon::themeName().toStdString();
    if (!desktop.empty() && desktop != "Adwaita" && desktop != "hicolor") list.push_back(desktop);
    list.emplace_back("Adwaita");
    list.emplace_back("hicolor");
    return list;
  }();
  return themes;
}

// The icon file of one name: the smallest bitmap size not below `size`, else the largest,
// else a scalable one.
std::filesystem::path FindIconFile(const std::string& name, int size) {
  static const int kSizes[] = {16, 22, 24, 32, 48, 64, 96, 128, 256, 512};
  std::vector<int> order;
  for (int s : kSizes) {
    if (s >= size) order.push_back(s);
  }
  for (auto it = std::rbegin(kSizes); it != std::rend(kSizes); ++it) {
    if (*it < size) order.push_back(*it);
  }
  static const std::vector<std::filesystem::path> bases = IconBaseFolders();
  std::error_code error;
  for (const std::string& theme : Themes()) {
    for (const std::filesystem::path& base : bases) {
      const std::filesystem::path themeFolder = base / theme;
      if (!std::filesystem::is_directory(themeFolder, error)) continue;
      for (int s : order) {
        const std::filesystem::path candidate =
            themeFolder / (std::to_string(s) + "x" + std::to_string(s)) / "mimetypes" / (name + ".png");
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
      }
      const std::filesystem::path scalable = themeFolder / "scalable" / "mimetypes" / (name + ".svg");
      if (std::filesystem::is_regular_file(scalable, error)) return scalable;
    }
  }
  return {};
}

QMimeType MimeOf(const std::filesystem::path& file) {
  static const QMimeDatabase database;  // thread-safe, and costly to open
  std::error_code error;
  const QString name = QString::fromStdString(file.string());
  if (std::filesystem::exists(file, error)) return database.mimeTypeForFile(name);
  return database.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
}

}  // namespace

std::string GetFileMimeType(const std::filesystem::path& file) { return MimeOf(file).name().toStdString(); }

bool IsProgramFile(const std::filesystem::path& file) {
  const QMimeType mime = MimeOf(file);
  static const char* const kPrograms[] = {
      "application/x-executable",  "application/x-sharedlib",       "application/x-pie-executable",
      "application/x-shellscript", "application/x-desktop",         "application/x-ms-dos-executable",
      "application/x-msdownload",  "application/x-perl",            "application/x-ruby",
      "text/x-python",             "text/x-python3",                "application/x-csh",
      "application/x-executable-script", "application/vnd.microsoft.portable-executable",
      "application/x-appimage",    "application/x-java-archive",    "application/x-ms-shortcut",
  };
  for (const char* program : kPrograms) {
    if (mime.inherits(QString::fromLatin1(program))) return true;
  }
  // The type comes from the content for an existing file, so a script under another name is
  // caught too; the executable bit alone says nothing (every file of a FAT stick has it).
  return false;
}

bool IsFileOfMimeType(const std::filesystem::path& file, const std::vector<std::string>& types) {
  const QMimeType mime = MimeOf(file);
  for (const std::string& type : types) {
    if (mime.inherits(QString::fromStdString(type))) return true;
  }
  return false;
}

bool LoadFileTypeIcon(const std::filesystem::path& file, int size, ThumbnailPixels& out) {
  out = {};
  if (size <= 0) return false;
  const QMimeType mime = MimeOf(file);
  const std::string key = mime.name().toStdString() + "@" + std::to_string(size);
  static std::mutex lock;
  static std::map<std::string, ThumbnailPixels> loaded;  // guarded by lock
  {
    std::lock_guard guard(lock);
    if (auto it = loaded.find(key); it != loaded.end()) {
      out = it->second;
      return !out.IsEmpty();
    }
  }
  std::vector<std::string> names{mime.iconName().toStdString(), mime.genericIconName().toStdString()};
  for (const QString& parent : mime.allAncestors()) names.push_back(QString(parent).replace('/', '-').toStdString());
  names.emplace_back("application-x-generic");
  ThumbnailLoad load;
  for (const std::string& name : names) {
    if (name.empty()) continue;
    const std::filesystem::path icon = FindIconFile(name, size);
    if (!icon.empty() && LoadThumbnailPixels(icon, size, load, Transparency::Keep)) break;
    load = {};
  }
  std::lock_guard guard(lock);
  loaded[key] = load.pixels;
  out = load.pixels;
  return !out.IsEmpty();
}
