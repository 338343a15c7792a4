// The system menu of a window: what GetSystemMenu hands out, and the default processing
// that opens it from the System box of the caption or a right click on the caption.
#include "platform/ui/menu/Menu.h"
#include "platform/ui/impl/MenuData.h"
#include "platform/ui/impl/MenuTracking.h"
#include "platform/ui/impl/WndState.h"

namespace platform::ui::detail {
namespace {

bool HasSizeBoxes(DWORD style) { return (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0; }

// Moving and sizing with the keyboard have no counterpart under an X11 window manager, so
// the menu offers what the window itself can do: restore, minimize, maximize, close.
HMENU MakeSystemMenu(HWND hwnd, DWORD style) {
  const HMENU menu = ::CreatePopupMenu();
  if (HasSizeBoxes(style)) {
    ::AppendMenu(menu, MF_STRING, SC_RESTORE, "&Restore");
    ::AppendMenu(menu, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    ::AppendMenu(menu, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    ::AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  }
  ::AppendMenu(menu, MF_STRING | MF_DEFAULT, SC_CLOSE, "&Close\tAlt+F4");
  auto lock = LockMenus();
  MenuTable::Instance().Find(menu)->systemMenuOf = hwnd;
  return menu;
}

void Enable(HMENU menu, UINT command, bool enabled) {
  ::EnableMenuItem(menu, command, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

}  // namespace

void UpdateSystemMenu(HMENU menu, HWND hwnd) {
  const WndState* state = StateOf(hwnd);
  if (!state) return;
  const bool maximized = (state->style & WS_MAXIMIZE) != 0;
  const bool minimized = (state->style & WS_MINIMIZE) != 0;
  Enable(menu, SC_RESTORE, maximized || minimized);
  Enable(menu, SC_MINIMIZE, (state->style & WS_MINIMIZEBOX) && !minimized);
  Enable(menu, SC_MAXIMIZE, (state->style & WS_MAXIMIZEBOX) && !maximized);
  Enable(menu, SC_CLOSE, !(state->cls.style & CS_NOCLOSE));
}

void TrackSystemMenu(HWND hwnd, POINT screen) {
  const HMENU menu = ::GetSystemMenu(hwnd, FALSE);
  if (!menu) return;
  const UINT command = static_cast<UINT>(::TrackPopupMenu(menu, TPM_RETURNCMD, screen.x, screen.y, 0, hwnd, nullptr));
  if (command) ::PostMessage(hwnd, WM_SYSCOMMAND, command, MakePointLParam(screen));
}

}  // namespace platform::ui::detail

using platform::ui::detail::StateOf;
using platform::ui::detail::WndState;

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  WndState* state = StateOf(hwnd);
  if (!state) return nullptr;
  if (revert) {
    if (state->systemMenu) ::DestroyMenu(state->systemMenu);
    state->systemMenu = nullptr;
    return nullptr;
  }
  if (!state->systemMenu && (state->style & WS_SYSMENU)) {
    state->systemMenu = platform::ui::detail::MakeSystemMenu(hwnd, state->style);
  }
  return state->systemMenu;
}
