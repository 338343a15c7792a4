#include "core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>

#include "core/TextConvert.h"
#include "platform/base/Diagnostic.h"
#include "platform/sys/Folders.h"

namespace fs = std::filesystem;

namespace {

struct LogState {
  std::mutex lock;
  // Guarded by lock:
  fs::path folder;  // empty until the first LogInit
  LogClock clock;
};

LogState& State() {
  static LogState state;
  return state;
}

struct FileClose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileClose>;

fs::path LogFolderFor(const fs::path& folder) {
  std::string text = (folder.empty() ? platform::sys::ProgramFolder() : folder).string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return fs::path(text) / "log";
}

std::string_view TrimRight(std::string_view text) {
  const std::size_t end = text.find_last_not_of(" \t\r\n\v\f");
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

const char* Marker(int level) {
  switch (level) {
    case kLogWarning: return " warning";
    case kLogError: return " *error*";
    default: return " *******";
  }
}

std::string FormatLine(int level, const SYSTEMTIME& now, std::string_view message) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d_%03d", now.wHour, now.wMinute, now.wSecond,
                now.wMilliseconds);
  std::string line = "【";
  line += stamp;
  line += Marker(level);
  line += "】";
  line += TrimRight(message);
  line += "\r\n";
  return line;
}

std::string VFormat(const char* format, va_list args) {
  va_list again;
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, format, again);
  va_end(again);
  if (size <= 0) return {};
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<std::size_t>(size));
  return text;
}

void WriteDiagnostic(platform::DiagnosticLevel level, std::string_view line) {
  switch (level) {
    case platform::DiagnosticLevel::Warning: LogWrite(kLogWarning, line); break;
    case platform::DiagnosticLevel::Error: LogWrite(kLogError, line); break;
    case platform::DiagnosticLevel::Info: LogWrite(kLogInfo, line); break;
  }
}

BOOL InitLocked(LogState& state, const fs::path& folder) {
  state.folder = LogFolderFor(folder);
  std::error_code ec;
  fs::create_directory(state.folder, ec);
  return fs::is_directory(state.folder, ec) ? TRUE : FALSE;
}

}  // namespace

BOOL LogInit(const fs::path& folder) {
  // The platform layer's own reports come into this log from now on.
  platform::SetDiagnosticSink(&WriteDiagnostic);
  LogState& state = State();
  std::lock_guard lock(state.lock);
  return InitLocked(state, folder);
}

BOOL LogWrite(int level, std::string_view message) {
  LogState& state = State();
  std::lock_guard lock(state.lock);
  if (state.folder.empty()) InitLocked(state, {});

  SYSTEMTIME now;
  if (state.clock) now = state.clock();
  else GetLocalTime(&now);

  char name[32];
  std::snprintf(name, sizeof name, "%4d-%02d-%02d.log", now.wYear, now.wMonth, now.wDay);
  // Append mode never creates the folder, so a missing one drops the line as it should.
  File file(std::fopen((state.folder / name).c_str(), "ab"));
  if (!file) return FALSE;

  std::string bytes;
  // Only a file without any content gets the byte-order mark, so it is written once per file.
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return FALSE;
  if (std::ftell(file.get()) == 0) bytes = "\xFF\xFE";
  bytes += Utf8ToUtf16LeBytes(FormatLine(level, now, message));

  // One write per line: the line reaches the file whole or the call reports failure.
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  return written && std::fclose(file.release()) == 0 ? TRUE : FALSE;
}

BOOL Log(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = VFormat(format, args);
  va_end(args);
  return LogWrite(level, text);
}

BOOL LogInfo(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = VFormat(format, args);
  va_end(args);
  return LogWrite(kLogInfo, text);
}

void LogEngineLine(std::int32_t level, const char* line) {
  if (!line) return;
  switch (level) {
    case 1: LogWrite(kLogError, line); break;
    case 2: LogWrite(kLogWarning, line); break;
    default: LogWrite(kLogInfo, line); break;
  }
}

void SetLogClock(LogClock clock) {
  LogState& state = State();
  std::lock_guard lock(state.lock);
  state.clock = std::move(clock);
}
