// Looking into the UI thread's queue of posted messages without running it, for waits that
// hand one window's messages on while a worker ends. UI thread only.
#pragma once

#include "platform/ui/window/WinMessages.h"

// PeekMessage's removal flags.
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;

// The first posted message still queued for `hwnd` or one of its children (for any window when
// null) whose number lies within filterMin..filterMax (both 0: any number); with PM_REMOVE it
// leaves the queue. Sends from other threads waiting on this one are handled first. FALSE
// when there is none.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg);
