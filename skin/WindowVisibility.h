// Where the caption-less pop-ups and drop-down menus decide whether to stay: the cursor over
// them, and hiding them. Thread: the UI thread.
#pragma once

#include "platform/ui/Wnd.h"

// TRUE when the window exists and is visible and the cursor lies inside its window
// rectangle, whatever covers it there.
BOOL IsCursorOverWindow(CWnd* window);
// Hides the window when it exists and is visible.
void HideWindowIfVisible(CWnd* window);
