// The file list of the media library: an owner-drawn list that shows one folder, or two
// folders joined by "|", and keeps itself filled in the background. A scan worker walks the
// folders and posts each accepted file; a thumbnail worker makes a picture for every listed
// file and posts it back. The base filters, compares, draws icon cells, shows the hover
// preview and serves the clipboard; the folder walk, the insertion of entries and the path
// lookups are the subclass's (CListCtrlLocalFile).
//
// Stale work is recognised by generation counters: each rescan raises both, a worker stops
// when its argument is no longer the current one, and a message carrying an old generation is
// dropped by its handler.
//
// Thread: the UI thread, except where a member says that the scan or thumbnail worker calls
// it. Workers never touch the window or its items; they post heap records that the list frees.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/threads/CircleThread.h"
#include "library/LibraryRecords.h"
#include "library/PostedRecords.h"
#include "skin/list/CPJListCtrl.h"

class CListCtrlFileTip;

// Keywords: words separated by spaces (repeated spaces give no empty words). TRUE for an
// empty keyword text; FALSE for an empty text. With matchAll every word must be contained,
// otherwise one suffices.
BOOL MatchKeywords(const std::string& text, const std::string& keywords, BOOL ignoreCase, BOOL matchAll);
// Compares two entries by the filter's two sort keys, then by name (case-blind, ascending).
// "CREATETIME" and "MODIFYTIME" order by the entries' time texts.
int CompareFileEntries(const LOCAL_FILE_INFO* a, const LOCAL_FILE_INFO* b, const FILE_LIST_FILTER& filter);

class CListCtrlBase : public CPJListCtrl {
 public:
  CListCtrlBase();
  ~CListCtrlBase() override;

  // FALSE when the skin lacks "img_list_video" or "img_list_pic", or the window fails.
  BOOL Create(CWnd* parent, UINT id);

  // Into both the current and the default filter; starts no rescan.
  void SetFilter(const FILE_LIST_FILTER& filter);
  const FILE_LIST_FILTER& GetFilter() const { return m_filter; }
  // A different text (compared exactly) is stored and rescanned; the same text does nothing.
  void SetFolder(const std::string& folders);
  const std::string& GetFolder() const { return m_folder; }
  // Rescans; the given paths come back selected, the focused one focused.
  void Refresh(const std::vector<std::string>* selected, const std::string& focused);
  // TRUE when the scan worker was told to stop or `generation` is no longer current. Any thread.
  BOOL IsScanCancelled(int generation) const;
  // FALSE while a folder walk runs. Callers that must see a settled list hold LockScan.
  std::unique_lock<std::recursive_mutex> LockScan() { return std::unique_lock<std::recursive_mutex>(m_scanLock); }
  BOOL IsScanCompleteLocked() const { return m_scanComplete; }
  // Without waiting: owns no lock while a walk holds it.
  std::unique_lock<std::recursive_mutex> TryLockScan() {
    return std::unique_lock<std::recursive_mutex>(m_scanLock, std::try_to_lock);
  }
  // Paths waiting for their thumbnail (the strip at the list's bottom shows them).
  size_t PendingThumbnails() const;

  // The hook through which a picture's double-click opens the picture editor: modal, TRUE
  // when it saved the picture. Without one, a picture opens like any other file.
  using PictureEditor = std::function<BOOL(CWnd* owner, const std::string& path)>;
  static void SetPictureEditor(PictureEditor editor);

  std::string ExtensionFilter;  // "ext;" list; empty shows every extension
  BOOL ShowFiles = TRUE;

  // ---- the slots ----
  // Takes the record over. Finds the entry by the record's path; not found: frees it, -1.
  virtual int OnThumbnailReady(std::unique_ptr<THUMBNAIL_INFO> info);
  virtual void LoadThumbnails(int generation);  // thumbnail worker
  virtual void ScanFolders(int generation);     // scan worker
  // Scan worker: an entry the walk found; the callee copies what it keeps.
  virtual int OnFileFound(const LOCAL_FILE_INFO& entry, int generation, const FILE_LIST_FILTER& filter);
  virtual BOOL ShowPreview(int item, int column, int x, int y);
  virtual BOOL CanRenameItem(int item, BOOL flag);
  virtual BOOL IsEditing() const;
  virtual void EndEdit(BOOL discard);
  virtual int InsertScannedEntry(std::unique_ptr<LOCAL_FILE_INFO> entry, int generation);
  virtual FILE_LIST_FILTER& GetSortFilter(FILE_LIST_FILTER& out);
  virtual std::string GetItemPath(int index) const;
  virtual int FindItemByPath(const std::string& path) const;
  virtual void GetSelectedPaths(std::vector<std::string>& paths, std::string& focused);
  virtual void RefreshKeepSelection();

  // Posts a copy of the record, with `path`, as WM_FILELIST_THUMBNAIL when the window exists;
  // the copy takes the picture over. Thumbnail worker.
  void PostThumbnail(const std::string& path, THUMBNAIL_INFO& info);
  // Posts a found entry of the scan `generation` as WM_FILELIST_ENTRY. Scan worker.
  void PostEntry(std::unique_ptr<LOCAL_FILE_INFO> entry, int generation);

