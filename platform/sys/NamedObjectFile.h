// A named object of this user that other processes of the same user open by name: a file of
// the system's shared-memory folder. It is created 0600 and refused when another user owns
// it, so no other account can reach or pre-plant it. Like a Windows kernel object it lives
// while any process holds it open: the first opener finds it fresh (all bytes zero) and the
// last closer removes it, so nothing stale survives the programs that used it.
//
// Internal to the system layer (shared memory, events, mutexes and the instance guard are
// built on it). Thread: one owner; the object is movable.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/base/Result.h"
#include "platform/sys/UniqueFd.h"

namespace platform::sys {

// The system name of a Windows-style object name ("Global\\NAME_GUID"): the user id and the
// name with its separators made plain, so that both programs of the suite agree on it and two
// users of one computer never meet.
std::string PosixObjectName(std::string_view win32Name);

class NamedObjectFile {
 public:
  // Opens or creates the object with at least `size` bytes. Errors: ERROR_ACCESS_DENIED when
  // another user owns the name, ERROR_FILENAME_EXCED_RANGE for a name that is too long, others.
  static Result<NamedObjectFile> Open(std::string_view win32Name, std::size_t size);

  NamedObjectFile(NamedObjectFile&& other) noexcept = default;
  NamedObjectFile& operator=(NamedObjectFile&& other) noexcept;
  NamedObjectFile(const NamedObjectFile&) = delete;
  NamedObjectFile& operator=(const NamedObjectFile&) = delete;
  ~NamedObjectFile();

  int Fd() const { return m_fd.Get(); }
  // True when no other process held the object: its bytes were zeroed by this open.
  bool Created() const { return m_created; }
  const std::string& Name() const { return m_name; }

  // Byte ranges that users of the object may lock; byte 0 belongs to the lifetime protocol.
  static constexpr long kUserLockByte = 1;

 private:
  NamedObjectFile() = default;
  void Close();

  UniqueFd m_fd;
  std::string m_name;
  bool m_created = false;
};

// Open-file-description locks on one byte: they belong to this open of the object, not to the
// process, so two opens in one process exclude each other and closing one leaves the other's
// locks alone. A process that dies loses its locks.
enum class LockKind { Shared, Exclusive, Unlock };
enum class LockWait { No, Yes };
// False when the lock is held by someone else (LockWait::No) or the call failed.
bool LockByte(int fd, long byte, LockKind kind, LockWait wait);

}  // namespace platform::sys
