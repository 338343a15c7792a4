// The portrait window: the teacher's camera in a small floating pop-up over the centre area.
// Its camera comes with the teaching board; this window keeps the flags the main window
// reads and re-places itself by its margins. Thread: the UI thread.
#pragma once

#include "skin/SolidWnd.h"

class CHeadWnd : public CSolidWnd {
 public:
  CHeadWnd() : CSolidWnd(RGB(16, 16, 16)) {}
  // A hidden pop-up owned by `owner`, without a task-bar entry.
  BOOL Create(CWnd* owner);

  // Keeps its margins to the owner's window and moves there.
  void PlaceByMargins();
  void ResumePreview() { ++m_previewResumes; }

  BOOL m_bVisible = FALSE;         // the teacher wants it shown
  BOOL m_bPreviewRunning = FALSE;  // its camera delivers pictures
  BOOL m_bStarting = FALSE;        // its camera is being started
  BOOL m_bDockedLeft = FALSE;
  BOOL m_bDockedBottom = FALSE;
  int m_lightness = 0;
  int m_contrast = 0;
  int m_saturation = 0;
  int m_placements = 0;
  int m_previewResumes = 0;
};
