// Holds the owner's mutex for one scope. The mutex is recursive, so a thread that holds it
// already may take it again. A null mutex is not locked.
//
// Thread: any; the lock is released on the thread that took it.
#pragma once

#include <mutex>

class MutexLock {
 public:
  explicit MutexLock(std::recursive_mutex* mutex) : m_mutex(mutex) {
    if (m_mutex) m_mutex->lock();
  }
  ~MutexLock() {
    if (m_mutex) m_mutex->unlock();
  }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  std::recursive_mutex* m_mutex;
};
