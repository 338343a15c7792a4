#include "core/MediaFileNames.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>

#include "core/db/ConfigKeys.h"
#include "core/FileUtils.h"
#include "core/MediaFileKey.h"
#include "core/db/SqliteDb.h"
#include "platform/base/AsciiCase.h"
#include "platform/base/Tick.h"
#include "platform/base/Utf.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kListVideoExts[] = {".av",   ".avi", ".dav", ".h264", ".mkv", ".mov", ".mp4", ".mpg",
                                               ".rmvb", ".rm",  ".flv", ".wmv",  ".asf", ".m4v", ".mpeg"};
constexpr std::string_view kVideoExts[] = {".av",  ".avi", ".dav", ".h264", ".mkv",  ".mov", ".mp4",
                                           ".mpg", ".mpk", ".mts", ".rec",  ".rmvb", ".rm",  ".flv",
                                           ".wmv", ".asf", ".m4v", ".mpeg", ".dat",  ".3gp", ".vob"};
constexpr std::string_view kPictureExts[] = {".bmp", ".jpg", ".jpeg", ".jpe", ".tiff", ".gif", ".png"};
constexpr std::string_view kAudioExts[] = {".mp3", ".wav", ".aac", ".wma", ".ac3", ".pcm", ".m4a"};
constexpr std::string_view kDocumentExts[] = {".doc", ".docx", ".ppt", ".pptx", ".xls", ".xlsx"};
constexpr std::string_view kOutputExts[] = {".avi", ".mp4", ".flv", ".wmv"};

constexpr char kCacheFolderName[] = ".VMWK";
constexpr std::uint64_t kSmallestVideo = 65536;
constexpr std::size_t kKeyLength = 32;
constexpr std::size_t kCacheNameLength = 40;
constexpr std::size_t kLongestName = 240;
constexpr std::size_t kLongestError = 255;

template <std::size_t N>
bool ContainsIgnoringCase(const std::string_view (&list)[N], std::string_view ext) {
  for (std::string_view known : list) {
    if (EqualsIgnoringAsciiCase(known, ext)) return true;
  }
  return false;
}

// The text from the last dot of the file name on; empty when the name has no dot.
std::string ExtensionOf(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(fileName.substr(dot));
}

std::string ExtensionOfPath(const fs::path& path) { return ExtensionOf(path.filename().string()); }

// Length as the user sees it counted: UTF-16 units, as the texts' limits were set in.
std::size_t TextLength(std::string_view text) { return platform::Utf8ToUtf16(text).size(); }

std::string FormatTime(const SYSTEMTIME& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond, t.wMilliseconds);
  return text;
}

bool NameTaken(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

fs::path CompanionPath(const fs::path& media, const char* suffix) {
  const std::string key = MakeFileKey(media);
  if (key.empty()) return {};
  const fs::path cache = GetMediaCacheFolder();
  if (cache.empty()) return {};
  return cache / (key + suffix);
}

// Guarded by g_messagesLock:
std::mutex g_messagesLock;
MessageTextLookup g_messages;

std::string Message(const char* key, const char* english) {
  {
    std::lock_guard<std::mutex> hold(g_messagesLock);
    if (g_messages) {
      std::string text = g_messages(key);
      if (!text.empty()) return text;
    }
  }
  return english;
}

std::string CheckText(std::string_view text, bool emptyAllowed, std::string_view refused) {
  if (text.empty()) {
    return emptyAllowed ? std::string() : Message("str_msg_nameempty", "File name should not be empty!");
  }
  if (TextLength(text) > kLongestName) return Message("str_msg_namelong", "File name is too long!");
  if (text.find_first_of(refused) != std::string_view::npos) {
    return Message("str_msg_namechar", "Should not contain special character  \\/:*?>{}[]");
  }
  return {};
}

}  // namespace

BOOL IsListVideoExt(std::string_view ext) { return ContainsIgnoringCase(kListVideoExts, ext); }

BOOL IsVideoExt(std::string_view ext) { return ContainsIgnoringCase(kVideoExts, ext); }

BOOL IsVideoFile(const fs::path& path) {
  return ContainsIgnoringCase(kVideoExts, ExtensionOfPath(path)) && GetFileSize32(path) > kSmallestVideo;
}
BOOL IsPictureFile(const fs::path& path) { return ContainsIgnoringCase(kPictureExts, ExtensionOfPath(path)); }
BOOL IsAudioFile(const fs::path& path) { return ContainsIgnoringCase(kAudioExts, ExtensionOfPath(path)); }
BOOL IsDocumentFile(const fs::path& path) { return ContainsIgnoringCase(kDocumentExts, ExtensionOfPath(path)); }

BOOL IsCacheVideoName(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return TextLength(name) == kCacheNameLength && IsListVideoExt(ExtensionOf(name));
}

