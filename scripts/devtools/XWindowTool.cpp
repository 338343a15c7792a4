// velmar-xwin: the top-level windows of the display in $DISPLAY, as a window manager sees them.
//
//   velmar-xwin list                    every window that names its process
//   velmar-xwin wait <pid> <seconds>    waits until the process shows a window; prints it
//   velmar-xwin close <pid>             asks the process's windows to close, as a window
//                                       manager's close button does
//
// Exit code 0 on success, 1 when the wait ran out or there was nothing to close, 2 for a
// usage or display error.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/base/Tick.h"
#include "platform/x11/XDisplay.h"

namespace {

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
  std::fprintf(stderr, "usage: velmar-xwin list | wait <pid> <seconds> | close <pid>\n");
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
  if (command == "close" && argc == 3) return Close(*display, std::strtoul(argv[2], nullptr, 10));
  return Usage();
}
