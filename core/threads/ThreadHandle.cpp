#include "core/threads/ThreadHandle.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/base/Thread.h"

namespace {

// What the thread leaves behind; owned jointly with the running body, so it outlives every
// handle and the body may signal it after all handles are gone.
struct Exit {
  std::mutex lock;
  std::condition_variable ended;
  // Guarded by lock:
  bool done = false;
  DWORD code = 0;
};

}  // namespace

struct ThreadHandle::Shared {
  std::shared_ptr<Exit> exit = std::make_shared<Exit>();
  std::stop_source stop;
  std::thread::id id;
  std::mutex lock;
  // Guarded by lock:
  std::jthread thread;

  ~Shared() {
    // The last copy can die on the thread itself, which cannot join itself.
    if (thread.joinable() && thread.get_id() == std::this_thread::get_id()) thread.detach();
  }
};

ThreadHandle ThreadHandle::Start(std::string_view name, Body body) {
  ThreadHandle handle;
  auto shared = std::make_shared<Shared>();
  try {
    shared->thread = platform::StartThread(name, [exit = shared->exit, body = std::move(body)](std::stop_token stop) {
      const DWORD code = body(stop);
      {
        std::lock_guard lock(exit->lock);
        exit->done = true;
        exit->code = code;
      }
      exit->ended.notify_all();
    });
  } catch (const std::system_error&) {
    return handle;
  }
  shared->stop = shared->thread.get_stop_source();
  shared->id = shared->thread.get_id();
  handle.m_shared = std::move(shared);
  return handle;
}

bool ThreadHandle::WaitFor(DWORD milliseconds) const {
  if (!m_shared) return true;
  Exit& exit = *m_shared->exit;
  std::unique_lock lock(exit.lock);
  if (milliseconds == INFINITE) {
    exit.ended.wait(lock, [&] { return exit.done; });
    return true;
  }
  return exit.ended.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return exit.done; });
}

std::optional<DWORD> ThreadHandle::ExitCode() const {
  if (!m_shared) return std::nullopt;
  Exit& exit = *m_shared->exit;
  std::lock_guard lock(exit.lock);
  if (!exit.done) return std::nullopt;
  return exit.code;
}

std::thread::id ThreadHandle::Id() const { return m_shared ? m_shared->id : std::thread::id(); }

void ThreadHandle::RequestStop() const {
  if (m_shared) m_shared->stop.request_stop();
}

void ThreadHandle::Join() const {
  if (!m_shared) return;
  std::lock_guard lock(m_shared->lock);
  if (m_shared->thread.joinable() && m_shared->id != std::this_thread::get_id()) m_shared->thread.join();
}

void ThreadHandle::Detach() const {
  if (!m_shared) return;
  std::lock_guard lock(m_shared->lock);
  if (m_shared->thread.joinable()) m_shared->thread.detach();
}
