// FFmpeg's own messages in the engine log. FFmpeg calls back on whichever thread is working
// (decoders, encoders, muxers, the writer and capture threads), so everything here is shared
// under one lock, except a message still arriving in pieces, which belongs to its thread.
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "media/src/EngineLog.h"

namespace tramino {
namespace {

using Clock = std::chrono::steady_clock;

// Anything FFmpeg says per frame must not fill the log: at most this many lines a window.
constexpr int kMaxLinesPerWindow = 20;
constexpr auto kWindow = std::chrono::minutes(1);
// A message that never ends its line is written once it is this long.
constexpr std::size_t kMaxMessageBytes = 1500;

int EngineLevel(int ffmpegLevel) {
  if (ffmpegLevel <= AV_LOG_ERROR) return kLogError;
  if (ffmpegLevel <= AV_LOG_WARNING) return kLogWarning;
  if (ffmpegLevel <= AV_LOG_INFO) return kLogInfo;
  return kLogDebug;
}

// Folds repeats into a count and holds back what goes past the window's share.
class FfmpegLogFilter {
 public:
  void Accept(int level, const std::string& text) {
    std::lock_guard guard(m_lock);
    if (level == m_lastLevel && text == m_last) {
      ++m_repeats;
      return;
    }
    WriteRepeats();
    m_last = text;
    m_lastLevel = level;
    const Clock::time_point now = Clock::now();
    if (now - m_windowStart >= kWindow) {
      if (m_leftOut > 0) LogLine(kLogWarning, "FFmpeg: %d more messages were left out", m_leftOut);
      m_windowStart = now;
      m_linesInWindow = 0;
      m_leftOut = 0;
    }
    if (m_linesInWindow >= kMaxLinesPerWindow) {
      if (m_leftOut++ == 0) {
        LogLine(kLogWarning, "FFmpeg: more than %d messages within a minute; the rest of it is left out",
                kMaxLinesPerWindow);
      }
      return;
    }
    ++m_linesInWindow;
    LogLine(level, "%s", text.c_str());
  }

 private:
  void WriteRepeats() {
    if (m_repeats == 0) return;
    LogLine(m_lastLevel, "FFmpeg: the message before came %d more times", m_repeats);
    m_repeats = 0;
  }

  std::mutex m_lock;
  // Guarded by m_lock:
  std::string m_last;
  int m_lastLevel = 0;
  int m_repeats = 0;
  Clock::time_point m_windowStart{};
  int m_linesInWindow = 0;
  int m_leftOut = 0;
};

FfmpegLogFilter& Filter() {
  // Never destroyed: FFmpeg may call back from any thread until the process has ended.
  static auto* filter = new FfmpegLogFilter;
  return *filter;
}

// The name FFmpeg gives the object that speaks ("mp3", "libx264", "swresample"), without the
// address FFmpeg's own output adds, so that the same message from two objects reads the same.
const char* SpeakerName(void* context) {
  if (!context) return nullptr;
  const AVClass* avClass = *static_cast<const AVClass* const*>(context);
  return avClass && avClass->item_name ? avClass->item_name(context) : nullptr;
}

void OnFfmpegLog(void* context, int level, const char* format, std::va_list args) {
  if (!format) return;
  // The bits above the level are colour hints for a terminal.
  const int plain = level < 0 ? level : level & 0xff;
  if (plain > av_log_get_level()) return;

  // FFmpeg writes some messages in pieces; a line is a message once its line end arrives.
  thread_local std::string t_message;
  thread_local int t_level = 0;
  if (t_message.empty()) {
    const char* name = SpeakerName(context);
    t_message = name ? "FFmpeg " + std::string(name) + ": " : "FFmpeg: ";
    t_level = plain;
  }
  std::va_list copy;
  va_copy(copy, args);
  const int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (needed > 0) {
    const std::size_t start = t_message.size();
    t_message.resize(start + static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(t_message.data() + start, static_cast<std::size_t>(needed) + 1, format, args);
    t_message.resize(start + static_cast<std::size_t>(needed));
  }
  const bool lineEnded = !t_message.empty() && (t_message.back() == '\n' || t_message.back() == '\r');
  if (!lineEnded && t_message.size() < kMaxMessageBytes) return;
  while (!t_message.empty() && (t_message.back() == '\n' || t_message.back() == '\r')) t_message.pop_back();
  Filter().Accept(EngineLevel(t_level), t_message);
  t_message.clear();
}

}  // namespace

void RouteFfmpegLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    av_log_set_level(AV_LOG_WARNING);
    av_log_set_callback(&OnFfmpegLog);
  });
}

}  // namespace tramino
