#include "library/lists/ListCtrlLocalFile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "core/FileUtils.h"
#include "core/MediaFileNames.h"
#include "library/FileListHost.h"
#include "library/LibraryHost.h"
#include "library/MediaTexts.h"
#include "library/lists/FillThumbnail.h"
#include "platform/base/Thread.h"
#include "platform/base/Tick.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/menu/Menu.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/window/WinStyles.h"
#include "skin/controls/CPjMenu.h"

namespace {

constexpr COLORREF kMenuHighlight = RGB(6, 153, 0);

bool HasSizeText(int type) {
  return type == kHcaVideo || type == kHcaPicture || type == kHcaOther || type == kHcaDocument;
}

// A cached thumbnail is a JPEG of the recording's whole frame, so a list of a thousand
// recordings with their pictures cached spends nearly all its time decoding them: a few
// threads share that work. New pictures still come one at a time from the cache's single
// engine player.
int ThumbnailLanes() { return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)); }

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

CListCtrlLocalFile::CListCtrlLocalFile() {
  m_headerHeight = 22;
  // The time texts of this list are the files' own times, newest first by default.
  m_timeSortKey = "MODIFYTIME";
}

CListCtrlLocalFile::~CListCtrlLocalFile() {
  // Destroyed here, while the window's handlers are still this class's, so that the records
  // queued for it are freed.
  if (GetSafeHwnd()) DestroyWindow();
  // The workers call this class's slots: they end before its members go.
  m_stopping = true;
  m_scanThread->Stop();
  m_thumbThread->Stop();
}

const LOCAL_FILE_INFO* CListCtrlLocalFile::Entry(int index) const { return EntryAt(index); }

// ---- scan worker ----

void CListCtrlLocalFile::ScanFolders(int generation) {
  if (IsScanCancelled(generation)) return;
  std::string folders;
  {
    std::lock_guard guard(m_workLock);
    folders = m_workFolder;
  }
  ScanFolderList(folders, generation);
  if (!IsScanCancelled(generation) && GetSafeHwnd()) {
    ::PostMessage(GetSafeHwnd(), WM_FILELIST_SCANDONE, static_cast<WPARAM>(generation), 0);
  }
}

void CListCtrlLocalFile::ScanFolderList(const std::string& folders, int generation) {
  FILE_LIST_FILTER filter;
  {
    std::lock_guard guard(m_workLock);
    filter = m_workFilter;
  }
  std::error_code error;
  const size_t bar = folders.find('|');
  const std::string first = folders.substr(0, bar);
  if (!first.empty() && std::filesystem::is_directory(first, error)) ScanFolder(first, generation, filter);
  if (bar == std::string::npos) return;
  const std::string second = folders.substr(bar + 1);
  if (!second.empty() && std::filesystem::is_directory(second, error)) ScanFolder(second, generation, filter);
}

int CListCtrlLocalFile::OnFileFound(const LOCAL_FILE_INFO& entry, int generation, const FILE_LIST_FILTER& filter) {
  if (IsScanCancelled(generation)) return 0;
  if (IsFilteredOut(entry.type, entry.name, filter)) {
    const bool folder = !HasSizeText(entry.type);
    if (folder && entry.reserved != 0 && (!filter.keyword.empty() || !filter.secondKeyword.empty())) {
      ScanFolder(entry.path, generation, filter);
    }
    return 0;
  }
  if (MinSizeFilter && entry.size < kMinListedSize) return 0;
  PostEntry(std::make_unique<LOCAL_FILE_INFO>(entry), generation);
  return 1;
}

// ---- thumbnail worker ----

