// The editing pages (simple editor, advanced editor, upload page) that the main frame shows
// instead of its centre pane. The pages come with the media library and the editor; this
// window is their host. Thread: the UI thread.
#pragma once

#include <string>
#include <vector>

#include "skin/SolidWnd.h"

// The simple-edit page.
class CMainEditWnd {
 public:
  void OnBackToMain() { ++m_backToMain; }
  void OnAdvancedEdit() { ++m_advancedEdits; }
  // The grid loads the videos of these folders ("a|b" for two).
  void LoadFolders(const std::string& folders) { m_gridFolders = folders; }
  // The grid selects these videos.
  void SelectPaths(std::vector<std::string> paths) { m_selectedPaths = std::move(paths); }
  int m_backToMain = 0;
  int m_advancedEdits = 0;
  BOOL m_visible = FALSE;
  BOOL m_deleting = FALSE;
  std::string m_gridFolders;
  std::vector<std::string> m_selectedPaths;
};

// The advanced editor page.
class CAdvanceEditWnd {
 public:
  void ExitToCameraMode() { ++m_exitsToCamera; }
  void ExitToSimpleEdit() { ++m_exitsToSimpleEdit; }
  int m_exitsToCamera = 0;
  int m_exitsToSimpleEdit = 0;
  BOOL m_visible = FALSE;
};

// The upload page.
class CUpVideoWnd {
 public:
  BOOL m_visible = FALSE;
};

class CVideoEditWnd : public CSolidWnd {
 public:
  CVideoEditWnd() : CSolidWnd(RGB(34, 34, 34)) {}
  BOOL Create(CWnd* parent, UINT id);

  // The simple-edit page in front of the other two, its grid loading `folders`.
  void ShowSimpleEditPage(const std::string& folders);

  CMainEditWnd m_mainEditWnd;
  CAdvanceEditWnd m_advanceEditWnd;
  CUpVideoWnd m_upVideoWnd;
};
