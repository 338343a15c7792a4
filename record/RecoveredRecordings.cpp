#include "record/RecoveredRecordings.h"

#include <cstdio>
#include <system_error>

#include "platform/sys/FileSystem.h"

namespace fs = std::filesystem;

std::string RecoveredFileName(const SYSTEMTIME& localTime, std::string_view extension, int copy) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d：%02d：%02d：", localTime.wYear, localTime.wMonth,
                localTime.wDay, localTime.wHour, localTime.wMinute, localTime.wSecond);
  std::string name = stamp;
  if (copy > 1) name += "(" + std::to_string(copy) + ")";
  name += extension;
  return name;
}

std::vector<fs::path> MoveUnderRecoveredNames(const fs::path& videoFolder, const std::vector<fs::path>& files) {
  std::vector<fs::path> moved;
  if (videoFolder.empty()) return moved;
  for (const fs::path& file : files) {
    const auto facts = platform::sys::GetFileFacts(file, platform::sys::Links::DontFollow);
    if (!facts) continue;
    const SYSTEMTIME written = ToSystemTime(facts->lastWrite, TimeZone::Local);
    // The rename itself refuses a taken name, so a file that appears meanwhile keeps its place.
    for (int copy = 1; copy < 10000; ++copy) {
      const fs::path target = videoFolder / RecoveredFileName(written, file.extension().string(), copy);
      const auto renamed = platform::sys::RenameNoReplace(file, target);
      if (renamed) {
        moved.push_back(target);
        break;
      }
      if (renamed.error().code != static_cast<int>(ERROR_ALREADY_EXISTS)) break;
    }
  }
  return moved;
}
