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
//                                       windows do not count) and is painted: the screen
//                                       there is no longer the empty root it was before the
//                                       start; then closes it, and ends it if it has not gone
//                                       5 s later
//
// Exit code 0 on success, 1 when the wait ran out or there was nothing to close, 2 for a
// usage or display error.
#include <algorithm>
#include <chrono>
#include <cstdint>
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

// Rows of the screen read to tell a painted window from the empty root: a window mapped but
// not yet painted shows the root under it (or black), and one painted in part only leaves
// rows of it so.
constexpr int kSampleRows = 48;

std::vector<std::vector<std::uint32_t>> ReadRows(XDisplay& display, SIZE screen) {
  std::vector<std::vector<std::uint32_t>> rows;
  for (int i = 0; i < kSampleRows; ++i) {
    const LONG y = static_cast<LONG>((2 * i + 1) * screen.cy / (2 * kSampleRows));
    Result<std::vector<std::uint32_t>> row = display.ReadPixels(RECT{0, y, screen.cx, y + 1});
    rows.push_back(row ? std::move(*row) : std::vector<std::uint32_t>{});
  }
  return rows;
}

// Whether nine in ten of the sampled rows across the window differ from the empty root in at
// least 1 % of their pixels within it.
bool Painted(XDisplay& display, const RECT& window, SIZE screen, const std::vector<std::vector<std::uint32_t>>& empty) {
  const std::vector<std::vector<std::uint32_t>> now = ReadRows(display, screen);
  int rows = 0, painted = 0;
  for (int i = 0; i < kSampleRows; ++i) {
    const LONG y = static_cast<LONG>((2 * i + 1) * screen.cy / (2 * kSampleRows));
    if (y < window.top || y >= window.bottom) continue;
    ++rows;
    const std::vector<std::uint32_t>& before = empty[static_cast<std::size_t>(i)];
    const std::vector<std::uint32_t>& after = now[static_cast<std::size_t>(i)];
    if (before.size() != after.size() || before.empty()) continue;
    const LONG left = std::max<LONG>(window.left, 0), right = std::min<LONG>(window.right, screen.cx);
    int differing = 0;
    for (LONG x = left; x < right; ++x) differing += before[static_cast<std::size_t>(x)] != after[static_cast<std::size_t>(x)];
    if (differing * 100 >= (right - left)) ++painted;
  }
  return rows > 0 && painted * 10 >= rows * 9;
}

// The program may hand its window to a process it starts, so any window of the display counts:
// the display is meant to be a private one that shows nothing else.
int StartTime(XDisplay& display, double seconds, const std::vector<std::string>& argv) {
  const SIZE screen = display.ScreenSize();
  const std::vector<std::vector<std::uint32_t>> emptyRoot = ReadRows(display, screen);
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
    for (const TopLevelWindow& window : display.TopLevelWindows()) {
      shown = shown || (CoversScreen(window, screen) && Painted(display, window.rect, screen, emptyRoot));
    }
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
