// The desktop annotation dialog: while desktop mode lasts it is the application's main window
// and the main frame is hidden. Its canvas and tool bars come with desktop annotation; this
// window keeps the state the mode switch sets. Thread: the UI thread.
#pragma once

#include "platform/ui/Wnd.h"

class CDeskTopDlg : public CWnd {
 public:
  // A full-screen pop-up without a task-bar entry of its own.
  virtual BOOL Create();

  void ShowDesktopMode(BOOL show) { m_bDesktopMode = show; }
  void ResetRegionFrame() { ++m_regionResets; }
  void SetRecordButtons(int state) { m_recordState = state; }
  void SelectMouseTool() { ++m_mouseSelections; }

  BOOL m_bDesktopMode = FALSE;
  int m_regionResets = 0;
  int m_recordState = -1;
  int m_mouseSelections = 0;

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};
