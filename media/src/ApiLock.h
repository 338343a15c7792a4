// The one lock that serialises the engine's interface, and the rule that keeps it from
// deadlocking: a thread never waits for an engine thread while it holds this lock, because
// that engine thread may be inside a callback that calls the interface (for another
// instance) and needs the lock. Any thread.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tramino {

// A recursive lock that can be set aside completely for the length of a wait.
class ApiLock {
 public:
  static ApiLock& Get();

  void lock();
  void unlock();
  bool HeldByCurrentThread();

  // Releases every level the calling thread holds and answers how many (0 when it holds
  // none); Reacquire takes them back.
  int ReleaseAll();
  void Reacquire(int depth);

 private:
  std::mutex m_mutex;
  std::condition_variable m_free;
  // Guarded by m_mutex:
  std::thread::id m_owner;
  int m_depth = 0;
};

// Sets the interface lock aside (when the calling thread holds it) for its lifetime.
class ApiUnlockScope {
 public:
  ApiUnlockScope() : m_depth(ApiLock::Get().ReleaseAll()) {}
  ~ApiUnlockScope() { ApiLock::Get().Reacquire(m_depth); }
  ApiUnlockScope(const ApiUnlockScope&) = delete;
  ApiUnlockScope& operator=(const ApiUnlockScope&) = delete;

 private:
  int m_depth;
};

// Takes an engine lock on a thread that may hold the interface lock. Such a lock can be held by
// a thread that waits outside the interface lock (a clip's lock while its decoder stops), so
// when it is busy the interface lock is set aside for the wait: nobody ever blocks on an
// engine lock while holding the interface lock, and the holder's engine threads can still
// finish their callbacks. Every engine lock that interface calls take goes through here.
template <typename Mutex>
class ApiAwareLock {
 public:
  explicit ApiAwareLock(Mutex& mutex) : m_mutex(mutex) {
    if (!m_mutex.try_lock()) {
      ApiUnlockScope unlocked;
      m_mutex.lock();
    }
  }
  ~ApiAwareLock() { m_mutex.unlock(); }
  ApiAwareLock(const ApiAwareLock&) = delete;
  ApiAwareLock& operator=(const ApiAwareLock&) = delete;

 private:
  Mutex& m_mutex;
};

// Every join of an engine thread goes through here.
void JoinOutsideApiLock(std::jthread& thread);

}  // namespace tramino
