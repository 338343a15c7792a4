/*
 * Reads and changes files through POSIX calls and the standard library, reporting failure as a
 * Windows code, a Result, false or nothing. The functions keep no state between calls and need no
 * order among themselves; what they share is the disk, which another process may change at any
 * moment. Steps that must not be seen half done therefore rest on a single kernel operation, such
 * as renameat2 with a flag or a rename over the old name.
 */
#include "platform/sys/FileSystem.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/sys/Win32Error.h"

namespace fs = std::filesystem;

namespace platform::sys {
namespace {

std::chrono::system_clock::time_point ToTimePoint(const timespec& ts) {
  using namespace std::chrono;
  return system_clock::time_point(duration_cast<system_clock::duration>(seconds(ts.tv_sec) + nanoseconds(ts.tv_nsec)));
}

constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

}  // namespace

bool IsHiddenName(const fs::path& path) {
  fs::path name = path.filename();
  // "/a/.b/" ends in an empty file name, so the name is taken from the parent path "/a/.b", giving
  // ".b".
  if (name.empty()) name = path.parent_path().filename();
  const std::string text = name.string();
  return text.size() > 1 && text[0] == '.' && text != "..";
}

std::optional<FileFacts> GetFileFacts(const fs::path& path, Links links) {
  struct stat st {};
  const int rc = links == Links::Follow ? stat(path.c_str(), &st) : lstat(path.c_str(), &st);
  if (rc != 0) return std::nullopt;
  FileFacts facts;
  if (S_ISDIR(st.st_mode)) {
    facts.kind = EntryKind::Folder;
  } else if (S_ISLNK(st.st_mode)) {
    // Reached only with Links::DontFollow, since stat reports what a link points to.
    facts.kind = EntryKind::Link;
  } else {
    facts.kind = EntryKind::File;
    facts.regular = S_ISREG(st.st_mode);
    facts.size = static_cast<std::uint64_t>(st.st_size);
  }
  facts.hidden = IsHiddenName(path);
  facts.readOnly = (st.st_mode & kAnyWrite) == 0;
  facts.lastWrite = ToTimePoint(st.st_mtim);
  return facts;
}

DWORD CreateFolderWithParents(const fs::path& path) {
  if (path.empty() || path.is_relative()) return ERROR_BAD_PATHNAME;
  struct stat st {};
  // create_directories reports no error for a folder that is already there, so this look
  // beforehand is what tells ERROR_ALREADY_EXISTS from ERROR_SUCCESS.
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS;
  std::error_code ec;
  fs::create_directories(path, ec);
  if (!ec) return ERROR_SUCCESS;
  // Another process may have made it in between; only a folder counts.
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS;
  // A parent that exists as a file is reported by the library as "file exists" for the
  // whole path; Windows calls that a path that cannot be found.
  if (ec == std::errc::file_exists || ec == std::errc::not_a_directory) return ERROR_PATH_NOT_FOUND;
  return Win32ErrorFromErrno(ec.value());
}

bool SetNormalAttributes(const fs::path& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return false;
  if (S_ISLNK(st.st_mode)) return true;
  mode_t wanted = st.st_mode | S_IWUSR;
  if (S_ISDIR(st.st_mode)) wanted |= S_IRUSR | S_IXUSR;
  // An entry that already has the bits needs no chmod, which would fail for a user who does not
  // own it.
  if (wanted == st.st_mode) return true;
  // st_mode also carries the file type; the mask keeps only the permission, set-id and sticky
  // bits.
  return chmod(path.c_str(), wanted & 07777) == 0;
}

Result<std::uint64_t> FreeDiskSpace(const fs::path& path) {
  if (path.empty()) return MakeError(static_cast<int>(ERROR_BAD_PATHNAME), "free space: empty path");
  fs::path probe = path;
  struct statvfs vfs {};
  for (;;) {
    if (statvfs(probe.c_str(), &vfs) == 0) break;
    const int error = errno;
    fs::path parent = probe.parent_path();
    // Only a missing path moves the probe up: for "/data/new/sub" with just "/data" present it
    // tries "/data/new", then "/data". The climb ends at the root, which is its own parent, or
    // when a relative path runs out of parents. The error names the path asked for, not the probe.
    if (error != ENOENT || parent.empty() || parent == probe) return ErrnoError(error, "statvfs", path.string());
    probe = std::move(parent);
  }
  // f_bavail leaves out the blocks reserved for the superuser and counts in units of f_frsize:
  // 1000 blocks of 4096 bytes give 4096000. Widening before the multiplication keeps the product
  // in 64 bits.
  return static_cast<std::uint64_t>(vfs.f_bavail) * static_cast<std::uint64_t>(vfs.f_frsize);
}

Result<void> RenameNoReplace(const fs::path& from, const fs::path& to) {
  // RENAME_NOREPLACE lets the kernel check and rename in one step; a separate existence check
  // would leave a gap for another process.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
    return ErrnoError(errno, "renameat2", from.string() + " -> " + to.string());
  return {};
}

Result<void> ReplaceFileAtomically(const fs::path& path, std::string_view bytes) {
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  // The temporary file sits beside its target because rename cannot cross file systems.
  // "/x/a.conf" gives "/x/.a.conf.XXXXXX", and mkstemp overwrites the X's in place, so temp holds
  // the real name afterwards.
  std::string temp = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return ErrnoError(errno, "mkstemp", temp);
  auto fail = [&](const char* call) {
    // Saved first, as close and unlink may overwrite errno.
    const int code = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return ErrnoError(code, call, temp);
  };
  // The replacement keeps the permission bits of the file it replaces.
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0) return fail("fchmod");
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail("write");
    }
    // write may accept fewer bytes than asked, so the loop goes on from where it stopped.
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  // The data must reach the disk before the rename; otherwise a crash could leave the new name on
  // a file with missing content.
  if (::fsync(fd) != 0) return fail("fsync");
  // From here on the descriptor is gone, so failures only unlink the file instead of calling fail,
  // which would close it a second time.
  if (::close(fd) != 0) {
    const int code = errno;
    ::unlink(temp.c_str());
    return ErrnoError(code, "close", temp);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int code = errno;
    ::unlink(temp.c_str());
    return ErrnoError(code, "rename", path.string());
  }
  // The rename itself is only durable once the folder's entry list is.
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

bool IsWritableFolder(const std::filesystem::path& folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return false;
  // The permission bits say nothing for the superuser or on read-only mounts: a file is made
  // and removed again.
  std::string probe = (folder / ".velmar-write-XXXXXX").string();
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

std::optional<std::filesystem::path> FindInPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path || program.empty() || program.find('/') != std::string::npos) return std::nullopt;
  std::string_view rest(path);
  while (true) {
    const std::size_t colon = rest.find(':');
    // With no colon left, substr takes the whole remainder, so the last folder is tried too.
    // "/usr/bin::/bin" yields an empty middle entry, which is skipped and not read as the current
    // folder.
    const std::string_view folder = rest.substr(0, colon);
    if (!folder.empty()) {
      const std::filesystem::path candidate = std::filesystem::path(folder) / program;
      std::error_code error;
      // Folders can pass the X_OK test as well, where it means they may be entered, hence the
      // regular file check.
      if (std::filesystem::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    if (colon == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(colon + 1);
  }
}

}  // namespace platform::sys
