// A named mutex shared by the processes of this user. A holder that dies, however it dies,
// leaves it free: the lock is a file lock, which the system drops with the process.
//
// Not recursive. Thread: any; one object may be locked from several threads (they exclude
// each other), and it is unlocked on the thread that locked it.
#pragma once

#include <memory>
#include <string_view>

#include "platform/base/Result.h"
#include "platform/base/WinTypes.h"

namespace platform::sys {

class NamedMutex {
 public:
  static Result<NamedMutex> Open(std::string_view win32Name);

  NamedMutex(NamedMutex&&) noexcept;
  NamedMutex& operator=(NamedMutex&&) noexcept;
  ~NamedMutex();

  void Lock();
  // False when the mutex stayed held by someone else for timeoutMs.
  bool TryLock(DWORD timeoutMs);
  void Unlock();

 private:
  struct Impl;
  explicit NamedMutex(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

// Holds a named mutex for one scope.
class NamedMutexLock {
 public:
  explicit NamedMutexLock(NamedMutex& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
  ~NamedMutexLock() { m_mutex.Unlock(); }
  NamedMutexLock(const NamedMutexLock&) = delete;
  NamedMutexLock& operator=(const NamedMutexLock&) = delete;

 private:
  NamedMutex& m_mutex;
};

}  // namespace platform::sys
