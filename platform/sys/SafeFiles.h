// File-system steps of an install that must not be turned aside: files made only where nothing
// stands (no link followed), two folders swapped in one step, a file system flushed, and a
// private folder of this user. Any thread.
#pragma once

#include <cstddef>
#include <filesystem>

#include "platform/base/Result.h"
#include "platform/sys/UniqueFd.h"

namespace platform::sys {

// A file made anew: refused (ERROR_FILE_EXISTS) when anything, also a link, holds the path.
class NewFile {
 public:
  static Result<NewFile> Create(const std::filesystem::path& path, unsigned mode);
  Result<void> Write(const void* data, std::size_t size);
  // Flushes the bytes to the disk and closes the file.
  Result<void> Finish();

 private:
  explicit NewFile(UniqueFd fd) : m_fd(std::move(fd)) {}
  UniqueFd m_fd;
};

// Swaps what two paths name, in one step: each process sees either both old or both new.
// ERROR_NOT_SUPPORTED when the file system cannot do that.
Result<void> ExchangePaths(const std::filesystem::path& a, const std::filesystem::path& b);

// Flushes everything written to the file system that holds the path.
Result<void> SyncFileSystem(const std::filesystem::path& path);

// The folder made (with its parents) when missing and then owned by this user with mode 0700.
// Refused when it is a link, not a folder, or someone else's.
Result<void> EnsurePrivateFolder(const std::filesystem::path& path);

// Whether this user may make entries in the folder.
bool CanWriteFolder(const std::filesystem::path& path);

}  // namespace platform::sys
