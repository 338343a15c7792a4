// Caption buttons lit by a plate of one colour: the button under the mouse and the pressed
// one are laid on the plate before the frame draws its anchors. For frames whose skin gives
// those buttons no hover background of their own.
// Thread: the UI thread.
#pragma once

#include "skin/frame/ZBFrameSkin.h"

BOOL DrawCaptionAnchorsOnPlate(ZBFrameSkin& frame, CDC* dc, const RECT* origin, BOOL maximized, COLORREF plate);
