#include "platform/base/Thread.h"

#include <pthread.h>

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

}  // namespace platform
