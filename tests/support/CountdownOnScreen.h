// The recording's countdown as the teacher sees it on the test's X server: the big red number
// the status window draws over the capture rectangle. A teacher begins the lesson when it is
// gone, so the end-to-end tests time their lessons from there. Thread: any (one XDisplay each).
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "platform/base/Tick.h"
#include "platform/base/WinTypes.h"
#include "platform/x11/XDisplay.h"

namespace testing_support {

class CountdownOnScreen {
 public:
  // Notes the program's windows before F7: the status window is one that comes after.
  CountdownOnScreen(platform::x11::XDisplay& display, DWORD pid) : m_display(display), m_pid(pid) {
    for (const platform::x11::TopLevelWindow& w : m_display.WindowsOfProcess(m_pid)) m_before.insert(w.id);
  }

  // Waits until a number was seen and is gone again; false when none came or it stayed past
  // `limitMs`. The tick it went is TickGone().
  bool WaitUntilGone(DWORD limitMs) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < limitMs) {
      // The read shows the screen as the server had it when it took the request; a loaded test
      // reads the answer late, so the tick of the asking stands for when the number went.
      const DWORD asked = GetTickCount();
      if (!m_window) {
        FindNumber();
      } else if (!NumberIn(m_box)) {
        m_gone = asked;
        return true;
      }
      Sleep(5);
    }
    return false;
  }
  DWORD TickFirstSeen() const { return m_firstSeen; }
  DWORD TickGone() const { return m_gone; }

 private:
  // The number is drawn pure red, centred and some hundred pixels high: its stroke fills much
  // of a box at the window's centre, where neither the corner marks nor the strip's text (red
  // too) come. Only that box is read while the number shows, so that its going is seen at once
  // also on a loaded machine.
  static constexpr LONG kBoxSide = 240;
  static constexpr std::size_t kNumberPixels = 1500;

  bool NumberIn(const RECT& box) {
    auto pixels = m_display.ReadPixels(box);
    if (!pixels) return false;
    std::size_t red = 0;
    for (std::uint32_t pixel : *pixels) red += pixel == 0xFF0000u ? 1 : 0;
    return red >= kNumberPixels;
  }

  void FindNumber() {
    for (const platform::x11::TopLevelWindow& w : m_display.WindowsOfProcess(m_pid)) {
      if (!w.viewable || m_before.count(w.id)) continue;
      const LONG x = (w.rect.left + w.rect.right) / 2, y = (w.rect.top + w.rect.bottom) / 2;
      const RECT box{x - kBoxSide / 2, y - kBoxSide / 2, x + kBoxSide / 2, y + kBoxSide / 2};
      if (!NumberIn(box)) continue;
      m_window = w.id;
      m_box = box;
      m_firstSeen = GetTickCount();
      return;
    }
  }

  platform::x11::XDisplay& m_display;
  DWORD m_pid;
  std::set<platform::x11::WindowId> m_before;
  platform::x11::WindowId m_window = 0;  // the status window, once its number showed
  RECT m_box{};
  DWORD m_firstSeen = 0;
  DWORD m_gone = 0;
};

}  // namespace testing_support
