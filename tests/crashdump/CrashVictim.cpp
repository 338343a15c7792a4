// A program that crashes on purpose, with the crash handler installed and four more threads
// waiting: "segv" dereferences null in a function of a known name, "recurse" does so forty
// calls deep, "wait" waits to be killed.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "crashdump/CrashHandler.h"
#include "platform/base/Thread.h"

extern "C" {

__attribute__((noinline)) void CrashInNamedFunction(volatile int* target) { *target = 42; }

__attribute__((noinline)) int RecurseThenCrash(int depth) {
  if (depth == 0) {
    CrashInNamedFunction(nullptr);
    return 0;
  }
  return RecurseThenCrash(depth - 1) + 1;
}

__attribute__((noinline)) void WaitingWorker(std::stop_token stop) {
  while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}
}

int main(int argc, char** argv) {
  crashdump::InstallCrashHandler();
  std::vector<std::jthread> workers;
  for (int i = 0; i < 4; ++i) workers.push_back(platform::StartThread("victim-worker", WaitingWorker));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // every worker is waiting
  const char* mode = argc > 1 ? argv[1] : "segv";
  if (std::strcmp(mode, "segv") == 0) CrashInNamedFunction(nullptr);
  if (std::strcmp(mode, "recurse") == 0) return RecurseThenCrash(40);
  std::puts("ready");
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::seconds(30));
  return 0;
}
