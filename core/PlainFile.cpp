#include "core/PlainFile.h"

#include "platform/sys/FileSystem.h"

bool IsPlainFile(const std::filesystem::path& path) {
  const auto facts = platform::sys::GetFileFacts(path);
  return facts && facts->regular;
}
