// Reading a folder one entry at a time, with the facts a file list shows: kind, hidden flag,
// size, creation and last-write time. Hidden means a name that starts with ".". The creation
// time is the file system's birth time where it keeps one, else the last-write time.
// Symbolic links are described by their target (a dangling one is skipped) and marked, so
// that a walk can refuse to descend through them.
// Thread: any; one reader is used by one thread at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/base/Result.h"
#include "platform/sys/FileSystem.h"

namespace platform::sys {

struct DirectoryEntry {
  std::string name;                  // never "." nor ".."
  EntryKind kind = EntryKind::File;  // of the link's target for a link: File or Folder
  bool isLink = false;
  bool hidden = false;
  std::uint64_t size = 0;  // 0 for folders
  std::chrono::system_clock::time_point created;
  std::chrono::system_clock::time_point lastWrite;
};

class DirectoryReader {
 public:
  // Fails with ERROR_PATH_NOT_FOUND (3) for a missing folder, ERROR_ACCESS_DENIED (5) when it
  // may not be read, ERROR_DIRECTORY (267) for a path that is no folder.
  static Result<DirectoryReader> Open(const std::filesystem::path& folder);

  DirectoryReader(DirectoryReader&&) noexcept;
  DirectoryReader& operator=(DirectoryReader&&) noexcept;
  ~DirectoryReader();

  // The next entry; false at the end. An entry that vanished between being listed and being
  // described is skipped, as it would be had the walk come a moment later.
  bool Next(DirectoryEntry& out);

 private:
  struct Impl;
  explicit DirectoryReader(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

}  // namespace platform::sys
