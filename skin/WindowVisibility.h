// Where the caption-less pop-ups and drop-down menus decide whether to stay: the cursor over
// them, and hiding them. Thread: the UI thread.
#pragma once

#include "platform/ui/window/Wnd.h"

// TRUE when the window exists and is visible and the cursor lies inside its window
// rectangle, whatever covers it there.
BOOL IsCursorOverWindow(CWnd* window);
// Hides the window when it exists and is visible.
void HideWindowIfVisible(CWnd* window);
// One tick of a pop-up's auto-hide timer: the pop-up hides when its owner exists but is
// hidden, or when neither the cursor nor the keyboard focus is on it. TRUE when it stays (the
// caller arms the timer again).
BOOL KeepTipOnTick(CWnd* tip, CWnd* owner);
