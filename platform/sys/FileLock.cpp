#include "platform/sys/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/sys/Win32Error.h"

namespace fs = std::filesystem;

namespace platform::sys {
namespace {

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

// A folder that only this user can reach: nobody else may then swap a lock file for a link
// or hold a lock file open to block us.
Result<void> CheckPrivateFolder(const fs::path& folder) {
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0) return ErrnoError(errno, "lstat", folder.string());
  if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    return MakeError(static_cast<int>(ERROR_ACCESS_DENIED),
                     "lock folder " + folder.string() + " is not this user's private folder");
  }
  return {};
}

}  // namespace

Result<fs::path> LockFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
    const fs::path folder(runtime);
    if (CheckPrivateFolder(folder)) return folder;
  }
  std::error_code ec;
  fs::path temp = fs::temp_directory_path(ec);
  if (ec) return MakeError(static_cast<int>(ERROR_PATH_NOT_FOUND), "no temporary folder: " + ec.message());
  const fs::path folder = temp / ("velmar-" + std::to_string(getuid()));
  if (mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST) return ErrnoError(errno, "mkdir", folder.string());
  if (Result<void> ok = CheckPrivateFolder(folder); !ok) return Unexpected{ok.error()};
  return folder;
}

Result<FileLock> FileLock::OpenNamed(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) {
    return MakeError(static_cast<int>(ERROR_INVALID_PARAMETER),
                     "lock name \"" + std::string(name) + "\" is no file name");
  }
  Result<fs::path> folder = LockFolder();
  if (!folder) return Unexpected{folder.error()};
  return OpenFile(*folder / std::string(name));
}

Result<FileLock> FileLock::OpenFile(const fs::path& path) {
  UniqueFd fd(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kOwnerOnly));
  if (!fd.IsValid()) return ErrnoError(errno, "open", path.string());
  struct stat st {};
  if (fstat(fd.Get(), &st) != 0) return ErrnoError(errno, "fstat", path.string());
  if (!S_ISREG(st.st_mode)) {
    return MakeError(static_cast<int>(ERROR_ACCESS_DENIED), "lock file " + path.string() + " is not a regular file");
  }
  // A file left by an older build with wider rights is narrowed; one we do not own is
  // used as it is (the folder check keeps such files out of the lock folder).
  if (st.st_uid == getuid() && (st.st_mode & 07777) != kOwnerOnly) fchmod(fd.Get(), kOwnerOnly);
  return FileLock(std::move(fd), path);
}

Result<void> FileLock::Lock() {
  while (flock(m_fd.Get(), LOCK_EX) != 0) {
    if (errno != EINTR) return ErrnoError(errno, "flock", m_path.string());
  }
  return {};
}

Result<bool> FileLock::TryLock() {
  while (flock(m_fd.Get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return false;
    if (errno != EINTR) return ErrnoError(errno, "flock", m_path.string());
  }
  return true;
}

void FileLock::Unlock() { flock(m_fd.Get(), LOCK_UN); }

}  // namespace platform::sys
