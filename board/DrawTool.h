// The pen settings and the tool record through which tool bars and panels tell an annotation
// canvas what to draw and how. Plain records; their owners keep them. Thread: the UI thread.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/ui/GdiTypes.h"

class CWnd;
class CDrawWnd;

// The annotation kinds and tools.
enum DrawKind : int {
  DRAWKIND_MOUSE = 0,
  DRAWKIND_SELECT = 1,
  DRAWKIND_LINE = 2,
  DRAWKIND_PEN = 3,
  DRAWKIND_TABLET = 4,
};

// The pen settings for new objects; one record is shared by the main window's canvases.
struct tagDrawSettings {
  int width = 5;
  COLORREF color = 0x3131FF;
  void* fontObject = nullptr;
  COLORREF fillColor = 0xFFFFFF;
  int alpha = 255;
  LOGFONTW logFont{};
  int fontSize = 26;
  int sides = 3;
  int tableRows = 4;
  int tableCols = 4;
};

// One owner's tool: which kind, the flash pen, and the settings it draws with.
struct tagDrawTool {
  CWnd* owner = nullptr;
  CDrawWnd* canvas = nullptr;  // the canvas of this tool that was pressed last
  int flash = 0;
  int kind = DRAWKIND_MOUSE;
  tagDrawSettings* settings = nullptr;
};
