// System metrics, parameters and colours, with the Windows indices. Sizes are device
// pixels; the screen and work area are those of the primary screen. Any thread after the UI
// runtime has started (before it, screen sizes read 0).
#pragma once

#include "platform/base/Geometry.h"
#include "platform/ui/gdi/GdiConstants.h"
#include "platform/ui/gdi/GdiTypes.h"
#include "platform/ui/window/WinStyles.h"

// The sizes and fonts of the non-client parts: captions, menus, the status line and
// message boxes. The fonts are those of a Chinese desktop (Microsoft YaHei at 9 points),
// mapped to installed faces where they are used.
struct NONCLIENTMETRICS {
  UINT cbSize = sizeof(NONCLIENTMETRICS);
  int iBorderWidth = 0;
  int iScrollWidth = 0;
  int iScrollHeight = 0;
  int iCaptionWidth = 0;
  int iCaptionHeight = 0;
  LOGFONT lfCaptionFont;
  int iSmCaptionWidth = 0;
  int iSmCaptionHeight = 0;
  LOGFONT lfSmCaptionFont;
  int iMenuWidth = 0;
  int iMenuHeight = 0;
  LOGFONT lfMenuFont;
  LOGFONT lfStatusFont;
  LOGFONT lfMessageFont;
  int iPaddedBorderWidth = 0;
};

int GetSystemMetrics(int index);
// SPI_GETWORKAREA fills a RECT; the mouse-hover queries fill a UINT; SPI_GETWHEELSCROLLLINES
// fills a UINT; SPI_GETNONCLIENTMETRICS fills a NONCLIENTMETRICS whose cbSize is set.
BOOL SystemParametersInfo(UINT action, UINT param, void* data, UINT winIni);
COLORREF GetSysColor(int index);
UINT GetDoubleClickTime();
// The time the mouse has to rest for WM_MOUSEHOVER when TrackMouseEvent asks for the default.
UINT GetMouseHoverTime();
