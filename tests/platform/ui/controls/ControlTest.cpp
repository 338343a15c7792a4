#include "tests/platform/ui/controls/ControlTest.h"

#include <algorithm>

namespace uitest {

CRect SurfaceInkBox(HWND hwnd, const CRect& area, COLORREF background) {
  CRect box(area.right, area.bottom, area.left, area.top);
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (platform::ui::testing::SurfacePixel(hwnd, x, y) == background) continue;
      box.left = std::min<LONG>(box.left, x);
      box.top = std::min<LONG>(box.top, y);
      box.right = std::max<LONG>(box.right, x + 1);
      box.bottom = std::max<LONG>(box.bottom, y + 1);
    }
  }
  if (box.left >= box.right) box.SetRectEmpty();
  return box;
}

int CountSurfacePixels(HWND hwnd, const CRect& area, COLORREF color) {
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) count += platform::ui::testing::SurfacePixel(hwnd, x, y) == color;
  }
  return count;
}

}  // namespace uitest
