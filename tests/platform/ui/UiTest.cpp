#include "tests/platform/ui/UiTest.h"

#include <algorithm>

namespace uitest {

bool RecordingWnd::Saw(UINT message) const { return Count(message) > 0; }

std::size_t RecordingWnd::Count(UINT message) const {
  return static_cast<std::size_t>(std::count(messages.begin(), messages.end(), message));
}

std::vector<UINT> RecordingWnd::Only(std::initializer_list<UINT> wanted) const {
  std::vector<UINT> out;
  for (UINT m : messages) {
    if (std::find(wanted.begin(), wanted.end(), m) != wanted.end()) out.push_back(m);
  }
  return out;
}

LRESULT RecordingWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  messages.push_back(message);
  MSG msg;
  msg.hwnd = m_hWnd;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  details.push_back(msg);
  return CWnd::WindowProc(message, wParam, lParam);
}

CRect InkBox(HBITMAP bitmap, int width, int height, COLORREF background) {
  CRect box(width, height, 0, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (platform::ui::testing::BitmapPixel(bitmap, x, y) == background) continue;
      box.left = std::min<LONG>(box.left, x);
      box.top = std::min<LONG>(box.top, y);
      box.right = std::max<LONG>(box.right, x + 1);
      box.bottom = std::max<LONG>(box.bottom, y + 1);
    }
  }
  return box;
}

bool CreatePopup(CWnd& window, int x, int y, int width, int height, DWORD exStyle, DWORD style) {
  return window.CreateEx(exStyle, nullptr, "popup", style, x, y, width, height, nullptr, nullptr) != FALSE;
}

}  // namespace uitest
