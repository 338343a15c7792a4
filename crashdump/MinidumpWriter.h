// Writes a minidump of a crashed process from a helper forked by its signal handler: system
// facts, every thread with its registers and stack, the modules with their build ids, code
// around each instruction pointer, the exception, the memory map and the process status.
// Never the environment.
//
// Async-signal-safe: no allocation, no locks, no stdio; every buffer is static. Runs in the
// forked helper, which is the only thread of its process.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <ucontext.h>

#include <cstdint>

namespace crashdump {

struct CrashInfo {
  pid_t pid = 0;        // the crashed process
  pid_t crashTid = 0;   // its crashing thread
  int signal = 0;
  int code = 0;         // si_code
  std::uint64_t faultAddress = 0;
  const ucontext_t* context = nullptr;  // the crashing thread's registers
};

// Other threads are seized with ptrace (the crashed process must allow this process to trace
// it); when that is refused the dump holds the crashing thread alone. Gives up seizing after
// limitMs. False when the file could not be written.
bool WriteMinidump(int fd, const CrashInfo& info, unsigned limitMs);

}  // namespace crashdump
