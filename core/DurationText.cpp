#include "core/DurationText.h"

#include <cstdio>

std::string FormatDurationMs(long long ms) {
  if (ms < 0) ms = 0;
  const long long seconds = ms / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}