void CListCtrlLocalFile::LoadThumbnails(int generation) {
  while (!IsThumbnailCancelled(generation)) {
    const HWND window = GetSafeHwnd();
    if (!window || !::IsWindow(window)) return;
    if (!::IsWindowVisible(window)) {
      // A hidden list makes no thumbnails; it looks again now and then.
      Sleep(200);
      continue;
    }
    if (PendingThumbnails() == 0) return;
    std::vector<std::jthread> helpers;
    try {
      for (int lane = 1; lane < ThumbnailLanes(); ++lane) {
        helpers.push_back(platform::StartThread(
            "pj-thumb-lane", [this, generation](std::stop_token) { LoadThumbnailLane(generation); }));
      }
    } catch (const std::system_error&) {
      // Fewer lanes, or this one alone: slower, never wrong.
    }
    const bool drained = LoadThumbnailLane(generation);
    // Joined here: the list's destructor waits for this pass, not for the helpers.
    helpers.clear();
    if (drained) return;
  }
}

bool CListCtrlLocalFile::LoadThumbnailLane(int generation) {
  while (!IsThumbnailCancelled(generation)) {
    const HWND window = GetSafeHwnd();
    if (!window || !::IsWindow(window) || !::IsWindowVisible(window)) return false;
    std::string path;
    if (!TakeQueuedPath(path)) return true;
    THUMBNAIL_INFO info;
    FillThumbnail(path, info);
    if (!info.Pixels.IsEmpty() || !info.IconPixels.IsEmpty() || info.Broken) PostThumbnail(path, info);
  }
  return false;
}

// ---- UI thread ----

int CListCtrlLocalFile::InsertScannedEntry(std::unique_ptr<LOCAL_FILE_INFO> entry, int generation) {
  if (!entry || IsScanCancelled(generation)) return -1;
  const std::string path = entry->path;
  const LOCAL_FILE_INFO kept = *entry;
  const int index = InsertEntrySorted(std::move(entry));
  if (index < 0) return index;
  if (IsKeptSelected(path)) SetItemStateBits(index, PJLIST_STATE_SELECTED);
  QueueThumbnail(kept);
  Repaint();
  return index;
}

int CListCtrlLocalFile::InsertEntrySorted(std::unique_ptr<LOCAL_FILE_INFO> entry) {
  PJLISTCTRL_DATA_ITEM item;
  item.data = reinterpret_cast<ULONG_PTR>(entry.get());
  item.freeData = &FreeLocalFileInfo;
  const std::string sizeText = HasSizeText(entry->type) ? FormatFileSize(static_cast<uint64_t>(entry->size)) : "";
  const std::string texts[4] = {entry->name, entry->name, sizeText, entry->time};
  for (int column = 0; column < 4 && column < static_cast<int>(m_columns.size()); ++column) {
    item.cells[m_columns[column].columnNumber].text = texts[column];
  }
  const int index = InsertItemSorted(&item);
  if (index < 0) return -1;  // the entry is freed by its unique_ptr
  entry.release();           // the item owns it now
  if (m_viewMode == kIconView) UpdateIconLayout();
  Repaint();
  return index;
}

int CListCtrlLocalFile::InsertEntryAtTop(std::unique_ptr<LOCAL_FILE_INFO> entry) {
  if (m_columns.empty()) return -1;
  const int index = InsertItem(0, entry->name);
  if (index < 0) return -1;
  if (HasSizeText(entry->type)) SetItemText(index, 2, FormatFileSize(static_cast<uint64_t>(entry->size)));
  SetItemText(index, 3, entry->time);
  SetItemData(index, reinterpret_cast<ULONG_PTR>(entry.release()), &FreeLocalFileInfo);
  if (m_viewMode == kIconView) UpdateIconLayout();
  Repaint();
  return index;
}

void CListCtrlLocalFile::QueueThumbnail(const LOCAL_FILE_INFO& entry) {
  if (!HasSizeText(entry.type)) return;
  QueueThumbnailPath(entry.path);
  Repaint();
}

