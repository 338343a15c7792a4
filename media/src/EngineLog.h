// The engine's own log: one line per event, appended to "Tramino.log" in the log folder of
// the suite's data folder. Any thread; lines from different threads never interleave.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <filesystem>
#include <string>

namespace tramino {

enum LogLevel : int { kLogError = 1, kLogWarning = 2, kLogInfo = 3, kLogDebug = 4 };

// <Documents>/VelmarWeiKe/log/Tramino.log; empty when no home folder is known.
std::filesystem::path LogFilePath();

// Where the lines go instead of the file when the program keeps a log of its own; null for
// the file. Setting one closes the file. Any thread.
using LogSink = void (*)(std::int32_t level, const char* line);
void SetLogSink(LogSink sink);

// Opens the file when it is closed and no sink is set (creating the log folder); a failure
// leaves it closed and lines are then lost.
void OpenLog();
void CloseLog();
bool IsLogOpen();

// "[Tramino]:<level word>-<message>", cut to 1999 bytes (at a character boundary). Any
// level other than 1..4 reads "Error".
void LogLine(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
std::string FormatLogLine(int level, const char* format, std::va_list args) __attribute__((format(printf, 2, 0)));

// From the first call on, FFmpeg's own messages come into this log instead of onto standard
// error: warnings and errors only (FFmpeg's log level is set to warnings), identical messages
// in a row folded into a count, and at most 20 lines a minute. FFmpeg keeps one log
// callback for the whole process, so this stays in place for the rest of it: closing the log
// only drops FFmpeg's lines like any others, and nothing is handed back to FFmpeg's own
// output. Any thread; later calls do nothing.
void RouteFfmpegLog();

}  // namespace tramino