  // ---- CPJListCtrl hooks ----
  BOOL PreTranslateKey(MSG* msg) override;
  void SetSortColumn(int column, BOOL ascending) override;
  std::string GetCellText(int item, int column, CPoint point) override;
  void OnDestroyHook() override;
  void OnFilesDropped(DROPFILES* files, int x, int y) override;
  void OnLButtonUpHook(UINT flags, int x, int y) override;
  int OnLButtonDblClkHook(UINT flags, int x, int y) override;
  void OnRButtonUpHook(UINT flags, int x, int y) override;
  void OnMouseMoveHook(UINT flags, int x, int y) override;
  void OnMouseLeave() override;
  void SortByColumn(int column) override;
  void NotifySelectionChanged() override;
  BOOL DrawReportBackground(CDC* dc) override;
  BOOL DrawIconItem(CDC* dc, int index) override;
  BOOL DrawIconItemFrame(CDC* dc, int index) override;
  BOOL DrawIconView(CDC* dc) override;
  void OnBeforeScroll() override;
  BOOL OnCut() override;
  BOOL OnCopy() override;
  BOOL OnPaste() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The item whose rename F2 asked for, -1 for none. No editor opens.
  int RenameItem() const { return m_renameItem; }
  // The paths of the last copy or drag, and 1 after a copy or drag, 0 after a cut.
  const std::vector<std::string>& CopiedPaths() const { return m_copiedPaths; }
  int CopyOrCut() const { return m_copyOrCut; }

 protected:
  // Scan worker: walks one folder, handing each entry to OnFileFound. Holds the scan lock
  // while it walks. Never descends through links (a loop of links ends).
  void ScanFolder(const std::string& folder, int generation, const FILE_LIST_FILTER& filter);
  // Scan worker: TRUE hides the entry under the walk's filter.
  BOOL IsFilteredOut(int type, const std::string& name, const FILE_LIST_FILTER& filter) const;
  void SetKeepSelection(const std::vector<std::string>* selected, const std::string& focused);
  BOOL IsKeptSelected(const std::string& path) const { return m_keepSelected.count(path) != 0; }
  // Appends to the thumbnail queue and starts the thumbnail worker.
  void QueueThumbnailPath(const std::string& path);
  // Thumbnail worker: the next queued path; false when the queue is empty.
  bool TakeQueuedPath(std::string& path);
  BOOL IsThumbnailCancelled(int generation) const;
  void BeginRename();
  void OpenItem(int item);
  // The parent, when it exists, is a window and is visible.
  CWnd* VisibleParent() const;
  // Wraps the pixels of a worker's record into the image and icon the list draws.
  static void WrapPixels(THUMBNAIL_INFO& info);
  THUMBNAIL_INFO* CellThumbnail(int item) const;
  const LOCAL_FILE_INFO* EntryAt(int index) const;
  // The item whose last painted cell holds the point; -1 for none. Changes no state.
  int ItemAt(int x, int y) const;

  // The key of the time column and of the default order (newest first).
  std::string TimeSortKey() const { return m_timeSortKey; }
  std::string SortKeyOfColumn(int column) const;

  FILE_LIST_FILTER m_filter;
  FILE_LIST_FILTER m_defaultFilter;
  std::string m_timeSortKey = "CREATETIME";
  std::string m_sortKey;  // set when the user sorts by a column
  std::string m_folder;
  std::atomic<int> m_scanGeneration{0};
  std::atomic<int> m_thumbGeneration{0};
  std::atomic<bool> m_stopping{false};
  std::unique_ptr<CPJCircleThread> m_scanThread;
  std::unique_ptr<CPJCircleThread> m_thumbThread;
  std::set<std::string> m_keepSelected;  // exact, case-sensitive
  std::string m_keepFocused;
  std::vector<std::string> m_copiedPaths;
  int m_copyOrCut = 1;
  std::unique_ptr<CListCtrlFileTip> m_fileTip;
  int m_renameItem = -1;
  int m_renameColumn = -1;
  // The worker's copy of the folder text and filter, taken at each restart on the UI thread.
  mutable std::mutex m_workLock;
  std::string m_workFolder;          // guarded by m_workLock
  FILE_LIST_FILTER m_workFilter;     // guarded by m_workLock

 private:
  static void ScanEntry(void* self, DWORD generation);
  static void ThumbEntry(void* self, DWORD generation);
  void OnScanDone(int generation);
  void DrawPendingStrip(CDC* dc);
  // Frees the records still queued for the window as it goes, so that none is lost.
  void DrainPostedRecords();
  // Moves the queued paths of the cells on screen to the queue's front.
  void PrioritizeVisible();
  void HidePreview();

  int m_previewItem = -1;  // whose picture the preview shows

  // What the workers posted and the handlers have not taken yet.
  PostedRecords<LOCAL_FILE_INFO> m_postedEntries;
  PostedRecords<THUMBNAIL_INFO> m_postedThumbnails;
  mutable std::mutex m_queueLock;
  std::deque<std::string> m_thumbQueue;  // guarded by m_queueLock
  size_t m_thumbsQueued = 0;             // since the last rescan; guarded by m_queueLock
  std::recursive_mutex m_scanLock;  // a walk takes it again for each folder it descends into
  int m_scanDepth = 0;              // guarded by m_scanLock
  BOOL m_scanComplete = TRUE;  // guarded by m_scanLock
};
