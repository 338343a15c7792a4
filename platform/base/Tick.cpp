#include "platform/base/Tick.h"

#include <chrono>
#include <ctime>
#include <thread>

ULONGLONG GetTickCount64() {
  using namespace std::chrono;
  return static_cast<ULONGLONG>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

SYSTEMTIME ToSystemTime(std::chrono::system_clock::time_point time, TimeZone zone) {
  using namespace std::chrono;
  // Floor, not truncation, so that instants before 1970 keep a millisecond part in 0..999.
  const auto seconds = floor<std::chrono::seconds>(time);
  const auto ms = duration_cast<milliseconds>(time - seconds).count();
  const std::time_t t = system_clock::to_time_t(seconds);
  std::tm parts{};
  if (zone == TimeZone::Local) {
    localtime_r(&t, &parts);
  } else {
    gmtime_r(&t, &parts);
  }
  SYSTEMTIME out;
  out.wYear = static_cast<WORD>(parts.tm_year + 1900);
  out.wMonth = static_cast<WORD>(parts.tm_mon + 1);
  out.wDayOfWeek = static_cast<WORD>(parts.tm_wday);
  out.wDay = static_cast<WORD>(parts.tm_mday);
  out.wHour = static_cast<WORD>(parts.tm_hour);
  out.wMinute = static_cast<WORD>(parts.tm_min);
  out.wSecond = static_cast<WORD>(parts.tm_sec);
  out.wMilliseconds = static_cast<WORD>(ms);
  return out;
}

void GetLocalTime(SYSTEMTIME* out) { *out = ToSystemTime(std::chrono::system_clock::now(), TimeZone::Local); }
