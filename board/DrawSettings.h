// The pen settings through which tool bars and panels tell an annotation canvas how to draw
// new objects. A plain record; one instance (the main frame's) is shared by many tools, so a
// colour picked on the panel reaches every canvas that draws with it. Thread: the UI thread.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/ui/gdi/GdiTypes.h"

struct tagDrawSettings {
  int width = 5;
  COLORREF color = 0x3131FF;
  void* fontObject = nullptr;  // handed to new objects; nothing sets it
  COLORREF fillColor = 0xFFFFFF;
  int alpha = 255;
  LOGFONTW logFont{};
  int fontSize = 26;  // points, as the size box of the text menu shows it
  int sides = 3;
  int tableRows = 4;
  int tableCols = 4;

  // The values above and the default text font: bold, the skin's "font_default", 26 points.
  void SetDefaults();
};
