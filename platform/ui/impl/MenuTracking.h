// What the rest of the layer and its test support need of open popup menus. Only
// platform/ui includes this header. Thread: the UI thread only.
#pragma once

#include <functional>

#include "platform/ui/menu/Menu.h"

class QWidget;

namespace platform::ui::detail {

// The menu whose owner-drawn item the owner is measuring now (WM_MEASUREITEM carries no
// menu handle); null outside that message.
HMENU MenuBeingMeasured();

// The window goes: the menus open for it close.
void EndMenusOwnedBy(HWND hwnd);

// Makes sure the window's system menu shows what its style and state allow.
void UpdateSystemMenu(HMENU menu, HWND hwnd);
// The default processing of SC_MOUSEMENU and SC_KEYMENU: the system menu at a screen point;
// a chosen command comes back to the window as WM_SYSCOMMAND.
void TrackSystemMenu(HWND hwnd, POINT screen);

// ---- for tests ----
// Called once with its handle each time a popup menu has appeared on screen.
void SetMenuShownHook(std::function<void(HMENU)> hook);
// The innermost popup menu on screen, or null.
HMENU OpenPopupMenu();
QWidget* OpenPopupWidget();
// Highlights the item with that command id (or, with byPosition, at that position) in the
// innermost open popup and presses Return there, as a user choosing it with the keyboard
// would. False when no menu is open or it has no such item.
bool ChooseOpenMenuItem(UINT item, bool byPosition);

}  // namespace platform::ui::detail
