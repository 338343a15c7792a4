// Painting a window's client area through an off-screen bitmap copied in one step, so that
// a repaint never shows half-drawn frames. Thread: the UI thread, inside WM_PAINT.
#pragma once

#include <functional>

#include "platform/ui/gdi/DC.h"
#include "platform/ui/window/Wnd.h"

// Begins and ends the window's paint; `draw` is not called for an empty client area.
void PaintBuffered(CWnd& wnd, const std::function<void(CDC& dc, const CRect& client)>& draw);
