// Small helpers that signal handlers and the dump helper may call: system calls only, no
// allocation, no locks.
#pragma once

#include <time.h>
#include <unistd.h>

#include <cstddef>

namespace crashdump {

// Writes all of data unless the descriptor fails.
inline void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

inline void SleepMs(long ms) {
  timespec pause{ms / 1000, (ms % 1000) * 1000000};
  nanosleep(&pause, nullptr);
}

}  // namespace crashdump
