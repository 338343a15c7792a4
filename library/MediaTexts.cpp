#include "library/MediaTexts.h"

#include <cstdio>

#include "platform/base/Tick.h"
#include "platform/sys/FileSystem.h"
#include "platform/ui/shell/FileManager.h"

namespace {

// "1.50" -> "1.5", "2.00" -> "2": trailing zeros, then a trailing point.
std::string TrimDecimals(std::string number) {
  if (number.find('.') == std::string::npos) return number;
  while (!number.empty() && number.back() == '0') number.pop_back();
  if (!number.empty() && number.back() == '.') number.pop_back();
  return number;
}

std::string Printf(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string TimeText(const std::string& path, bool withClock) {
  if (path.empty()) return {};
  const auto facts = platform::sys::GetFileFacts(path);
  if (!facts) return {};
  const SYSTEMTIME t = ToSystemTime(facts->lastWrite, TimeZone::Local);
  char text[64];
  if (withClock) {
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond, t.wMilliseconds);
  } else {
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.wYear, t.wMonth, t.wDay);
  }
  return text;
}

}  // namespace

std::string FormatDuration(long seconds) {
  const long hours = seconds / 3600;
  const long minutes = seconds % 3600 / 60;
  const long rest = seconds % 60;
  char text[64];
  std::snprintf(text, sizeof text, hours < 100 ? "%02ld:%02ld:%02ld" : "%ld:%02ld:%02ld", hours, minutes, rest);
  return text;
}

namespace {

// The size in the largest unit it reaches (K, M, G at 1024 steps), with `decimals` places and
// trailing zeros dropped; plain bytes below 1024. `units` are the byte, K, M and G suffixes.
std::string ScaledSize(long double size, const char* const units[4], const char* format, const char* gFormat) {
  if (size < 1024) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0Lf", size);
    return std::string(text) + units[0];
  }
  if (size < 1048576) return TrimDecimals(Printf(format, static_cast<double>(size / 1024))) + units[1];
  if (size < 1073741824) return TrimDecimals(Printf(format, static_cast<double>(size / 1048576))) + units[2];
  return TrimDecimals(Printf(gFormat, static_cast<double>(size / 1073741824))) + units[3];
}

}  // namespace

std::string FormatFileSize(uint64_t size) {
  static const char* const kUnits[] = {" B", " KB", " MB", " GB"};
  return ScaledSize(static_cast<long double>(size), kUnits, "%.2f", "%.2f");
}

std::string FormatFileSizeShort(int64_t size) {
  static const char* const kUnits[] = {"B", "K", "M", "G"};
  return ScaledSize(static_cast<long double>(size), kUnits, "%.1f", "%.2f");
}

int64_t GetFileSize64(const std::string& path) {
  if (path.empty()) return 0;
  const auto facts = platform::sys::GetFileFacts(path);
  return facts ? static_cast<int64_t>(facts->size) : 0;
}

std::string GetFileDateText(const std::string& path) { return TimeText(path, false); }

std::string GetFileTimeText(const std::string& path) { return TimeText(path, true); }

std::string GetParentFolder(const std::string& path) {
  const std::filesystem::path p(path);
  if (!p.has_relative_path()) return path;
  std::filesystem::path parent = p.parent_path();
  // "/a/b/" names the folder b: its parent is /a.
  if (!p.has_filename()) parent = parent.parent_path();
  return parent.string();
}

void ExplorePath(const std::string& path) {
  if (path.empty()) return;
  // Repeated separators are harmless to the file manager but make a second path for one file.
  const std::string clean = std::filesystem::path(path).lexically_normal().string();
  platform::ui::ShowInFileManager(clean);
}
