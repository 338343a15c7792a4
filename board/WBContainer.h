// One page of the whiteboard: its panes with their videos and canvases. The panes come with
// the teaching board; the page keeps what the main window's work modes act on.
// Thread: the UI thread.
#pragma once

#include "platform/base/WinTypes.h"

// What the whiteboard tip knows of a page: its split and whether it follows the camera.
struct WBPageRecord {
  int m_layoutItem = 15;  // 15 one pane, 16 side by side, 17 above each other, 18 four
  BOOL m_camSynced = FALSE;
};

class CWBContainer {
 public:
  WBPageRecord m_record;
  // The pane the teacher works in; -1 when the page has none.
  int m_currentPane = 0;
  BOOL m_videosPaused = FALSE;
  BOOL m_canvasesShown = TRUE;
  int m_refreshes = 0;
  int m_toolApplications = 0;
  int m_refreshTimerArms = 0;
  int m_canvasPlacements = 0;

  BOOL HasCurrentPane() const { return m_currentPane >= 0; }
  void PauseVideos(BOOL pause) { m_videosPaused = pause; }
  void HideCanvases() { m_canvasesShown = FALSE; }
  void ShowCanvases() { m_canvasesShown = TRUE; }
  void Refresh() { ++m_refreshes; }
  void ApplyTool(BOOL redraw) {
    (void)redraw;
    ++m_toolApplications;
  }
  // The page's 1000 ms refresh timer (timer 1).
  void ArmRefreshTimer() { ++m_refreshTimerArms; }
  void PlaceCanvases() { ++m_canvasPlacements; }
};
