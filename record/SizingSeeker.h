// The red frame that marks a custom recording region over the centre window while the teacher
// adjusts it. Its dragging comes with the recording subsystem; this window keeps the state
// the centre pane sets. Thread: the UI thread.
#pragma once

#include "record/SeekerBaseWnd.h"

class CSizingSeeker : public CSeekerBaseWnd {
 public:
  // A hidden pop-up over `rect` (screen coordinates) owned by `owner`; style 1: border and
  // target mark.
  BOOL Create(CWnd* owner, const RECT& rect, int frameStyle, int reserved = 0) override;
  // Hides and destroys the frame when it exists.
  void Reset() override;
  // The frame paints its whole rectangle; it has no shape of its own yet.
  void UpdateRegion() override {}

  BOOL m_bScreenBounded = TRUE;  // kept inside the screen, else inside m_rcBounds
  CRect m_rcBounds;
  int m_frameStyle = 0;
  int m_resets = 0;

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};
