// System-wide hot keys: a key with its modifiers that reaches a window as WM_HOTKEY whichever
// program has the focus. On X11 each key is grabbed on the root window (once for every
// NumLock and CapsLock state, so that those locks do not hide it); a key that another client
// grabbed first is refused. Without an X display (the offscreen platform) keys are only
// recorded, and InjectHotKey stands in for the keyboard.
//
// On a Wayland desktop the X server (Xwayland) hands a grabbed key only to its own programs'
// windows. Where the desktop's portal offers GlobalShortcuts the keys are bound there instead,
// all of them in one bind shortly after they are registered (the desktop may ask the user
// about them), and each key the desktop reports comes as the same WM_HOTKEY. Should the
// desktop refuse or the user cancel, the keys are grabbed as on X11 and the watchers hear it.
//
// The window gets WM_HOTKEY with wParam the id and lParam MAKELPARAM(modifiers, virtual key).
// A window's keys are released when it is destroyed, and every key when the runtime stops.
//
// Thread: the UI thread.
#pragma once

#include <functional>
#include <string>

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

// RegisterHotKey with the words the desktop shows for the key in its list of shortcuts (a
// desktop that binds keys through its portal); without them it shows the key itself.
BOOL RegisterHotKeyDescribed(HWND hwnd, int id, UINT modifiers, UINT virtualKey, const std::string& description);

// How the hot keys reach the program.
enum class HotKeyRoute {
  Recorded,          // no display to grab them on: InjectHotKey only
  XGrab,             // grabbed on the X server
  DesktopShortcuts,  // bound through the desktop's GlobalShortcuts portal
};
HotKeyRoute GetHotKeyRoute();

// Called on the UI thread when the desktop refused or cancelled the binding of the keys, with
// why; the keys are grabbed on the X server from then on.
void WatchHotKeyRefusal(std::function<void(const std::string& why)> watcher);

}  // namespace platform::ui

namespace platform::ui::detail {
// The window is going: its keys are released.
void HotKeysWindowGone(HWND hwnd);
}  // namespace platform::ui::detail
