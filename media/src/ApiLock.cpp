#include "media/src/ApiLock.h"

namespace tramino {

ApiLock& ApiLock::Get() {
  static ApiLock lock;
  return lock;
}

void ApiLock::lock() {
  std::unique_lock guard(m_mutex);
  const std::thread::id me = std::this_thread::get_id();
  if (m_owner == me) {
    ++m_depth;
    return;
  }
  m_free.wait(guard, [this] { return m_depth == 0; });
  m_owner = me;
  m_depth = 1;
}

void ApiLock::unlock() {
  std::lock_guard guard(m_mutex);
  if (m_owner != std::this_thread::get_id() || m_depth == 0) return;
  if (--m_depth == 0) {
    m_owner = std::thread::id();
    m_free.notify_one();
  }
}

bool ApiLock::HeldByCurrentThread() {
  std::lock_guard guard(m_mutex);
  return m_owner == std::this_thread::get_id() && m_depth > 0;
}

int ApiLock::ReleaseAll() {
  std::lock_guard guard(m_mutex);
  if (m_owner != std::this_thread::get_id()) return 0;
  const int depth = m_depth;
  m_depth = 0;
  m_owner = std::thread::id();
  m_free.notify_one();
  return depth;
}

void ApiLock::Reacquire(int depth) {
  if (depth <= 0) return;
  std::unique_lock guard(m_mutex);
  m_free.wait(guard, [this] { return m_depth == 0; });
  m_owner = std::this_thread::get_id();
  m_depth = depth;
}

void JoinOutsideApiLock(std::jthread& thread) {
  if (!thread.joinable()) return;
  if (thread.get_id() == std::this_thread::get_id()) {
    // A thread that ends its own decoder (from a callback) cannot wait for itself.
    thread.detach();
    return;
  }
  ApiUnlockScope unlocked;
  thread.join();
}

}  // namespace tramino