int CListCtrlLocalFile::AddFile(const std::string& path, int resourceRow, FileState state) {
  auto entry = std::make_unique<LOCAL_FILE_INFO>();
  entry->resourceRow = resourceRow;
  entry->name = FileNameOf(path);
  entry->unavailable = state == FileState::Unavailable;
  entry->path = path;
  const size_t dot = entry->name.rfind('.');
  const std::string extension = dot == std::string::npos ? std::string() : entry->name.substr(dot);
  if (IsListVideoExt(extension)) {
    entry->type = kHcaVideo;
  } else if (IsPictureFile(path)) {
    entry->type = kHcaPicture;
  } else if (IsDocumentFile(path)) {
    entry->type = kHcaDocument;
  } else {
    entry->type = kHcaOther;
  }
  if (entry->unavailable) {
    entry->name += " " + LibraryText("str_file_unavailable");
  } else {
    entry->time = GetFileTimeText(path);
    entry->size = GetFileSize64(path);
  }
  const LOCAL_FILE_INFO kept = *entry;
  const int index = InsertEntryAtTop(std::move(entry));
  if (index < 0) return -1;
  ClearItemStates(PJLIST_STATE_SELECTED | PJLIST_STATE_FOCUSED, -1);
  SetItemState(index, PJLIST_STATE_SELECTED | PJLIST_STATE_FOCUSED);
  EnsureCellVisible(index, -1);
  if (!kept.unavailable) QueueThumbnail(kept);
  return index;
}

_ZB_IMAGEEX* CListCtrlLocalFile::GetItemThumbnail(const std::string& path) const {
  const int index = FindItemByPath(path);
  THUMBNAIL_INFO* info = index >= 0 ? CellThumbnail(index) : nullptr;
  return info ? info->Image : nullptr;
}

void CListCtrlLocalFile::RenameItemPath(const std::string& oldPath, const std::string& newPath) {
  const int index = FindItemByPath(oldPath);
  if (index < 0) return;
  auto* entry = reinterpret_cast<LOCAL_FILE_INFO*>(m_items[index].data);
  entry->path = newPath;
  entry->name = FileNameOf(newPath);
  if (THUMBNAIL_INFO* info = CellThumbnail(index)) info->Path = newPath;
  Repaint();
}

void CListCtrlLocalFile::RemoveItemsByPath(const std::string& path) {
  for (int i = static_cast<int>(m_items.size()) - 1; i >= 0; --i) {
    const LOCAL_FILE_INFO* entry = Entry(i);
    if (!entry || entry->path != path) continue;
    GetFileListHost().DeleteMaterialRecord(entry->resourceRow, FALSE);
    DeleteItem(i, FALSE);
  }
  ResetSelection();
  RefreshLayout();
  Repaint();
}

BOOL CListCtrlLocalFile::CanRenameItem(int item, BOOL flag) {
  const LOCAL_FILE_INFO* entry = Entry(item);
  return !flag && entry && entry->canRename != 0 ? TRUE : FALSE;
}

std::string CListCtrlLocalFile::GetItemPath(int index) const {
  const LOCAL_FILE_INFO* entry = Entry(index);
  return entry ? entry->path : std::string();
}

int CListCtrlLocalFile::FindItemByPath(const std::string& path) const {
  // Exact: two names that differ only in letter case are two files here.
  for (int i = static_cast<int>(m_items.size()) - 1; i >= 0; --i) {
    const LOCAL_FILE_INFO* entry = Entry(i);
    if (entry && entry->path == path) return i;
  }
  return -1;
}

void CListCtrlLocalFile::GetSelectedPaths(std::vector<std::string>& paths, std::string& focused) {
  RefreshSelectionCache();
  for (UINT index : m_selection) {
    const LOCAL_FILE_INFO* entry = Entry(static_cast<int>(index));
    if (!entry) continue;
    paths.push_back(entry->path);
    if (m_items[index].state & PJLIST_STATE_FOCUSED) focused = entry->path;
  }
}

BOOL CListCtrlLocalFile::DrawCell(CDC*, int, int, const RECT&, const std::string&, ULONG_PTR) { return TRUE; }

std::string CListCtrlLocalFile::GetCellText(int item, int column, CPoint point) {
  if (column == 0) {
    const LOCAL_FILE_INFO* entry = Entry(item);
    return entry ? entry->path : std::string();
  }
  return CListCtrlBase::GetCellText(item, column, point);
}

