#include "tests/support/ReadOnlyFolder.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fs = std::filesystem;

namespace testing_support {
namespace {

std::string Errno(const char* call) { return std::string(call) + ": " + std::strerror(errno); }

// Sets or clears the immutable flag; false with errno when the file system refuses.
bool SetImmutable(const fs::path& folder, bool on) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return done;
}

}  // namespace

ReadOnlyFolder::ReadOnlyFolder(fs::path folder) : m_folder(std::move(folder)) {
  if (::geteuid() != 0) {
    std::error_code ec;
    fs::permissions(m_folder, fs::perms::owner_read | fs::perms::owner_exec, ec);
    m_way = Way::Permissions;
  } else if (::unshare(CLONE_NEWNS) != 0) {
    m_why = Errno("unshare");
  } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    m_why = Errno("mount private");
  } else if (::mount(m_folder.c_str(), m_folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    m_why = Errno("mount bind");
  } else if (::mount(nullptr, m_folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    m_why = Errno("remount read-only");
    ::umount2(m_folder.c_str(), MNT_DETACH);
  } else {
    m_way = Way::ReadOnlyMount;
  }
  if (m_way == Way::None) {
    if (SetImmutable(m_folder, true)) m_way = Way::Immutable;
    else m_why += "; " + Errno("chattr +i");
  }
  m_ok = m_way != Way::None && WritingFails();
  if (m_way != Way::None && !m_ok) m_why += "; writing into the folder still works";
}

ReadOnlyFolder::~ReadOnlyFolder() { Undo(); }

bool ReadOnlyFolder::WritingFails() const {
  const fs::path probe = m_folder / ".velmar-write-probe";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return true;
  ::close(fd);
  ::unlink(probe.c_str());
  return false;
}

void ReadOnlyFolder::Undo() {
  switch (m_way) {
    case Way::Permissions: {
      std::error_code ec;
      fs::permissions(m_folder, fs::perms::owner_all, ec);
      break;
    }
    case Way::ReadOnlyMount: ::umount2(m_folder.c_str(), MNT_DETACH); break;
    case Way::Immutable: SetImmutable(m_folder, false); break;
    case Way::None: break;
  }
  m_way = Way::None;
}

}  // namespace testing_support
