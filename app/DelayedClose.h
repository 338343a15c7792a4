// The overlay that the main window shows while it switches work modes closes itself shortly
// after: this thread posts WM_CLOSE to it.
#pragma once

#include "platform/base/WinTypes.h"

// How long the overlay stays after the thread starts.
inline constexpr DWORD kOverlayCloseDelayMs = 600;

// Waits until kOverlayCloseDelayMs have passed since it began (looking every 100 ms), then posts
// WM_CLOSE to the application's current mode-switch overlay. Returns 0 at once for a null
// parameter. Thread: a thread of its own; it only posts.
DWORD DelayedCloseThread(void* param);
