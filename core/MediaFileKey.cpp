#include "core/MediaFileKey.h"

#include <cstdio>
#include <fstream>

#include "core/PlainFile.h"
#include "platform/base/Md5.h"
#include "platform/base/Tick.h"
#include "platform/sys/FileSystem.h"

std::string MakeFileKey(const std::filesystem::path& path) {
  const auto facts = platform::sys::GetFileFacts(path);
  // Only a regular file is read: opening a FIFO would wait for a writer forever.
  if (!facts || !IsPlainFile(path)) return {};
  if (!std::ifstream(path, std::ios::binary)) return {};

  const SYSTEMTIME written = ToSystemTime(facts->lastWrite, TimeZone::Local);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "_%04d%02d%02d %02d:%02d:%02d_%llu", written.wYear, written.wMonth, written.wDay,
                written.wHour, written.wMinute, written.wSecond, static_cast<unsigned long long>(facts->size));
  const std::string text = path.string() + stamp;

  return platform::Md5Hex(text);
}
