// The list of files of one or two folders that the left pane (recorded videos) and the
// right-hand panel (snapshots, imports, material rows) show: the folder walk, the sorted
// insertion of scanned entries, the thumbnail worker, the path lookups, entries added one at
// a time after a recording or an import, and the context menu (open, remove, delete, locate,
// refresh, video edit).
// Thread: the UI thread; the slots that CListCtrlBase runs on its workers say so there.
#pragma once

#include <string>
#include <vector>

#include "library/lists/ListCtrlBase.h"

class CListCtrlLocalFile : public CListCtrlBase {
 public:
  enum Command : UINT {
    kCmdOpen = 12001,
    kCmdDelete = 12002,
    kCmdLocate = 12003,
    kCmdVideoEdit = 12004,
    kCmdRemove = 12005,
    kCmdRefresh = 12006,
  };

  CListCtrlLocalFile();
  ~CListCtrlLocalFile() override;

  // Adds the file as item 0 whatever the order, selected and focused, and queues its
  // thumbnail. Neither the filter nor the listed paths are consulted: the same path twice
  // gives two entries. The index (0), or -1 when no item could be made. An unavailable file
  // (its drive or share is not there) shows its name marked "str_file_unavailable" and gets
  // no thumbnail: nothing reaches for a share that does not answer.
  enum class FileState { Present, Unavailable };
  int AddFile(const std::string& path, int resourceRow, FileState state = FileState::Present);
  // The picture of the entry's thumbnail; null when the path is not listed or has none yet.
  // The list keeps owning it.
  _ZB_IMAGEEX* GetItemThumbnail(const std::string& path) const;
  // The entry takes the new path and its file name; the column texts keep the old name.
  void RenameItemPath(const std::string& oldPath, const std::string& newPath);
  // Every entry of exactly that path leaves the list, losing its material-index link.
  void RemoveItemsByPath(const std::string& path);

  // The menu's items as they stand now, top to bottom (0 for a separator); what
  // ShowContextMenu offers.
  std::vector<UINT> ContextMenuItems();
  void ShowContextMenu(CPoint client);
  void OnOpen();
  void OnRemove();
  void OnDelete();
  void OnLocate();
  void OnRefresh();
  void OnVideoEdit();

  // Set by the owner after construction.
  BOOL AllowDelete = TRUE;
  BOOL BackingStore = TRUE;
  BOOL ResourceMode = FALSE;
  BOOL ShowEditItem = FALSE;
  BOOL MinSizeFilter = FALSE;

  static constexpr int64_t kMinListedSize = 102400;

  // ---- slots ----
  void LoadThumbnails(int generation) override;
  // One thread's share of a thumbnail pass: true once the queue is empty, false when the
  // list went away, was hidden or the pass was cancelled.
  bool LoadThumbnailLane(int generation);
  void ScanFolders(int generation) override;
  int OnFileFound(const LOCAL_FILE_INFO& entry, int generation, const FILE_LIST_FILTER& filter) override;
  BOOL CanRenameItem(int item, BOOL flag) override;
  int InsertScannedEntry(std::unique_ptr<LOCAL_FILE_INFO> entry, int generation) override;
  std::string GetItemPath(int index) const override;
  int FindItemByPath(const std::string& path) const override;
  void GetSelectedPaths(std::vector<std::string>& paths, std::string& focused) override;

  // ---- CPJListCtrl hooks ----
  BOOL DrawCell(CDC* dc, int item, int column, const RECT& rect, const std::string& text, ULONG_PTR itemData) override;
  std::string GetCellText(int item, int column, CPoint point) override;
  void OnRButtonUpHook(UINT flags, int x, int y) override;
  void GetDragFiles(std::list<std::string>* files, int* totalCharacters) override;
  int CompareItems(const PJLISTCTRL_DATA_ITEM& a, const PJLISTCTRL_DATA_ITEM& b, int column, BOOL ascending) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  const LOCAL_FILE_INFO* Entry(int index) const;
  int InsertEntrySorted(std::unique_ptr<LOCAL_FILE_INFO> entry);
  int InsertEntryAtTop(std::unique_ptr<LOCAL_FILE_INFO> entry);
  void QueueThumbnail(const LOCAL_FILE_INFO& entry);
  void ScanFolderList(const std::string& folders, int generation);
  // The focused item's path when the file exists; otherwise the missing-file message, the
  // entries of that path removed, and empty.
  std::string FocusedExistingPath();

  std::vector<LOCAL_FILE_INFO> m_dragCopy;
};