void CListCtrlLocalFile::GetDragFiles(std::list<std::string>* files, int* totalCharacters) {
  m_copyOrCut = 1;
  m_dragCopy.clear();
  m_copiedPaths.clear();
  RefreshSelectionCache();
  for (UINT index : m_selection) {
    const LOCAL_FILE_INFO* entry = Entry(static_cast<int>(index));
    if (!entry) continue;
    m_dragCopy.push_back(*entry);
    m_copiedPaths.push_back(entry->path);
    if (files) files->push_back(entry->path);
    if (totalCharacters) *totalCharacters += static_cast<int>(entry->path.size()) + 1;
  }
}

int CListCtrlLocalFile::CompareItems(const PJLISTCTRL_DATA_ITEM& a, const PJLISTCTRL_DATA_ITEM& b, int column,
                                     BOOL ascending) {
  const auto* ea = reinterpret_cast<const LOCAL_FILE_INFO*>(a.data);
  const auto* eb = reinterpret_cast<const LOCAL_FILE_INFO*>(b.data);
  if (!ea || !eb) return -1;
  int result = 0;
  if (column == -1) {
    if (!m_folder.empty()) {
      result = ea->type - eb->type;
    } else {
      result = CPJListCtrl::CompareItems(a, b, 3, FALSE);
    }
  } else if (column == 1) {
    result = ascending ? ea->type - eb->type : eb->type - ea->type;
  } else if (column == 2) {
    if (ea->size != eb->size) result = (ea->size < eb->size) == (ascending != FALSE) ? -1 : 1;
  } else {
    result = CPJListCtrl::CompareItems(a, b, column, ascending);
  }
  if (result != 0) return result;
  FILE_LIST_FILTER filter;
  return CompareFileEntries(ea, eb, GetSortFilter(filter));
}

// ---- menu ----

std::vector<UINT> CListCtrlLocalFile::ContextMenuItems() {
  RefreshSelectionCache();
  std::vector<UINT> items;
  const bool selected = !m_selection.empty();
  if (selected) {
    items.push_back(kCmdOpen);
    if (ResourceMode) items.push_back(kCmdRemove);
    items.push_back(kCmdDelete);
    items.push_back(kCmdLocate);
  }
  bool refresh = false;
  if (!GetFileListHost().IsRecordingOrPaused() && !ResourceMode) {
    if (selected) items.push_back(0);
    items.push_back(kCmdRefresh);
    refresh = true;
  }
  if (ShowEditItem) {
    if (selected && !refresh) items.push_back(0);
    items.push_back(kCmdVideoEdit);
  }
  return items;
}

void CListCtrlLocalFile::ShowContextMenu(CPoint client) {
  const std::vector<UINT> items = ContextMenuItems();
  if (items.empty()) return;
  FileListHost& host = GetFileListHost();
  CPjMenu menu;
  if (!menu.CreatePopupMenu()) return;
  menu.m_highlightColor = kMenuHighlight;
  for (UINT id : items) {
    if (id == 0) {
      menu.AppendSeparator();
      continue;
    }
    const char* key = id == kCmdOpen     ? "str_open"
                      : id == kCmdRemove ? "str_msg_YiChu"
                      : id == kCmdDelete ? "str_delete"
                      : id == kCmdLocate ? "str_locate"
                      : id == kCmdRefresh ? "str_videolist_reflash"
                                          : "str_videoedit";
    menu.AppendItem(0, new CPjMenuText(static_cast<int>(id), host.GetSkinText(key), nullptr));
  }
  CPoint screen = client;
  ClientToScreen(&screen);
  menu.TrackPopupMenu(TPM_LEFTBUTTON, screen.x, screen.y, this);
}

void CListCtrlLocalFile::OnRButtonUpHook(UINT, int x, int y) { ShowContextMenu(CPoint(x, y)); }

