#include "crashdump/Fendrix.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "crashdump/MinidumpWriter.h"
#include "crashdump/SignalSafe.h"

namespace {

using crashdump::SleepMs;
using crashdump::WriteAll;

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr unsigned kSeizeLimitMs = 10000;
constexpr unsigned kHelperLimitMs = 30000;
constexpr std::size_t kGuidLength = 36;

// Everything the handler reads is prepared outside it: it may not allocate or lock.
bool g_initialised = false;  // set by the first successful Init, never cleared
std::atomic<bool> g_installed{false};
struct sigaction g_previous[kSignalCount];
std::atomic<int (*)()> g_callback{nullptr};
char g_folder[4096] = ".";
char g_guid[kGuidLength + 1];
char g_path[sizeof g_folder + kGuidLength + 8];
// One dump at a time: a second crashing thread waits until the first is done.
std::atomic<bool> g_dumping{false};
ucontext_t g_context;
alignas(16) char g_signalStack[64 * 1024];

// A fresh random (version 4) GUID for the next dump and the path it names. Async-signal-safe.
void PrepareNextDump() {
  unsigned char bytes[16] = {};
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    // Too early in boot for the pool: the clock and the ids still keep two dumps apart.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const long mix[] = {now.tv_sec, now.tv_nsec, getpid(), syscall(SYS_gettid)};
    std::memcpy(bytes, mix, sizeof bytes < sizeof mix ? sizeof bytes : sizeof mix);
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  static const char kHex[] = "0123456789abcdef";
  std::size_t pos = 0;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) g_guid[pos++] = '-';
    g_guid[pos++] = kHex[bytes[i] >> 4];
    g_guid[pos++] = kHex[bytes[i] & 0x0F];
  }
  g_guid[pos] = '\0';

  pos = 0;
  for (const char* part : {static_cast<const char*>(g_folder), "/", static_cast<const char*>(g_guid), ".dmp"}) {
    for (const char* p = part; *p; ++p) {
      if (pos + 1 >= sizeof g_path) {
        g_path[0] = '\0';  // no dump rather than one beside the folder meant
        return;
      }
      g_path[pos++] = *p;
    }
  }
  g_path[pos] = '\0';
}

