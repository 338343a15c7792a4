// The tips of windows that enabled them (CWnd::EnableToolTips). Only platform/ui includes
// this header. Thread: the UI thread.
#pragma once

#include "platform/ui/window/Wnd.h"

namespace platform::ui::detail {

// Offers a message on its way to `window` to the window's tip: mouse moves ask the window
// for the tool under the pointer and are relayed to the tip.
void FilterToolTipMessage(CWnd* window, const MSG* msg);

}  // namespace platform::ui::detail
