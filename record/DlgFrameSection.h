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
  // Set once the splash shows: from then on the window deletes the object when it goes.
  bool m_deleteWhenGone = false;
  // Told while the window is being destroyed (its handle still valid); the object deletes
  // itself afterwards.
  void (*m_onGone)(CDlgFrameSection*) = nullptr;

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnDestroy() override;
  void PostNcDestroy() override;
};
