#include "platform/sys/SingleInstanceGuard.h"

namespace platform::sys {

Result<InstanceClaim> SingleInstanceGuard::TryClaim(std::string_view win32Name) {
  if (m_file) return InstanceClaim::Ours;
  Result<NamedObjectFile> file = NamedObjectFile::Open(win32Name, 0);
  if (!file) return Unexpected{file.error()};
  if (!LockByte(file->Fd(), NamedObjectFile::kUserLockByte, LockKind::Exclusive, LockWait::No))
    return InstanceClaim::HeldByAnother;
  m_file.emplace(std::move(*file));
  return InstanceClaim::Ours;
}

}  // namespace platform::sys
