// The lock that every operation of the configuration store holds. It is shared by all
// processes of the user that use the same name, and it is re-entrant for the thread that
// holds it, because store operations that hold it call others that take it again. A process
// that dies while holding it leaves it free for the next taker: nobody waits on a dead owner.
//
// Objects of one name in one process share one lock, as handles of one named mutex do, so a
// caller may hold the store's lock around several store calls by naming it too. A null name,
// or a name whose lock cannot be opened (logged), gives a lock that only serialises the
// threads of this process.
//
// Thread: any. Lock and Unlock pair up on the thread that locks; waits have no time-out.
#pragma once

#include <memory>

#include "platform/base/WinTypes.h"

class ProcessLock {
 public:
  explicit ProcessLock(const char* name);
  ~ProcessLock();
  ProcessLock(const ProcessLock&) = delete;
  ProcessLock& operator=(const ProcessLock&) = delete;

  void Lock();
  void Unlock();

  // TRUE when other processes take part (the lock has a name and its lock file opened).
  BOOL IsShared() const;

 private:
  struct State;
  std::shared_ptr<State> m_state;
};

// Holds a ProcessLock for one scope.
class ProcessLockHolder {
 public:
  explicit ProcessLockHolder(ProcessLock& lock) : m_lock(lock) { m_lock.Lock(); }
  ~ProcessLockHolder() { m_lock.Unlock(); }
  ProcessLockHolder(const ProcessLockHolder&) = delete;
  ProcessLockHolder& operator=(const ProcessLockHolder&) = delete;

 private:
  ProcessLock& m_lock;
};
