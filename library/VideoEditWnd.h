// The editing pages (simple editor, advanced editor, upload page) that the main frame shows
// instead of its centre pane, one at a time. The simple-edit page is a tool bar, a search bar
// and the grid of video cards; its jobs run through EditJobDialogs. The advanced editor lives
// above the library, so it is reached through AdvancedEditPage and made by the factory the
// program registers, on first use.
// Thread: the UI thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "library/SearchWnd.h"
#include "library/UpVideoWnd.h"
#include "library/lists/VideoListCtrl.h"
#include "skin/SolidWnd.h"
#include "skin/controls/ZBToolBar.h"

class CVideoEditWnd;
class EditJobDialogs;

// The simple-edit page.
class CMainEditWnd : public CWnd {
 public:
  static constexpr UINT kToolBarId = 1101;
  // Tool-bar items, by the anchors of "toolbar_video_edit_top".
  enum Item : int {
    kItemBack = 7,
    kItemWatermark = 8,
    kItemHeadTail = 9,
    kItemMerge = 10,
    kItemConvert = 11,
    kItemUpload = 12,
    kItemAdvancedEdit = 13,
    kItemOpenFolder = 14,
    kItemDelete = 15,
    kItemSelectAll = 16,
    kItemSelectNone = 17,
  };

  CMainEditWnd();
  ~CMainEditWnd() override;

  BOOL Create(CWnd* parent, UINT id);

  void OnBackToMain();
  void OnWatermark();
  void OnHeadTail();
  void OnMerge();
  void OnConvert();
  void OnUpload();
  // Shows the advanced editor with the videos chosen in the grid.
  void OnAdvancedEdit();
  void OnOpenFolder();
  void OnDelete();
  void OnSelectAll();
  void OnSelectNone();
  // Rescans the grid over the save folder's "Video" and "Output" folders.
  void RefreshEditGrid();

  // The grid loads the videos of these folders ("a|b" for two).
  void LoadFolders(const std::string& folders) { m_grid.LoadFolders(folders); }
  // The grid selects these videos (once its walk has ended).
  void SelectPaths(std::vector<std::string> paths) { m_grid.SelectPaths(std::move(paths)); }
  // The selected videos that match the search text, in grid order.
  std::vector<std::string> GetSelection() const;

  CVideoListCtrl& GetGrid() { return m_grid; }
  const CVideoListCtrl& GetGrid() const { return m_grid; }
  CSearchWnd& GetSearchBar() { return m_search; }
  ZBToolBar4Tip& GetToolBar() { return m_toolBar; }
  // Null goes back to the program's own dialogs.
  void SetJobDialogs(EditJobDialogs* dialogs);

  BOOL m_visible = FALSE;
  BOOL m_deleting = FALSE;  // files were deleted since the page was last shown
  CVideoEditWnd* m_pPages = nullptr;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  enum class Job { Watermark, HeadTail, Merge, Convert };
  // A job dialog; the main window's keys stay quiet meanwhile when `quiet`.
  void RunJob(Job job, const std::vector<std::string>& videos, const std::string& sizeText, bool quiet);
  void OnCardCommand(WPARAM command, const VIDEO_CARD_INFO* card);
  void ShowBox(const char* key);
  void ShowSelectBox(BOOL selectAll);

  ZBToolBar4Tip m_toolBar;
  CSearchWnd m_search;
  CVideoListCtrl m_grid;
  EditJobDialogs* m_jobs;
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
  // Before the program ends: false when the teacher chose to stay (unsaved work was asked
  // about and the answer was cancel).
  virtual bool ConfirmLeave() { return true; }
};

using AdvancedEditPageFactory = std::function<std::unique_ptr<AdvancedEditPage>()>;
// Set by the program before the editing area is first shown; unset, there is no advanced page.
void SetAdvancedEditPageFactory(AdvancedEditPageFactory factory);

class CVideoEditWnd : public CSolidWnd {
 public:
  static constexpr UINT kSimplePageId = 11001;
  static constexpr UINT kAdvancedPageId = 11003;
  static constexpr UINT kUploadPageId = 11002;
  enum Page : int { kSimplePage = 0, kAdvancedPage = 1, kUploadPage = 2 };

  CVideoEditWnd();
  ~CVideoEditWnd() override;
  BOOL Create(CWnd* parent, UINT id);

  // The page of that index in front of the other two; the simple-edit page's deletion flag
  // is cleared whichever it is.
  void ShowPage(int index);
  // The simple-edit page in front of the other two, its grid loading `folders`.
  void ShowSimpleEditPage(const std::string& folders);
  // The simple-edit page in front, its grid as it was.
  void BringSimpleEditPage();
  // The advanced editor in front (made on first use), its bin taking `paths`; null when no
  // page could be made.
  AdvancedEditPage* ShowAdvancedPage(const std::vector<std::string>& paths);
  AdvancedEditPage* GetAdvancedPage() const { return m_advanceEditWnd.get(); }
  bool IsAdvancedPageVisible() const;
  // Whether the program may end as far as the editing pages go (see ConfirmLeave).
  bool ConfirmLeaveEditing() { return !m_advanceEditWnd || m_advanceEditWnd->ConfirmLeave(); }

  CMainEditWnd m_mainEditWnd;
  CUpVideoWnd m_upVideoWnd;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnDestroy() override;

 private:
  std::unique_ptr<AdvancedEditPage> m_advanceEditWnd;
};
