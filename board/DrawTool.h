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
  DRAWKIND_HANDBOARD = DRAWKIND_TABLET,
  DRAWKIND_ARROW = 5,
  DRAWKIND_WAVE = 6,
  DRAWKIND_DASH = 7,
  DRAWKIND_ARC = 8,
  DRAWKIND_RECT = 9,
  DRAWKIND_ELLIPSE = 10,
  DRAWKIND_TABLE = 11,
  DRAWKIND_CUBE = 12,
  DRAWKIND_CUBOID = 13,
  DRAWKIND_SPHERE = 14,
  DRAWKIND_CYLINDER = 15,
  DRAWKIND_CONE = 16,
  DRAWKIND_TRIANGLE = 17,
  DRAWKIND_PARALLELOGRAM = 18,
  DRAWKIND_STAR = 19,
  DRAWKIND_POLYGON = 20,
  DRAWKIND_HTEXT = 21,
  DRAWKIND_VTEXT = 22,
  DRAWKIND_ERASER = 23,
  DRAWKIND_PICTURE = 24,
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
