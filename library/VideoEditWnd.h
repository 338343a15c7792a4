// The editing pages (simple editor, advanced editor, upload page) that the main frame shows
// instead of its centre pane. The pages come with the media library and the editor; this
// window is their host. Thread: the UI thread.
#pragma once

#include "skin/SolidWnd.h"

class CVideoEditWnd : public CSolidWnd {
 public:
  CVideoEditWnd() : CSolidWnd(RGB(34, 34, 34)) {}
  BOOL Create(CWnd* parent, UINT id);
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
