// Drawing the mouse cursor and the halo that shows clicks into a captured picture.
// Thread: any (no state).
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/Tramino.h"
#include "platform/av/ScreenGrabber.h"

namespace tramino {

// A halo colour that draws no halo.
constexpr COLORREF kNoHalo = 0x1000000;
// How strongly the halo tints what lies under it (of 255).
constexpr int kHaloAlpha = 80;
constexpr int kHaloRadius = 10;

// A picture in a packed format (BGRA, RGB24 or RGB555), addressed from its top row.
struct PictureView {
  std::uint8_t* top = nullptr;  // the first byte of the top row
  std::ptrdiff_t stride = 0;    // from one row to the one below; negative when stored bottom row first
  int width = 0;
  int height = 0;
  int format = 0;  // kPixBgra, kPixRgb24 or kPixRgb555
};

struct CursorPlacement {
  int hotX = 0;  // where the cursor's hot spot lands in the picture
  int hotY = 0;
  COLORREF halo = kNoHalo;
  // Only this part of the picture is drawn on (the captured area, without borders).
  int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
};

// The halo colour for the buttons held: right before left before none.
COLORREF HaloColour(const OutVParam& params, bool leftDown, bool rightDown);

// A translucent disc of the halo colour around the hot spot, then the cursor image over it.
void DrawCursor(const PictureView& picture, const platform::av::ScreenGrabber::Cursor& cursor,
                const CursorPlacement& placement);

}  // namespace tramino
