/*
 * Wraps POSIX calls that make, fill, swap and flush files and folders, and turns their errno
 * values into Win32 error results. A new file goes through Create, then Write as often as needed,
 * then Finish. The other functions work on paths alone and keep no state between calls.
 */
#include "platform/sys/SafeFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/sys/Win32Error.h"

namespace platform::sys {

namespace {

Unexpected Errno(const std::string& what, int code) {
  // EINVAL is how renameat2 reports a file system that cannot exchange, so it maps to
  // ERROR_NOT_SUPPORTED along with ENOSYS.
  const DWORD win32 = code == EEXIST ? ERROR_FILE_EXISTS : code == EINVAL || code == ENOSYS ? ERROR_NOT_SUPPORTED
                                                                                           : Win32ErrorFromErrno(code);
  return MakeError(static_cast<int>(win32), what + ": " + std::strerror(code));
}

}  // namespace

Result<NewFile> NewFile::Create(const std::filesystem::path& path, unsigned mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0777);
  if (fd < 0) return Errno("create " + path.string(), errno);
  // The process umask must not take away what the package asked for.
  ::fchmod(fd, mode & 0777);
  return NewFile(UniqueFd(fd));
}

Result<void> NewFile::Write(const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(m_fd.Get(), p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Errno("write", errno);
    }
    // A write may take only part: if 4096 of 10000 bytes went out, the next round starts at byte
    // 4096 with 5904 left.
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

Result<void> NewFile::Finish() {
  if (::fsync(m_fd.Get()) != 0) return Errno("fsync", errno);
  m_fd.Reset();
  return {};
}

Result<void> ExchangePaths(const std::filesystem::path& a, const std::filesystem::path& b) {
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0)
    return Errno("exchange " + a.string() + " and " + b.string(), errno);
  return {};
}

Result<void> SyncFileSystem(const std::filesystem::path& path) {
  // With O_DIRECTORY the path must name a folder; a plain file fails here.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Errno("open " + path.string(), errno);
  UniqueFd owned(fd);
  if (::syncfs(fd) != 0) return Errno("syncfs " + path.string(), errno);
  return {};
}

Result<void> EnsurePrivateFolder(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return Errno("mkdir " + path.string(), errno);
  // Owner and mode are checked and changed through this descriptor, so swapping the path in
  // between cannot redirect them to another folder.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Errno("open " + path.string(), errno);
  UniqueFd owned(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Errno("stat " + path.string(), errno);
  if (st.st_uid != ::getuid()) return MakeError(static_cast<int>(ERROR_ACCESS_DENIED), path.string() + " belongs to another user");
  if ((st.st_mode & 0777) != 0700 && ::fchmod(fd, 0700) != 0) return Errno("chmod " + path.string(), errno);
  return {};
}

// Making an entry needs search permission on the folder as well as write permission.
bool CanWriteFolder(const std::filesystem::path& path) { return ::access(path.c_str(), W_OK | X_OK) == 0; }

}  // namespace platform::sys
