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

// Background threads run at a lower scheduling priority (nice 10), so that long work such as
// decoding a whole file gives way to the user interface and to playback.
enum class ThreadPriority { Normal, Background };
std::jthread StartThread(std::string_view name, ThreadPriority priority, std::function<void(std::stop_token)> body);

// Names the calling thread; for threads that others create (library callbacks).
void SetCurrentThreadName(std::string_view name);

}  // namespace platform
