#include "core/MediaFileKey.h"

#include <cstdio>
#include <fstream>

#include "platform/base/Tick.h"
#include "platform/sys/FileSystem.h"

// The media engine's digest: the MD5 of the text's strlen bytes, appended to out as 32
// upper-case hexadecimal digits and a terminating zero. Usable before the engine is started.
extern "C" void Tramino_StrTransTo32ByteMd5(const char* text, char* out);

std::string MakeFileKey(const std::filesystem::path& path) {
  const auto facts = platform::sys::GetFileFacts(path);
  if (!facts || facts->kind == platform::sys::EntryKind::Folder) return {};
  if (!std::ifstream(path, std::ios::binary)) return {};

  const SYSTEMTIME written = ToSystemTime(facts->lastWrite, TimeZone::Local);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "_%04d%02d%02d %02d:%02d:%02d_%llu", written.wYear, written.wMonth, written.wDay,
                written.wHour, written.wMinute, written.wSecond, static_cast<unsigned long long>(facts->size));
  const std::string text = path.string() + stamp;

  char digest[33] = {};
  Tramino_StrTransTo32ByteMd5(text.c_str(), digest);
  return digest;
}
