#include "crashdump/CrashHandler.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>

#include "crashdump/MinidumpWriter.h"
#include "crashdump/SignalSafe.h"
#include "platform/sys/Folders.h"

extern char** environ;

namespace crashdump {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
constexpr unsigned kSeizeLimitMs = 10000;
constexpr unsigned kHelperLimitMs = 30000;
constexpr const char* kReporterName = "VelmarCrashReport";

// Prepared at install; read by the handler only.
char g_folder[4096];
char g_dump[4096];
char g_report[4096];
char g_reporter[4096];
char g_message[16384];
std::size_t g_messageSize = 0;

ucontext_t g_context;
std::atomic<int> g_crashed{0};
alignas(16) char g_mainSignalStack[64 * 1024];

bool Copy(char* out, std::size_t size, const std::string& text) {
  if (text.size() + 1 > size) return false;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

// mkdir of every level of g_folder.
void MakeFolder() {
  char path[sizeof g_folder];
  std::memcpy(path, g_folder, sizeof path);
  for (char* p = path + 1; *p; ++p) {
    if (*p != '/') continue;
    *p = '\0';
    mkdir(path, 0700);
    *p = '/';
  }
  mkdir(path, 0700);
}

// The helper: writes the dump, then becomes the reporter.
[[noreturn]] void RunHelper(const CrashInfo& info, int allowed) {
  char byte = 0;
  (void)read(allowed, &byte, 1);  // the crashed process lets this one trace it first
  close(allowed);
  const int fd = open(g_dump, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd >= 0) {
    WriteMinidump(fd, info, kSeizeLimitMs);
    close(fd);
  }
  char* argv[] = {g_reporter, g_dump, g_report, nullptr};
  execve(g_reporter, argv, environ);
  _exit(127);
}

void OnCrash(int signal, siginfo_t* info, void* context) {
  // One crash is reported; another thread that crashes meanwhile meets the default action.
  if (g_crashed.exchange(1) != 0) return;
  std::memcpy(&g_context, context, sizeof g_context);
  CrashInfo crash;
  crash.pid = getpid();
  crash.crashTid = static_cast<pid_t>(syscall(SYS_gettid));
  crash.signal = signal;
  crash.code = info ? info->si_code : 0;
  crash.faultAddress = info ? reinterpret_cast<std::uint64_t>(info->si_addr) : 0;
  crash.context = &g_context;

  MakeFolder();
  int allowed[2];
  if (pipe2(allowed, O_CLOEXEC) == 0) {
    // _Fork runs no fork handlers: none of them would be safe here.
    const pid_t helper = _Fork();
    if (helper == 0) {
      close(allowed[1]);
      RunHelper(crash, allowed[0]);
    }
    close(allowed[0]);
    if (helper > 0) {
      prctl(PR_SET_PTRACER, helper, 0, 0, 0);
      WriteAll(allowed[1], "g", 1);
      close(allowed[1]);
      for (unsigned waited = 0; waited < kHelperLimitMs; waited += 20) {
        if (waitpid(helper, nullptr, WNOHANG) == helper) break;
        SleepMs(20);
      }
      kill(helper, SIGKILL);  // a helper that did not finish in time
      waitpid(helper, nullptr, WNOHANG);
    } else {
      close(allowed[1]);
    }
  }
  WriteAll(STDERR_FILENO, g_message, g_messageSize);
  // The default disposition, set here again: SA_RESETHAND gave it, but a signal sent to the
  // process during start-up can meet a thread that installs the handler once more, which would
  // catch the signal below and the process would live on. Now the signal ends the process as if
  // nothing had caught it, at once for a signal that was sent, at the return for a fault.
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signal, &standard, nullptr);
  raise(signal);
}

}  // namespace

CrashFiles CrashFilesOfThisProgram() {
  const std::string name = platform::sys::ProgramPath().stem().string();
  CrashFiles files;
  files.folder = platform::sys::DocumentsFolder() / name / "error";
  files.dump = files.folder / (name + "_crash.dmp");
  files.report = files.folder / (name + "_crash.log");
  return files;
}

void InstallCrashHandler() {
  static bool s_prepared = false;
  if (!s_prepared) {
    const CrashFiles files = CrashFilesOfThisProgram();
    const std::string message = "crash: " + files.dump.string() + "\ncrash: " + files.report.string() + "\n";
    if (!Copy(g_folder, sizeof g_folder, files.folder.string()) || !Copy(g_dump, sizeof g_dump, files.dump.string()) ||
        !Copy(g_report, sizeof g_report, files.report.string()) ||
        !Copy(g_reporter, sizeof g_reporter, (platform::sys::ProgramFolder() / kReporterName).string()) ||
        !Copy(g_message, sizeof g_message, message)) {
      return;
    }
    g_messageSize = message.size();
    stack_t stack{};
    stack.ss_sp = g_mainSignalStack;
    stack.ss_size = sizeof g_mainSignalStack;
    sigaltstack(&stack, nullptr);
    s_prepared = true;
  }
  struct sigaction action {};
  action.sa_sigaction = OnCrash;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (const int signal : kSignals) sigaction(signal, &action, nullptr);
}

}  // namespace crashdump
