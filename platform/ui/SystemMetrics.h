// System metrics, parameters and colours, with the Windows indices. Sizes are device
// pixels; the screen and work area are those of the primary screen. Any thread after the UI
// runtime has started (before it, screen sizes read 0).
#pragma once

#include "platform/base/Geometry.h"
#include "platform/ui/GdiConstants.h"
#include "platform/ui/WinStyles.h"

int GetSystemMetrics(int index);
// SPI_GETWORKAREA fills a RECT; the mouse-hover queries fill a UINT; SPI_GETWHEELSCROLLLINES
// fills a UINT.
BOOL SystemParametersInfo(UINT action, UINT param, void* data, UINT winIni);
COLORREF GetSysColor(int index);
UINT GetDoubleClickTime();
// The time the mouse has to rest for WM_MOUSEHOVER when TrackMouseEvent asks for the default.
UINT GetMouseHoverTime();
