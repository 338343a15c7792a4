// The red frame that marks a custom recording region over the centre window while the teacher
// adjusts it. Its dragging comes with the recording subsystem; this window keeps the state
// the centre pane sets. Thread: the UI thread.
#pragma once

#include "platform/ui/Wnd.h"

class CSizingSeeker : public CWnd {
 public:
  // A hidden pop-up over `rect` (screen coordinates) owned by `owner`; style 1: border and
  // target mark.
  BOOL Create(CWnd* owner, const RECT& rect, int frameStyle);
  // Hides and destroys the frame when it exists.
  void Reset();

  BOOL m_bScreenBounded = TRUE;  // kept inside the screen, else inside m_rcBounds
  CRect m_rcBounds;
  int m_frameStyle = 0;
  int m_resets = 0;

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};
