// Small drawing helpers that windows use to draw outlines and lines, cut rectangles out of
// regions and format numbers. Thread: the thread that owns the DC or region.
#pragma once

#include <functional>
#include <string>

#include "platform/base/Geometry.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Rgn.h"

// A hollow rectangle outline of the pen width, centred on the rectangle's edges; the DC's
// pen and brush are as before afterwards. Nothing for a null DC.
void DrawFramedRect(CDC* dc, COLORREF color, int penWidth, int left, int top, int right, int bottom);
// A one-pixel line from (x1, y1) up to, not including, (x2, y2). Nothing for a null DC.
void DrawLine(CDC* dc, COLORREF color, int x1, int y1, int x2, int y2);
std::string IntToString(int value);
// The region becomes itself minus the rectangle. The region must exist.
void ExcludeRectFromRgn(RECT rect, CRgn* region);
// Fills the client area of `dc`'s window through an off-screen bitmap and copies it in one
// blit, so that a window painted this way never flickers. `client` is the client rectangle.
void FillClientBuffered(CDC* dc, const RECT& client, COLORREF color);
// Paints `dc` (the window's paint DC, client rectangle `client`) through an off-screen bitmap
// that `draw` fills, copied in one blit.
void DrawBuffered(CDC* dc, const RECT& client, const std::function<void(CDC*)>& draw);
// The caption-less pop-ups' ground: the rectangle filled dark with a one-pixel blue frame.
void DrawTipGround(CDC* dc, const RECT& rect);
