// An exclusive lock that the processes of one user share through a lock file. The kernel lets
// go of it when the holding process ends, however it ends, so a holder that crashed or was
// killed never blocks the others.
//
// The lock belongs to the open file, not to a thread: two threads using one FileLock do not
// exclude each other, and locking it twice is no error. Callers that need thread exclusion
// or re-entry build it on top (ProcessLock of core does). Thread: one user at a time.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/base/Result.h"
#include "platform/sys/UniqueFd.h"

namespace platform::sys {

class FileLock {
 public:
  // The lock called `name` in the user's lock folder (LockFolder); the name is a file name:
  // empty names, "." and ".." and names holding a slash are refused (ERROR_INVALID_PARAMETER).
  static Result<FileLock> OpenNamed(std::string_view name);
  // The lock kept in `path`. The file is created readable and writable by its owner only;
  // a symbolic link or anything but a regular file at the path is refused.
  static Result<FileLock> OpenFile(const std::filesystem::path& path);

  FileLock(FileLock&&) noexcept = default;
  FileLock& operator=(FileLock&&) noexcept = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  // Closing the file releases a lock still held.
  ~FileLock() = default;

  // Waits, without a time-out, until this process holds the lock.
  Result<void> Lock();
  // Takes the lock when nobody holds it: true; false when another holder has it.
  Result<bool> TryLock();
  void Unlock();

  const std::filesystem::path& Path() const { return m_path; }

 private:
  FileLock(UniqueFd fd, std::filesystem::path path) : m_fd(std::move(fd)), m_path(std::move(path)) {}

  UniqueFd m_fd;
  std::filesystem::path m_path;
};

// Where named locks live: $XDG_RUNTIME_DIR when the session has one (a folder only this user
// may enter, emptied at logout), else "velmar-<uid>" in the temporary folder, created for
// this user alone. A folder of that name that another user owns, or that others may enter,
// is refused rather than trusted.
Result<std::filesystem::path> LockFolder();

}  // namespace platform::sys
