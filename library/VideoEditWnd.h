// The editing pages (simple editor, advanced editor, upload page) that the main frame shows
// instead of its centre pane. The pages come with the media library and the editor; this
// window is their host. The advanced editor lives above the library, so it is reached through
// AdvancedEditPage and made by the factory the program registers.
// Thread: the UI thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "skin/SolidWnd.h"

class CVideoEditWnd;

// The simple-edit page.
class CMainEditWnd {
 public:
  void OnBackToMain() { ++m_backToMain; }
  // Shows the advanced editor with the videos chosen in the grid.
  void OnAdvancedEdit();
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
  CVideoEditWnd* m_pPages = nullptr;
};

// What the editing area asks of the advanced editor page.
class AdvancedEditPage {
 public:
  virtual ~AdvancedEditPage() = default;
  // The page as a hidden child of `parent`; false when it could not be made.
  virtual bool CreatePage(CWnd* parent, UINT id) = 0;
  virtual CWnd* PageWindow() = 0;
  // The files go into the editor's material bin (duplicates and unknown kinds skipped).
  virtual void ImportFiles(const std::vector<std::string>& paths) = 0;
  virtual void ExitToCameraMode() = 0;
  virtual void ExitToSimpleEdit() = 0;
};

using AdvancedEditPageFactory = std::function<std::unique_ptr<AdvancedEditPage>()>;
// Set by the program before the editing area is first shown; unset, there is no advanced page.
void SetAdvancedEditPageFactory(AdvancedEditPageFactory factory);

// The upload page.
class CUpVideoWnd {
 public:
  BOOL m_visible = FALSE;
};

class CVideoEditWnd : public CSolidWnd {
 public:
  static constexpr UINT kAdvancedPageId = 11003;

  CVideoEditWnd();
  ~CVideoEditWnd() override;
  BOOL Create(CWnd* parent, UINT id);

  // The simple-edit page in front of the other two, its grid loading `folders`.
  void ShowSimpleEditPage(const std::string& folders);
  // The simple-edit page in front, its grid as it was.
  void BringSimpleEditPage();
  // The advanced editor in front (made on first use), its bin taking `paths`; null when no
  // page could be made.
  AdvancedEditPage* ShowAdvancedPage(const std::vector<std::string>& paths);
  AdvancedEditPage* GetAdvancedPage() const { return m_advanceEditWnd.get(); }
  bool IsAdvancedPageVisible() const;

  CMainEditWnd m_mainEditWnd;
  CUpVideoWnd m_upVideoWnd;

 protected:
  void OnSize(UINT type, int cx, int cy) override;
  void OnDestroy() override;

 private:
  std::unique_ptr<AdvancedEditPage> m_advanceEditWnd;
};
