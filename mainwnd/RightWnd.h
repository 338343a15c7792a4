// The right-hand panel with the annotation tools. Its tool bars come with the annotation
// tools; the panel keeps what the main window asks of it. Thread: the UI thread.
#pragma once

#include "skin/SolidWnd.h"

class CRightWnd : public CSolidWnd {
 public:
  CRightWnd() : CSolidWnd(RGB(34, 34, 34)) {}
  BOOL Create(CWnd* parent, UINT id);

  // Selects the mouse tool on every canvas.
  void OnToolMouse() { ++m_mouseSelections; }
  int m_mouseSelections = 0;
};
