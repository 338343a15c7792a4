// The look the small skinned dialogs (attributes, settings, fields) share below their skin's frame:
// the background colour with thin lines along the edges and under the caption, and a blue
// outline. Thread: the UI thread.
#pragma once

#include "platform/ui/gdi/DC.h"

// `r` is the window rectangle the skin draws in; `caption` the skin's caption height;
// `background` is not drawn when it is kNoColor.
void DrawDialogOutline(CDC* dc, const CRect& r, int caption, COLORREF background);
