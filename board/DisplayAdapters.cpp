#include "board/DisplayAdapters.h"

BOOL EnumDisplayAdapters(std::vector<platform::sys::DisplayAdapter>& out) {
  out = platform::sys::ListDisplayAdapters();
  return out.empty() ? FALSE : TRUE;
}
