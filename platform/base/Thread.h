// The one way the suite starts a thread: named (visible in ps, gdb and crash reports) and
// joinable with a stop token. Any thread may start one.
#pragma once

#include <functional>
#include <stop_token>
#include <string_view>
#include <thread>

namespace platform {

// Names longer than 15 characters are cut to 15 (the kernel's limit).
std::jthread StartThread(std::string_view name, std::function<void(std::stop_token)> body);

// Names the calling thread; for threads that others create (library callbacks).
void SetCurrentThreadName(std::string_view name);

}  // namespace platform
