#include "core/threads/CircleThread.h"

#include <chrono>

#include "core/threads/MessagePump.h"

namespace {
constexpr auto kLinger = std::chrono::milliseconds(100);
}

CPJCircleThread::CPJCircleThread(Callback callback, void* userData)
    : m_callback(callback), m_userData(userData) {}

CPJCircleThread::~CPJCircleThread() {
  Stop();
  // A thread that decided to end may still be on its way out.
  std::lock_guard lock(m_lock);
  m_thread.Join();
}

BOOL CPJCircleThread::Start() {
  std::lock_guard lock(m_lock);
  if (m_running) {
    m_resignal = true;
    m_released = true;
    m_wake.notify_one();
    return TRUE;
  }
  // The previous pass thread has left Run for good; reclaim it before making the next.
  m_thread.Join();
  m_thread = ThreadHandle::Start("pj-circle", [this](std::stop_token) { return CircleThreadEntry(this); });
  m_running = m_thread.IsValid();
  return m_running ? TRUE : FALSE;
}

void CPJCircleThread::Stop(HWND window, BOOL discard) {
  m_quit = true;
  ThreadHandle thread;
  {
    std::lock_guard lock(m_lock);
    if (!m_running) return;
    thread = m_thread;
    // A lingering thread wakes at once, sees the quit flag and ends.
    m_released = true;
    m_wake.notify_one();
  }
  // A pass thread cannot wait for itself; the quit flag ends it after this pass.
  if (thread.Id() == std::this_thread::get_id()) return;
  WaitThreadPumping(thread, window, 0, discard);
}

DWORD CPJCircleThread::CircleThreadEntry(CPJCircleThread* self) {
  self->Run();
  return 0;
}

void CPJCircleThread::Run() {
  // The first pass serves every Start that came before it began, also after Stop.
  m_resignal = false;
  m_callback(m_userData, m_argument);
  for (;;) {
    while (m_resignal && !m_quit) {
      m_resignal = false;
      m_callback(m_userData, m_argument);
    }
    std::unique_lock lock(m_lock);
    if (!m_quit) {
      m_wake.wait_for(lock, kLinger, [this] { return m_released; });
      m_released = false;
    }
    // Start sets the flag under the lock, so a start that came at the last moment is seen
    // here and served rather than lost.
    if (m_resignal && !m_quit) continue;
    m_running = false;
    return;
  }
}
