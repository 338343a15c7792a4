// velmar-xwin: the top-level windows of the display in $DISPLAY, as a window manager sees them.
//
//   velmar-xwin list                    every window that names its process
//   velmar-xwin wait <pid> <seconds>    waits until the process shows a window; prints it
//   velmar-xwin close <pid>             asks the process's windows to close, as a window
//                                       manager's close button does
//   velmar-xwin start-time <seconds> <program> [args...]
//                                       starts the program and prints the seconds from its
//                                       start to its first shown top-level window that covers
//                                       at least 90 % of the screen (splash screens and tool
//                                       windows do not count); then closes it, and ends it if
//                                       it has not gone 5 s later
//
// Exit code 0 on success, 1 when the wait ran out or there was nothing to close, 2 for a
// usage or display error.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Tick.h"
#include "platform/sys/ChildProcess.h"
#include "platform/x11/XDisplay.h"

namespace {

using platform::sys::ChildOutput;
using platform::sys::ChildProcess;
using platform::x11::TopLevelWindow;
using platform::x11::XDisplay;

void Print(const TopLevelWindow& window) {
  std::printf("0x%08x pid %lu %ld,%ld %ldx%ld %s \"%s\"\n", window.id, static_cast<unsigned long>(window.pid),
              static_cast<long>(window.rect.left), static_cast<long>(window.rect.top),
              static_cast<long>(window.rect.right - window.rect.left),
              static_cast<long>(window.rect.bottom - window.rect.top), window.viewable ? "shown" : "hidden",
              window.title.c_str());
}

int Usage() {
  std::fprintf(stderr,
               "usage: velmar-xwin list | wait <pid> <seconds> | close <pid> |"
               " start-time <seconds> <program> [args...]\n");
  return 2;
}

int Wait(XDisplay& display, DWORD pid, double seconds) {
  const DWORD start = GetTickCount();
  for (;;) {
    for (const TopLevelWindow& window : display.WindowsOfProcess(pid)) {
      if (window.viewable) {
        Print(window);
        return 0;
      }
    }
    if (GetTickCount() - start > seconds * 1000) return 1;
    Sleep(100);
  }
}

int Close(XDisplay& display, DWORD pid) {
  int asked = 0;
  for (const TopLevelWindow& window : display.WindowsOfProcess(pid)) {
    if (window.viewable && window.closable && display.RequestClose(window.id)) ++asked;
  }
  return asked > 0 ? 0 : 1;
}

bool CoversScreen(const TopLevelWindow& window, SIZE screen) {
  const long long width = window.rect.right - window.rect.left;
  const long long height = window.rect.bottom - window.rect.top;
  return window.viewable && width * height * 10 >= static_cast<long long>(screen.cx) * screen.cy * 9;
}

// The program may hand its window to a process it starts, so any window of the display counts:
// the display is meant to be a private one that shows nothing else.
int StartTime(XDisplay& display, double seconds, const std::vector<std::string>& argv) {
  const SIZE screen = display.ScreenSize();
  const auto start = std::chrono::steady_clock::now();
  platform::sys::StartOptions options;
  options.output = ChildOutput::Discard;
  Result<ChildProcess> child = ChildProcess::Start(argv, options);
  if (!child) {
    std::fprintf(stderr, "velmar-xwin: %s: %s\n", argv[0].c_str(), child.error().text.c_str());
    return 2;
  }
  int result = 1;
  for (;;) {
    bool shown = false;
    for (const TopLevelWindow& window : display.TopLevelWindows()) shown = shown || CoversScreen(window, screen);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (shown) {
      std::printf("%.3f\n", elapsed.count());
      result = 0;
      break;
    }
    if (elapsed.count() > seconds || child->Wait(0) == WAIT_OBJECT_0) break;
    Sleep(2);
  }
  for (const TopLevelWindow& window : display.TopLevelWindows()) {
    if (window.viewable && window.closable) (void)display.RequestClose(window.id);
  }
  if (child->Wait(5000) != WAIT_OBJECT_0) child->Kill();
  child->Wait(INFINITE);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string_view command = argv[1];
  Result<XDisplay> display = XDisplay::Open();
  if (!display) {
    std::fprintf(stderr, "velmar-xwin: %s\n", display.error().text.c_str());
    return 2;
  }
  if (command == "list" && argc == 2) {
    for (const TopLevelWindow& window : display->TopLevelWindows()) Print(window);
    return 0;
  }
  if (command == "wait" && argc == 4) return Wait(*display, std::strtoul(argv[2], nullptr, 10), std::atof(argv[3]));
  if (command == "start-time" && argc >= 4) {
    return StartTime(*display, std::atof(argv[2]), std::vector<std::string>(argv + 3, argv + argc));
  }
  if (command == "close" && argc == 3) return Close(*display, std::strtoul(argv[2], nullptr, 10));
  return Usage();
}
