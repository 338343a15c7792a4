/*
 * Lists a folder one entry per Next call, combining readdir for names with statx for the facts.
 * Open creates the stream and Impl owns it, closing it when the reader goes. Entries that cannot
 * be described are passed over inside Next, so the caller sees complete ones only.
 */
#include "platform/sys/DirectoryReader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/sys/Win32Error.h"

namespace platform::sys {

namespace {

constexpr DWORD kErrorDirectory = 267;  // ERROR_DIRECTORY: the name is no folder

// Seconds and nanoseconds are joined before the cast: 5 s and 250000000 ns give 5.25 s after the
// epoch.
std::chrono::system_clock::time_point ToTimePoint(const struct statx_timestamp& t) {
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(t.tv_sec) +
                                                                      std::chrono::nanoseconds(t.tv_nsec)));
}

}  // namespace

struct DirectoryReader::Impl {
  DIR* dir = nullptr;
  ~Impl() {
    if (dir) closedir(dir);
  }
};

Result<DirectoryReader> DirectoryReader::Open(const std::filesystem::path& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    // Saved at once, because building the message strings may change errno.
    const int error = errno;
    if (error == ENOTDIR) return MakeError(kErrorDirectory, "opendir " + folder.string() + ": not a folder");
    // A search in a missing folder reports the path, not a file, as not found.
    if (error == ENOENT) return MakeError(ERROR_PATH_NOT_FOUND, "opendir " + folder.string() + ": no such folder");
    return ErrnoError(error, "opendir", folder.string());
  }
  auto impl = std::make_unique<Impl>();
  impl->dir = dir;
  return DirectoryReader(std::move(impl));
}

DirectoryReader::DirectoryReader(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
DirectoryReader::DirectoryReader(DirectoryReader&&) noexcept = default;
DirectoryReader& DirectoryReader::operator=(DirectoryReader&&) noexcept = default;
DirectoryReader::~DirectoryReader() = default;

bool DirectoryReader::Next(DirectoryEntry& out) {
  if (!m_impl || !m_impl->dir) return false;
  // The descriptor belongs to the stream and must not be closed here. Looking names up relative to
  // it needs no full path and still works if the folder is renamed meanwhile.
  const int dirFd = dirfd(m_impl->dir);
  for (;;) {
    errno = 0;
    const dirent* found = readdir(m_impl->dir);
    if (!found) return false;
    const char* name = found->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;

    constexpr unsigned kWanted = STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME;
    struct statx self {};
    if (statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT, kWanted, &self) != 0) continue;
    const bool isLink = S_ISLNK(self.stx_mode);
    // For anything but a link, the entry is its own target and one statx call is enough.
    struct statx target = self;
    if (isLink && statx(dirFd, name, AT_STATX_SYNC_AS_STAT, kWanted, &target) != 0) continue;

    out = DirectoryEntry{};
    out.name = name;
    out.isLink = isLink;
    // Whatever is not a folder, including sockets and devices, counts as a file.
    out.kind = S_ISDIR(target.stx_mode) ? EntryKind::Folder : EntryKind::File;
    out.hidden = name[0] == '.';
    out.size = out.kind == EntryKind::Folder ? 0 : target.stx_size;
    out.lastWrite = ToTimePoint(target.stx_mtime);
    // The kernel sets this mask bit only when the file system supplied a birth time; without it
    // stx_btime means nothing.
    out.created = (target.stx_mask & STATX_BTIME) ? ToTimePoint(target.stx_btime) : out.lastWrite;
    return true;
  }
}

}  // namespace platform::sys
