#include "media/src/EngineLog.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

#include "platform/base/Utf.h"
#include "platform/sys/Folders.h"

namespace fs = std::filesystem;

namespace tramino {
namespace {

constexpr std::size_t kMaxLineBytes = 1999;

struct FileClose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

struct LogState {
  std::mutex lock;
  // Guarded by lock:
  std::unique_ptr<std::FILE, FileClose> file;
};

LogState& State() {
  static LogState state;
  return state;
}

// Read on every line without the file's lock: the sink has a lock of its own.
std::atomic<LogSink> s_sink{nullptr};

const char* LevelWord(int level) {
  switch (level) {
    case kLogWarning: return "Warnning";  // the word the log has always carried
    case kLogInfo: return "Info";
    case kLogDebug: return "Debug";
    default: return "Error";
  }
}

}  // namespace

fs::path LogFilePath() {
  const fs::path documents = platform::sys::DocumentsFolder();
  if (documents.empty()) return {};
  return documents / "VelmarWeiKe" / "log" / "Tramino.log";
}

void SetLogSink(LogSink sink) {
  LogState& state = State();
  std::lock_guard guard(state.lock);
  s_sink = sink;
  if (sink) state.file.reset();
}

void OpenLog() {
  LogState& state = State();
  std::lock_guard guard(state.lock);
  if (state.file || s_sink) return;
  const fs::path path = LogFilePath();
  if (path.empty()) return;
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  state.file.reset(std::fopen(path.c_str(), "ab"));
}

void CloseLog() {
  LogState& state = State();
  std::lock_guard guard(state.lock);
  state.file.reset();
}

bool IsLogOpen() {
  LogState& state = State();
  std::lock_guard guard(state.lock);
  return state.file != nullptr;
}

std::string FormatLogLine(int level, const char* format, std::va_list args) {
  std::string line = "[Tramino]:";
  line += LevelWord(level);
  line += '-';
  std::va_list copy;
  va_copy(copy, args);
  const int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (needed > 0) {
    std::string message(static_cast<std::size_t>(needed) + 1, '\0');
    std::vsnprintf(message.data(), message.size(), format, args);
    message.resize(static_cast<std::size_t>(needed));
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
    line += message;
  }
  if (line.size() > kMaxLineBytes) line = std::string(platform::Utf8Prefix(line, kMaxLineBytes));
  return line;
}

void LogLine(int level, const char* format, ...) {
  if (!format) return;
  std::va_list args;
  va_start(args, format);
  std::string line = FormatLogLine(level, format, args);
  va_end(args);
  if (const LogSink sink = s_sink) {
    // The level of the word the line carries.
    sink(level >= kLogError && level <= kLogDebug ? level : kLogError, line.c_str());
    return;
  }
  line += '\n';
  LogState& state = State();
  std::lock_guard guard(state.lock);
  if (!state.file) return;
  std::fwrite(line.data(), 1, line.size(), state.file.get());
  std::fflush(state.file.get());
}

}  // namespace tramino
