#include "platform/base/Thread.h"
#include "platform/base/ThreadPriority.h"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace platform {

void SetCurrentThreadName(std::string_view name) {
  const std::string shortName(name.substr(0, 15));
  pthread_setname_np(pthread_self(), shortName.c_str());
}

namespace {

// A signal stack of the calling thread for its lifetime, so that a crash handler still runs
// when the thread's own stack is what failed.
class AlternateSignalStack {
 public:
  AlternateSignalStack() : m_memory(std::make_unique<char[]>(kSize)) {
    stack_t stack{};
    stack.ss_sp = m_memory.get();
    stack.ss_size = kSize;
    m_installed = sigaltstack(&stack, nullptr) == 0;
  }
  ~AlternateSignalStack() {
    if (!m_installed) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
  }
  AlternateSignalStack(const AlternateSignalStack&) = delete;
  AlternateSignalStack& operator=(const AlternateSignalStack&) = delete;

 private:
  static constexpr std::size_t kSize = 64 * 1024;
  std::unique_ptr<char[]> m_memory;
  bool m_installed = false;
};

}  // namespace

std::jthread StartThread(std::string_view name, std::function<void(std::stop_token)> body) {
  return std::jthread([threadName = std::string(name), body = std::move(body)](std::stop_token stop) {
    SetCurrentThreadName(threadName);
    const AlternateSignalStack signalStack;
    body(stop);
  });
}

std::jthread StartThread(std::string_view name, ThreadPriority priority, std::function<void(std::stop_token)> body) {
  return StartThread(name, [priority, body = std::move(body)](std::stop_token stop) {
    if (priority == ThreadPriority::Background) SetCurrentThreadPriority(priority);
    body(stop);
  });
}

void SetCurrentThreadPriority(ThreadPriority priority) {
  // On Linux the nice value of a thread id is that thread's own; the process id's is the main
  // thread's, which is what a normal thread goes back to.
  const int nice = priority == ThreadPriority::Background ? 10 : getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice);
}

}  // namespace platform
