// The common base of the windows laid over a capture rectangle: the capture-region frame and
// the countdown and status window. Each paints a shape (its region) in the frame colour and
// rebuilds that shape itself. Thread: the UI thread.
#pragma once

#include "platform/ui/gdi/Rgn.h"
#include "platform/ui/window/Wnd.h"

class CSeekerBaseWnd : public CWnd {
 public:
  CSeekerBaseWnd();
  ~CSeekerBaseWnd() override;

  // Makes the window over `rect` (screen coordinates) with `parent` as parent or owner; the
  // last argument is not used.
  virtual BOOL Create(CWnd* parent, const RECT& rect, int frameStyle, int reserved = 0) = 0;
  // Destroys the window when it exists; the shape becomes a 1 x 1 rectangle again.
  virtual void Reset();
  // Rebuilds the shape from the window's current state.
  virtual void UpdateRegion() = 0;

  const CRgn& GetRegion() const { return m_rgn; }

  // The window is shown whenever its shape was rebuilt.
  BOOL m_bShowOnUpdate = TRUE;
  COLORREF m_clrFrame = RGB(255, 0, 0);

 protected:
  // Makes the shape the single 1 x 1 rectangle it starts as.
  void ResetRegion();

  CRgn m_rgn;
};
