// The program's daily log: one UTF-16LE text file per local calendar day in "<folder>/log/",
// named "YYYY-MM-DD.log", each line stamped with the local time and a level marker.
//
// Text is UTF-8 in the program; it becomes UTF-16 only on its way into the file. Every line
// is on disk (in the system's hands) when the call returns, so a process that is killed right
// after still leaves its last words behind.
//
// Thread: any. Writers are serialised, so lines of several threads never interleave and
// none is dropped because another thread was writing at the same moment.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/base/Tick.h"
#include "platform/base/WinTypes.h"

// Levels of the lines the program writes; any other value is written as information.
enum LogLevel : int {
  kLogWarning = 0,
  kLogError = 1,
  kLogInfo = 2,
};

// Sets the log folder to "<folder>/log/" (the program folder when `folder` is empty) and
// creates its last level only: a folder whose parent is missing is not made, and the lines
// are dropped until a later LogInit succeeds. TRUE when the log folder exists afterwards.
// From the first call on, the platform layer's reports (platform/base/Diagnostic.h) are
// lines of this log.
BOOL LogInit(const std::filesystem::path& folder);

// Appends one line (trailing white space of the message removed). FALSE when the line could
// not be written; it is then lost, and nobody is told.
BOOL LogWrite(int level, std::string_view message);

// printf-style forms of LogWrite; the format text belongs to the program, never to input.
BOOL Log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
BOOL LogInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A line handed over by the media engine (its levels: 1 error, 2 warning, 3 info, 4 debug),
// written like any other, so that the engine's lines reach the day's file in its encoding.
// The engine takes it as its log callback before it starts.
void LogEngineLine(std::int32_t level, const char* line);

// The clock that stamps the lines and picks the day's file; an empty function restores the
// local wall clock. For tests that need a fixed time or a midnight.
using LogClock = std::function<SYSTEMTIME()>;
void SetLogClock(LogClock clock);
