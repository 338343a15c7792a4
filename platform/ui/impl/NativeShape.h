// The shapes of top-level windows on the X server. A shaped or layered window takes one of
// three ways, chosen again whenever a compositing manager comes or goes:
// - with a compositor the window is an ARGB window that the manager blends: the drawn pixels
//   are its input shape, so clicks on key pixels fall through to the window below;
// - without one the drawn pixels are its bounding shape, changed span by span as drawing
//   changes them;
// - without one, a window at a constant alpha below 16 would show as an opaque veil: its
//   own window gets an empty shape and an input-only window of the same place and shape,
//   kept right above its owner, takes the mouse for it.
// Only platform/ui includes this header. Thread: the UI thread only.
#pragma once

#include <QRegion>
#include <cstddef>

#include "platform/ui/impl/WndState.h"

namespace platform::ui::detail {

// Whether the layer shapes top-level windows on an X server (not on the test platform).
bool NativeShapesAvailable();

// Sends the whole shape of a top-level window that ShapeOf gives (none for a plain window).
void SetNativeShape(WndState* state);
// The layered pixels changed inside one area only: just the spans that came and went are
// sent, together with the other changes of this turn of the event loop.
void ChangeNativeShape(WndState* state, const QRegion& added, const QRegion& removed);
// Sends the changes gathered so far at once: what is about to be painted must not wait for
// its shape. A composited window's input shape, which shows nothing, still keeps its pace.
void FlushNativeShape(WndState* state);
// Presents drawing of a window shaped by its pixels (false: not such a window, or a paint
// message is due; the caller asks for a paint as usual). While the X server is still busy
// with earlier changes the drawing is held back and presented with the next changes once the
// server caught up; otherwise it is painted at once, its shape changes sent first.
bool PresentShaped(WndState* state, const QRect& windowRect);
// How often drawing was held back so far. For tests.
std::size_t HeldPaintCount();

// Whether the X server shows none of a layered window's key pixels, whatever is painted
// there: they lie outside its bounding shape (or it shows nothing at all).
bool KeyPixelsOutsideShape(const WndState* state);

// The X window of a top-level window (0 before it has one), and the input-only window that
// stands in for it, if any. For tests and for stacking.
unsigned NativeWindowOf(const WndState* state);
unsigned InputStandInOf(const WndState* state);

}  // namespace platform::ui::detail
