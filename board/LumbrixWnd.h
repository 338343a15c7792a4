// The document-camera view: the live picture of the document camera with its annotation
// canvas and the hook window that catches the mouse while a drawing tool is active. The
// picture and the canvas come with the teaching board; this view keeps the state the main
// window switches. Thread: the UI thread.
#pragma once

#include "skin/SolidWnd.h"

class CLumbrixWnd : public CSolidWnd {
 public:
  // The camera's picture area stays dark until a picture arrives.
  CLumbrixWnd() : CSolidWnd(RGB(16, 16, 16)) {}
  BOOL Create(CWnd* parent, UINT id, DWORD style);

  // Shows or hides the canvas laid over the view, and the hook window with it.
  void ShowCanvas(BOOL show) { m_canvasShown = show; }
  void ShowHookWindow(BOOL show) { m_hookShown = show; }
  // Lays the canvas over the view again.
  void PlaceCanvas() { ++m_canvasPlacements; }
  // Applies the view's tool to its canvas.
  void ApplyTool(BOOL redraw) {
    (void)redraw;
    ++m_toolApplications;
  }

  BOOL m_bInteractive = FALSE;
  BOOL m_bMainView = FALSE;
  // 0 until a live picture arrives; the view shows its loading hint meanwhile.
  int m_bReady = 0;
  BOOL m_canvasShown = FALSE;
  BOOL m_hookShown = FALSE;
  int m_canvasPlacements = 0;
  int m_toolApplications = 0;
};
