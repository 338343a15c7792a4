#include "platform/base/Thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

namespace platform {

void SetCurrentThreadName(std::string_view name) {
  const std::string shortName(name.substr(0, 15));
  pthread_setname_np(pthread_self(), shortName.c_str());
}

std::jthread StartThread(std::string_view name, std::function<void(std::stop_token)> body) {
  return std::jthread([threadName = std::string(name), body = std::move(body)](std::stop_token stop) {
    SetCurrentThreadName(threadName);
    body(stop);
  });
}

std::jthread StartThread(std::string_view name, ThreadPriority priority, std::function<void(std::stop_token)> body) {
  return std::jthread([threadName = std::string(name), priority, body = std::move(body)](std::stop_token stop) {
    SetCurrentThreadName(threadName);
    // On Linux the nice value of a thread id is that thread's own.
    if (priority == ThreadPriority::Background) setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
    body(stop);
  });
}

}  // namespace platform
