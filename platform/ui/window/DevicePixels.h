// The screen's device pixels, for programs outside the layer that read the X server
// directly (the recorder). Every rectangle the layer hands out is in logical pixels; on a
// scaled desktop (a device-pixel ratio above 1) the server's pixels are that many times
// more. Thread: the UI thread.
#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/WinTypes.h"

namespace platform::ui {

// The primary screen's device pixels per logical pixel (1 without a display).
double ScreenDevicePixelRatio();
// A rectangle in logical screen coordinates as the device pixels that show it.
RECT ScreenRectToDevice(const RECT& logical);
// The screen's size in device pixels.
SIZE DeviceScreenSize();

}  // namespace platform::ui