// Writes the dump from a forked helper, which seizes the other threads; the calling thread's
// registers are `context`. Async-signal-safe.
bool WriteDump(const ucontext_t* context, int signal, const siginfo_t* info) {
  if (g_path[0] == '\0') return false;
  crashdump::CrashInfo crash;
  crash.pid = getpid();
  crash.crashTid = static_cast<pid_t>(syscall(SYS_gettid));
  crash.signal = signal;
  crash.code = info ? info->si_code : 0;
  crash.faultAddress = info ? reinterpret_cast<std::uint64_t>(info->si_addr) : 0;
  crash.context = context;

  const int fd = open(g_path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  int allowed[2];
  if (pipe2(allowed, O_CLOEXEC) != 0) {
    close(fd);
    unlink(g_path);
    return false;
  }
  // _Fork runs no fork handlers: none of them would be safe in a signal handler.
  const pid_t helper = _Fork();
  if (helper == 0) {
    close(allowed[1]);
    char byte = 0;
    (void)read(allowed[0], &byte, 1);  // the process lets this one trace it first
    _exit(crashdump::WriteMinidump(fd, crash, kSeizeLimitMs) ? 0 : 1);
  }
  close(allowed[0]);
  bool written = false;
  if (helper > 0) {
    prctl(PR_SET_PTRACER, helper, 0, 0, 0);
    WriteAll(allowed[1], "g", 1);
    int status = 0;
    bool ended = false;
    for (unsigned waited = 0; waited < kHelperLimitMs; waited += 10) {
      const pid_t done = waitpid(helper, &status, WNOHANG);
      if (done == helper || (done < 0 && errno != EINTR)) {
        ended = done == helper;
        break;
      }
      SleepMs(10);
    }
    if (!ended) {
      kill(helper, SIGKILL);  // a helper that did not finish in time
      waitpid(helper, nullptr, 0);
    }
    written = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    prctl(PR_SET_PTRACER, 0, 0, 0, 0);
  }
  close(allowed[1]);
  close(fd);
  if (!written) unlink(g_path);  // half a dump only misleads whoever reads it
  return written;
}

// The line on standard output and the caller's callback, after every dump.
void TellCaller(bool written) {
  if (written) {
    char line[64] = "dump guid is ";
    std::size_t pos = std::strlen(line);
    std::memcpy(line + pos, g_guid, kGuidLength);
    pos += kGuidLength;
    line[pos++] = '\n';
    WriteAll(STDOUT_FILENO, line, pos);
  } else {
    WriteAll(STDOUT_FILENO, "dump failed\n", 12);
  }
  if (int (*callback)() = g_callback.load()) callback();
}

void TakeDumpTurn() {
  bool expected = false;
  while (!g_dumping.compare_exchange_weak(expected, true)) {
    expected = false;
    SleepMs(10);
  }
}

int SignalIndex(int signal) {
  for (int i = 0; i < kSignalCount; ++i) {
    if (kSignals[i] == signal) return i;
  }
  return -1;
}

void OnSignal(int signal, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  TakeDumpTurn();
  std::memcpy(&g_context, context, sizeof g_context);
  const bool written = WriteDump(&g_context, signal, info);
  TellCaller(written);

  struct sigaction next {};
  const int index = SignalIndex(signal);
  if (written || index < 0) {
    next.sa_handler = SIG_DFL;
    sigemptyset(&next.sa_mask);
  } else {
    next = g_previous[index];
    // An ignored fault would only come back at once.
    if (!(next.sa_flags & SA_SIGINFO) && next.sa_handler == SIG_IGN) next.sa_handler = SIG_DFL;
  }
  sigaction(signal, &next, nullptr);
  // A fault comes back by itself when the handler returns; a sent signal (abort, kill) and a
  // trap, which has already stepped past its instruction, have to be raised again. Blocked
  // while this handler runs, it arrives at its return.
  if (written || !info || info->si_code <= 0 || signal == SIGTRAP) raise(signal);
  g_dumping.store(false);
  errno = savedErrno;
}

void RestorePrevious(int count) {
  for (int i = 0; i < count; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
}

}  // namespace

extern "C" {

bool Fendrix_Init(void) {
  if (g_initialised) return false;
  PrepareNextDump();
  stack_t stack{};
  stack.ss_sp = g_signalStack;
  stack.ss_size = sizeof g_signalStack;
  if (sigaltstack(&stack, nullptr) != 0) return false;
  struct sigaction action {};
  action.sa_sigaction = OnSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kSignalCount; ++i) {
    if (sigaction(kSignals[i], &action, &g_previous[i]) != 0) {
      RestorePrevious(i);
      return false;
    }
  }
  g_initialised = true;
  g_installed.store(true);
  return true;
}

void Fendrix_SetDumpPath(const char* folder) {
  if (!g_installed.load() || !folder || !*folder) return;
  if (std::strlen(folder) + 1 > sizeof g_folder) return;
  mkdir(folder, 0700);  // an existing folder is fine; a failure shows as a failed dump
  std::strcpy(g_folder, folder);
  PrepareNextDump();
}

intptr_t Fendrix_SetCallBack(int (*callback)(void)) {
  if (!g_installed.load()) return 0;
  g_callback.store(callback);
  return reinterpret_cast<intptr_t>(callback);
}

bool Fendrix_WriteMinidump(void) {
  if (!g_installed.load()) return false;
  TakeDumpTurn();
  // The dump shows this thread stopped here, inside the caller's call.
  static ucontext_t context;
  if (getcontext(&context) != 0) {
    g_dumping.store(false);
    return false;
  }
  const bool written = WriteDump(&context, 0, nullptr);
  TellCaller(written);
  PrepareNextDump();  // the next dump must not overwrite this one
  g_dumping.store(false);
  return written;
}

void Fendrix_Uninit(void) {
  if (!g_installed.exchange(false)) return;
  RestorePrevious(kSignalCount);
}

}  // extern "C"
