// The annotation kinds and the tool record through which tool bars and panels tell an
// annotation canvas what to draw. Plain records; their owners keep them. Thread: the UI thread.
#pragma once

#include "board/DrawSettings.h"

class CWnd;
class CDrawWnd;

// One table of values for the tool of a canvas and the kind of an object: 0 and 1 are tools
// only, never objects.
enum DrawKind : int {
  DRAWKIND_MOUSE = 0,
  DRAWKIND_SELECT = 1,
  DRAWKIND_LINE = 2,
  DRAWKIND_PEN = 3,
  DRAWKIND_HANDBOARD = 4,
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

// One owner's tool: which kind, the flash pen, and the settings it draws with. The owner
// changes it in place and hands it to its canvases with CDrawWnd::SetTool.
struct tagDrawTool {
  CWnd* owner = nullptr;
  CDrawWnd* canvas = nullptr;  // the canvas of this tool that was pressed last
  int flash = 0;               // 1: strokes of kinds 2 to 6 vanish 5 s after they were begun
  int kind = DRAWKIND_MOUSE;
  tagDrawSettings* settings = nullptr;
};
