// System-wide hot keys: a key with its modifiers that reaches a window as WM_HOTKEY whichever
// program has the focus. On X11 each key is grabbed on the root window (once for every
// NumLock and CapsLock state, so that those locks do not hide it); a key that another client
// grabbed first is refused. Without an X display (the offscreen platform) keys are only
// recorded, and InjectHotKey stands in for the keyboard.
//
// The window gets WM_HOTKEY with wParam the id and lParam MAKELPARAM(modifiers, virtual key).
// A window's keys are released when it is destroyed, and every key when the runtime stops.
//
// Thread: the UI thread.
#pragma once

#include "platform/base/WinTypes.h"

inline constexpr UINT MOD_ALT = 0x0001;
inline constexpr UINT MOD_CONTROL = 0x0002;
inline constexpr UINT MOD_SHIFT = 0x0004;
inline constexpr UINT MOD_WIN = 0x0008;
inline constexpr UINT MOD_NOREPEAT = 0x4000;

// FALSE when the key is held elsewhere (another program, or another id of this process),
// when the virtual key has no key on this keyboard, or when the window does not exist. The
// same window and id registered again replaces the earlier key.
BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey);
// FALSE when the window has no key of that id.
BOOL UnregisterHotKey(HWND hwnd, int id);

namespace platform::ui {

// Acts as if the key with these modifiers (MOD_*, MOD_NOREPEAT ignored) had been pressed: the
// window that registered it gets WM_HOTKEY posted. FALSE when no window holds that key (tests).
BOOL InjectHotKey(UINT modifiers, UINT virtualKey);

}  // namespace platform::ui

namespace platform::ui::detail {
// The window is going: its keys are released.
void HotKeysWindowGone(HWND hwnd);
}  // namespace platform::ui::detail