std::string CListCtrlLocalFile::FocusedExistingPath() {
  RefreshSelectionCache();
  int focused = -1;
  for (UINT index : m_selection) {
    if (m_items[index].state & PJLIST_STATE_FOCUSED) focused = static_cast<int>(index);
  }
  if (focused < 0 && !m_selection.empty()) focused = static_cast<int>(m_selection.front());
  const std::string path = GetItemPath(focused);
  if (path.empty()) return {};
  if (IsRegularFile(path)) return path;
  FileListHost& host = GetFileListHost();
  host.ShowMessageBox(host.GetSkinText("str_msg_file_notexist"), MB_OK);
  RemoveItemsByPath(path);
  return {};
}

void CListCtrlLocalFile::OnOpen() {
  const std::string path = FocusedExistingPath();
  if (path.empty()) return;
  OpenItem(FindItemByPath(path));
}

void CListCtrlLocalFile::OnLocate() {
  const std::string path = FocusedExistingPath();
  if (!path.empty()) ExplorePath(path);
}

void CListCtrlLocalFile::OnVideoEdit() {
  RefreshSelectionCache();
  auto paths = std::make_unique<std::vector<std::string>>();
  for (auto it = m_selection.rbegin(); it != m_selection.rend(); ++it) {
    paths->push_back(GetItemPath(static_cast<int>(*it)));
  }
  CWnd* parent = GetParent();
  if (!parent || !parent->GetSafeHwnd()) return;
  std::vector<std::string>* posted = paths.release();  // the parent frees it
  if (!parent->PostMessage(WM_FILELIST_EDITFILES, 0, reinterpret_cast<LPARAM>(posted))) delete posted;
}

void CListCtrlLocalFile::OnRemove() {
  if (!AllowDelete) return;
  RefreshSelectionCache();
  if (!BackingStore) {
    DeleteSelectedItems();
    Repaint();
    return;
  }
  const std::vector<UINT> selection = m_selection;
  for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
    const LOCAL_FILE_INFO* entry = Entry(static_cast<int>(*it));
    if (entry) GetFileListHost().DeleteMaterialRecord(entry->resourceRow, FALSE);
    DeleteItem(static_cast<int>(*it), FALSE);
  }
  ResetSelection();
  RefreshLayout();
  Repaint();
}

void CListCtrlLocalFile::OnDelete() {
  if (!AllowDelete) return;
  RefreshSelectionCache();
  if (m_selection.empty()) return;
  FileListHost& host = GetFileListHost();
  if (host.ShowMessageBox(host.GetSkinText("str_msg_select_del"), MB_ICONQUESTION | MB_YESNO) != IDYES) return;
  if (!BackingStore) {
    DeleteSelectedItems();
    Repaint();
    return;
  }
  CWnd* parent = GetParent();
  if (parent && parent->GetSafeHwnd()) parent->SendMessage(WM_FILELIST_DELETESTATE, 0, 0);
  const std::vector<UINT> selection = m_selection;
  for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
    const int index = static_cast<int>(*it);
    const LOCAL_FILE_INFO* entry = Entry(index);
    if (!entry) continue;
    const std::string path = entry->path;
    DeleteMediaFile(path);
    host.DeleteMaterialRecord(entry->resourceRow, TRUE);
    if (!IsRegularFile(path)) DeleteItem(index, FALSE);
  }
  ResetSelection();
  RefreshLayout();
  Repaint();
  if (parent && parent->GetSafeHwnd()) parent->SendMessage(WM_FILELIST_DELETESTATE, 1, 0);
}

void CListCtrlLocalFile::OnRefresh() {
  DeleteAllItems();
  Refresh(nullptr, std::string());
}

LRESULT CListCtrlLocalFile::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    switch (LOWORD(wParam)) {
      case kCmdOpen: OnOpen(); return 0;
      case kCmdDelete: OnDelete(); return 0;
      case kCmdLocate: OnLocate(); return 0;
      case kCmdVideoEdit: OnVideoEdit(); return 0;
      case kCmdRemove: OnRemove(); return 0;
      case kCmdRefresh: OnRefresh(); return 0;
      default: break;
    }
  }
  return CListCtrlBase::WindowProc(message, wParam, lParam);
}
