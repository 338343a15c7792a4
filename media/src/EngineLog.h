// The engine's own log: one line per event, appended to "Tramino.log" in the log folder of
// the suite's data folder. Any thread; lines from different threads never interleave.
#pragma once

#include <cstdarg>
#include <filesystem>
#include <string>

namespace tramino {

enum LogLevel : int { kLogError = 1, kLogWarning = 2, kLogInfo = 3, kLogDebug = 4 };

// <Documents>/VelmarWeiKe/log/Tramino.log; empty when no home folder is known.
std::filesystem::path LogFilePath();

// Opens the file when it is closed (creating the log folder); a failure leaves it closed
// and lines are then lost.
void OpenLog();
void CloseLog();
bool IsLogOpen();

// "[Tramino]:<level word>-<message>", cut to 1999 bytes (at a character boundary). Any
// level other than 1..4 reads "Error".
void LogLine(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
std::string FormatLogLine(int level, const char* format, std::va_list args) __attribute__((format(printf, 2, 0)));

}  // namespace tramino
