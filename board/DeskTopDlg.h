// The desktop annotation dialog: while desktop mode lasts it is the application's main window
// and the main frame is hidden. Its canvas and tool bars come with desktop annotation; this
// window keeps the state the mode switch sets. Thread: the UI thread.
#pragma once

#include "skin/SolidWnd.h"

class CDeskTopDlg : public CSolidWnd {
 public:
  CDeskTopDlg() : CSolidWnd(RGB(0, 0, 0)) {}
  // A full-screen pop-up; while desktop mode lasts it is the program's window in the task bar.
  virtual BOOL Create();

  void ShowDesktopMode(BOOL show) { m_bDesktopMode = show; }
  void ResetRegionFrame() { ++m_regionResets; }
  void SetRecordButtons(int state) { m_recordState = state; }
  void SelectMouseTool() { ++m_mouseSelections; }

  BOOL m_bDesktopMode = FALSE;
  int m_regionResets = 0;
  int m_recordState = -1;
  int m_mouseSelections = 0;
};
