// The editing pages (simple editor, advanced editor, upload page) that the main frame shows
// instead of its centre pane. The pages come with the media library and the editor; this
// window is their host. Thread: the UI thread.
#pragma once

#include "platform/ui/Wnd.h"

class CVideoEditWnd : public CWnd {
 public:
  BOOL Create(CWnd* parent, UINT id);

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

// The simple-edit page.
class CMainEditWnd {
 public:
  void OnBackToMain() { ++m_backToMain; }
  void OnAdvancedEdit() { ++m_advancedEdits; }
  int m_backToMain = 0;
  int m_advancedEdits = 0;
};

// The advanced editor page.
class CAdvanceEditWnd {
 public:
  void ExitToCameraMode() { ++m_exitsToCamera; }
  void ExitToSimpleEdit() { ++m_exitsToSimpleEdit; }
  int m_exitsToCamera = 0;
  int m_exitsToSimpleEdit = 0;
};