fs::path GetMediaCacheFolder() {
  // The leading dot is what hides the folder here; there is no attribute to set.
  return GetDocumentsFolder(kCacheFolderName, FolderCreation::IfMissing);
}

std::string GetMediaKey(const std::string& pathOrKey, BOOL keyAllowed) {
  if (keyAllowed && TextLength(pathOrKey) == kKeyLength) return pathOrKey;
  return MakeFileKey(pathOrKey);
}

fs::path GetThumbnailPath(const fs::path& media) { return CompanionPath(media, ".jpg"); }
fs::path GetInfoFilePath(const fs::path& media) { return CompanionPath(media, ".info"); }

BOOL DeleteMediaFile(const fs::path& media) {
  // The companions are found by the file's key, which can only be made while the file is there.
  const fs::path thumbnail = GetThumbnailPath(media);
  const fs::path info = GetInfoFilePath(media);
  BOOL gone = TRUE;
  for (const fs::path& file : {media, thumbnail, info}) {
    if (file.empty() || !IsRegularFile(file)) continue;
    const bool deleted = DeleteFileForce(file);
    if (file == media) gone = deleted;
  }
  GetSqliteDb().DeleteFileAttribute(media.string());
  return gone;
}

BOOL RenameMediaFile(const fs::path& oldPath, const fs::path& newPath, std::string& error) {
  if (!NameTaken(oldPath)) {
    error = std::make_error_code(std::errc::no_such_file_or_directory).message();
    return FALSE;
  }
  // Renaming onto an existing file would silently destroy it.
  if (NameTaken(newPath)) {
    error = std::make_error_code(std::errc::file_exists).message();
    return FALSE;
  }
  std::error_code ec;
  fs::rename(oldPath, newPath, ec);
  if (ec) {
    error = std::string(platform::Utf8Prefix(ec.message(), kLongestError));
    return FALSE;
  }
  TouchFileTime(newPath);
  GetSqliteDb().MoveFileAttribute(oldPath.string(), newPath.string());
  return TRUE;
}

std::string TouchFileTime(const fs::path& path) {
  if (!NameTaken(path)) return {};
  // Whole milliseconds, so that the time set is the time reported.
  const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
  std::error_code ec;
  fs::last_write_time(path, fs::file_time_type::clock::from_sys(now), ec);
  if (ec) return {};
  return FormatTime(ToSystemTime(now, TimeZone::Utc));
}

std::string ReadTextFile(const fs::path& path) {
  // The program's text is UTF-8, as the file is: the bytes are taken whole, so no character
  // is ever cut in two.
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

BOOL WriteTextFile(const fs::path& path, const std::string& text) {
  if (path.empty()) return FALSE;
  if (path.has_parent_path() && !CreateFolder(path.parent_path())) return FALSE;
  if (!text.empty()) return WriteBinaryFile(path, text.data(), text.size()) ? TRUE : FALSE;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  return out ? TRUE : FALSE;
}

fs::path MakeOutputPath(const fs::path& source, int format, const fs::path& folder) {
  fs::path outputFolder = folder;
  if (outputFolder.empty()) {
    std::string savePath = GetSqliteDb().GetConfig(kCfgSavePath);
    // Not set yet: the start-up default.
    if (savePath.empty()) savePath = GetDataFolder(FolderCreation::IfMissing).string();
    outputFolder = fs::path(savePath) / "Output";
    CreateFolder(outputFolder);
  }
  if (source.empty()) return outputFolder;

  const std::string stem = source.stem().string();
  const std::string_view ext =
      format >= 0 && format < static_cast<int>(std::size(kOutputExts)) ? kOutputExts[format] : kOutputExts[0];
  fs::path candidate = outputFolder / (stem + std::string(ext));
  for (int number = 1; NameTaken(candidate); ++number) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "_%03d", number);
    candidate = outputFolder / (stem + suffix + std::string(ext));
  }
  return candidate;
}

std::string MakeOutputName(const fs::path& source, int format, const fs::path& folder) {
  const fs::path path = MakeOutputPath(source, format, folder);
  return source.empty() ? path.string() : path.filename().string();
}

std::string CheckFileName(std::string_view name) { return CheckText(name, false, "\\/:*?\"<>|%~[]{}()^;"); }
std::string CheckAuthorText(std::string_view text) { return CheckText(text, true, "\\/:*?\"<>|+-%#@~;[]{}()^"); }
std::string CheckSubjectText(std::string_view text) { return CheckText(text, true, "\\/:*?\"<>|%#@~;[]{}^"); }

void SetNameCheckMessages(MessageTextLookup lookup) {
  std::lock_guard<std::mutex> hold(g_messagesLock);
  g_messages = std::move(lookup);
}
