// A program of others that loads libFendrix.so at run time and then, as its mode says, crashes
// in a function of a known name, aborts, makes a pure virtual call, throws past main, or takes
// a dump on request and goes on; the other modes try the library's refusals. Arguments: the
// library, the dump folder, the mode. One worker thread waits meanwhile, for the dumps to show.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/base/Thread.h"
#include "platform/sys/DynamicLibrary.h"

namespace {

struct Api {
  bool (*init)();
  void (*setDumpPath)(const char*);
  intptr_t (*setCallBack)(int (*)());
  bool (*writeMinidump)();
  void (*uninit)();
};
Api g_api;

void Say(const char* text) { (void)!write(STDOUT_FILENO, text, std::strlen(text)); }

int Callback() {
  Say("callback ran\n");
  return 0;
}

// The handler in place before the library's: a failed dump must end up here.
void PreviousHandler(int) {
  Say("previous handler\n");
  _exit(3);
}

struct Base {
  Base() { CallRun(); }
  virtual ~Base() = default;
  __attribute__((noinline)) void CallRun() { Run(); }
  virtual void Run() = 0;
};
struct Derived : Base {
  void Run() override {}
};

}  // namespace

extern "C" {
__attribute__((noinline)) void CrashInFendrixVictim(volatile int* target) { *target = 42; }
__attribute__((noinline)) bool DumpFromFendrixVictim() { return g_api.writeMinidump(); }
__attribute__((noinline)) void ThrowPastMain() { throw std::runtime_error("nobody catches this"); }
__attribute__((noinline)) void WaitingFendrixWorker(std::stop_token stop) {
  while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}
}

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  auto library = platform::sys::DynamicLibrary::Open(argv[1]);
  if (!library) {
    std::fprintf(stderr, "%s\n", library.error().text.c_str());
    return 2;
  }
  g_api = {reinterpret_cast<bool (*)()>(library->Symbol("Fendrix_Init")),
           reinterpret_cast<void (*)(const char*)>(library->Symbol("Fendrix_SetDumpPath")),
           reinterpret_cast<intptr_t (*)(int (*)())>(library->Symbol("Fendrix_SetCallBack")),
           reinterpret_cast<bool (*)()>(library->Symbol("Fendrix_WriteMinidump")),
           reinterpret_cast<void (*)()>(library->Symbol("Fendrix_Uninit"))};
  if (!g_api.init || !g_api.setDumpPath || !g_api.setCallBack || !g_api.writeMinidump || !g_api.uninit) return 2;
  const std::string mode = argv[3];
  if (mode == "previous") signal(SIGSEGV, PreviousHandler);

  // Before Init nothing is there to act on.
  if (g_api.writeMinidump()) Say("dumped before init\n");
  if (!g_api.init()) return 4;
  if (g_api.init()) Say("second init succeeded\n");
  g_api.setDumpPath(argv[2]);
  if (g_api.setCallBack(Callback) != reinterpret_cast<intptr_t>(Callback)) Say("callback not given back\n");
  std::jthread worker = platform::StartThread("fendrix-worker", WaitingFendrixWorker);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));

  if (mode == "segv" || mode == "previous") CrashInFendrixVictim(nullptr);
  if (mode == "abort") std::abort();
  if (mode == "purevirtual") Derived derived;
  if (mode == "exception") ThrowPastMain();
  if (mode == "write") {
    const bool first = DumpFromFendrixVictim();
    const bool second = DumpFromFendrixVictim();
    Say(first && second ? "went on\n" : "write failed\n");
    return 0;
  }
  if (mode == "uninit") {
    g_api.uninit();
    if (g_api.init()) Say("init after uninit succeeded\n");
    if (g_api.writeMinidump()) Say("dumped after uninit\n");
    CrashInFendrixVictim(nullptr);
  }
  return 5;
}
