// Millisecond clocks and sleeping, with the Win32 names. Any thread.
#pragma once

#include <chrono>

#include "platform/base/WinTypes.h"

// Milliseconds since an arbitrary start, from a monotonic clock; wraps after 49.7 days like
// the Windows counter, so compare with unsigned subtraction.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
void Sleep(DWORD milliseconds);

// Local wall-clock time split as the Windows SYSTEMTIME record.
struct SYSTEMTIME {
  WORD wYear = 0;
  WORD wMonth = 0;
  WORD wDayOfWeek = 0;
  WORD wDay = 0;
  WORD wHour = 0;
  WORD wMinute = 0;
  WORD wSecond = 0;
  WORD wMilliseconds = 0;
};
void GetLocalTime(SYSTEMTIME* out);

// A wall-clock instant (a file time, for example) split as SYSTEMTIME in either zone.
enum class TimeZone { Local, Utc };
SYSTEMTIME ToSystemTime(std::chrono::system_clock::time_point time, TimeZone zone);
