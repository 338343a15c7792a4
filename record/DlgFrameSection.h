// The region dialog in its splash form: shown briefly while the main window switches into or
// out of desktop mode, closed by a posted WM_CLOSE, freeing itself afterwards.
// Thread: the UI thread.
#pragma once

#include "platform/ui/Wnd.h"

class CDlgFrameSection : public CWnd {
 public:
  // mode 0: the splash form.
  explicit CDlgFrameSection(int mode = 0) : m_mode(mode) {}

  // A pop-up centred on the screen, owned by `owner`, without a task-bar entry.
  BOOL CreateSplash(CWnd* owner);

  int m_mode;
  // Told when the window is gone, before the object deletes itself.
  void (*m_onGone)(CDlgFrameSection*) = nullptr;

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void PostNcDestroy() override;
};
