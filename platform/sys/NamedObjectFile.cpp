#include "platform/sys/NamedObjectFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/sys/Win32Error.h"

namespace platform::sys {
namespace {

// Presence: every holder keeps a shared lock here; whoever gets it exclusively is alone.
constexpr long kPresenceByte = 0;
// A name that vanished under the opener (its last holder removed it) is opened afresh; more
// rounds than this would mean the name is being churned on purpose.
constexpr int kOpenRounds = 20;

}  // namespace

std::string PosixObjectName(std::string_view win32Name) {
  std::string name = "/velmar-u" + std::to_string(geteuid()) + "-";
  for (char c : win32Name) name += (c == '\\' || c == '/') ? '.' : c;
  return name;
}

bool LockByte(int fd, long byte, LockKind kind, LockWait wait) {
  struct flock lock {};
  lock.l_type = kind == LockKind::Shared ? F_RDLCK : kind == LockKind::Exclusive ? F_WRLCK : F_UNLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  const int command = wait == LockWait::Yes ? F_OFD_SETLKW : F_OFD_SETLK;
  int rc = 0;
  do {
    rc = fcntl(fd, command, &lock);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

Result<NamedObjectFile> NamedObjectFile::Open(std::string_view win32Name, std::size_t size) {
  const std::string name = PosixObjectName(win32Name);
  if (name.size() > 250)
    return MakeError(static_cast<int>(ERROR_FILENAME_EXCED_RANGE), "named object " + name + ": name too long");

  for (int round = 0; round < kOpenRounds; ++round) {
    UniqueFd fd(shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!fd.IsValid()) return ErrnoError(errno, "shm_open", name);
    struct stat facts {};
    if (fstat(fd.Get(), &facts) != 0) return ErrnoError(errno, "fstat", name);
    if (facts.st_uid != geteuid())
      return MakeError(static_cast<int>(ERROR_ACCESS_DENIED), "named object " + name + " belongs to another user");
    // Only we can have made it wider (another user cannot create it as us); narrow it again.
    if ((facts.st_mode & 077) != 0 && fchmod(fd.Get(), S_IRUSR | S_IWUSR) != 0)
      return ErrnoError(errno, "fchmod", name);

    const bool alone = LockByte(fd.Get(), kPresenceByte, LockKind::Exclusive, LockWait::No);
    if (!alone && !LockByte(fd.Get(), kPresenceByte, LockKind::Shared, LockWait::Yes))
      return ErrnoError(errno, "lock", name);
    // Held now; only a holder alone can remove the name, so a live link stays live.
    if (fstat(fd.Get(), &facts) != 0) return ErrnoError(errno, "fstat", name);
    if (facts.st_nlink == 0) continue;  // its last holder removed it while we were opening

    if (alone) {
      if (ftruncate(fd.Get(), 0) != 0 || ftruncate(fd.Get(), static_cast<off_t>(size)) != 0)
        return ErrnoError(errno, "ftruncate", name);
      if (!LockByte(fd.Get(), kPresenceByte, LockKind::Shared, LockWait::No)) return ErrnoError(errno, "lock", name);
    } else if (static_cast<std::size_t>(facts.st_size) < size) {
      if (ftruncate(fd.Get(), static_cast<off_t>(size)) != 0) return ErrnoError(errno, "ftruncate", name);
    }
    NamedObjectFile object;
    object.m_fd = std::move(fd);
    object.m_name = name;
    object.m_created = alone;
    return object;
  }
  return MakeError(static_cast<int>(ERROR_GEN_FAILURE), "named object " + name + " kept vanishing");
}

NamedObjectFile& NamedObjectFile::operator=(NamedObjectFile&& other) noexcept {
  if (this != &other) {
    Close();
    m_fd = std::move(other.m_fd);
    m_name = std::move(other.m_name);
    m_created = other.m_created;
  }
  return *this;
}

NamedObjectFile::~NamedObjectFile() { Close(); }

void NamedObjectFile::Close() {
  if (!m_fd.IsValid()) return;
  // Alone means no other holder: the object ends with us, as it would on Windows. Openers that
  // got the file just before the removal see it unlinked and open afresh.
  if (LockByte(m_fd.Get(), kPresenceByte, LockKind::Exclusive, LockWait::No)) shm_unlink(m_name.c_str());
  m_fd.Reset();
}

}  // namespace platform::sys
