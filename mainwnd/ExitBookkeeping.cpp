#include "mainwnd/ExitBookkeeping.h"

#include <cstdio>

#include "core/db/ConfigKeys.h"

std::string FormatExitTime(const SYSTEMTIME& time) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour,
                time.wMinute, time.wSecond);
  return text;
}

void RecordCleanExit() {
  SetExitState(TRUE);
  SYSTEMTIME now;
  GetLocalTime(&now);
  SetLastExitTime(FormatExitTime(now));
}
