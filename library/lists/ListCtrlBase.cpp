#include "library/lists/ListCtrlBase.h"

#include <algorithm>
#include <unordered_set>

#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/MediaFileNames.h"
#include "core/threads/MessagePump.h"
#include "core/ShellOpen.h"
#include "library/FileListHost.h"
#include "library/lists/ListCtrlFileTip.h"
#include "library/lists/ThumbNailCache.h"
#include "platform/base/AsciiCase.h"
#include "platform/base/Tick.h"
#include "platform/sys/DirectoryReader.h"
#include "platform/sys/Folders.h"
#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/Icon.h"
#include "platform/ui/gdi/Pen.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/shell/Clipboard.h"
#include "platform/ui/shell/FileTypeIcon.h"
#include "platform/ui/shell/TextCompare.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/window/WinStyles.h"
#include "skin/FontCache.h"
#include "skin/controls/SkinControl.h"
#include "skin/SkinText.h"
#include "skin/ZBImage.h"
#include "skin/parse/ZBSkinLoader.h"
#include "skin/parse/ZBSkinRecords.h"

namespace {

constexpr COLORREF kHighlightColor = RGB(255, 245, 217);
constexpr COLORREF kFrameColor = RGB(0, 158, 228);
constexpr COLORREF kPendingStripColor = RGB(0, 158, 228);
constexpr int kPendingStripHeight = 3;
constexpr UINT kCellTextFormat =
    DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | DT_WORD_ELLIPSIS;

CListCtrlBase::PictureEditor& PictureEditorHook() {
  static CListCtrlBase::PictureEditor editor;
  return editor;
}

std::string TimeText(std::chrono::system_clock::time_point time) {
  const SYSTEMTIME t = ToSystemTime(time, TimeZone::Local);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.wYear, t.wMonth, t.wDay, t.wHour,
                t.wMinute, t.wSecond, t.wMilliseconds);
  return text;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::vector<std::string> SplitKeywords(const std::string& keywords) {
  std::vector<std::string> words;
  size_t start = 0;
  while (start <= keywords.size()) {
    const size_t end = keywords.find(' ', start);
    const std::string word = keywords.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!word.empty()) words.push_back(word);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return words;
}

int CompareByKey(const LOCAL_FILE_INFO& a, const LOCAL_FILE_INFO& b, const std::string& key) {
  if (key == "HCAFILETYPE") return a.type - b.type;
  if (key == "NAME") return lstrcmpi(a.name, b.name);
  if (key == "FILESIZE") return a.size < b.size ? -1 : (a.size > b.size ? 1 : 0);
  // The time texts sort chronologically as text; the recorded-video list orders by them.
  if (key == "CREATETIME" || key == "MODIFYTIME") return lstrcmpi(a.time, b.time);
  return 0;
}

}  // namespace

BOOL MatchKeywords(const std::string& text, const std::string& keywords, BOOL ignoreCase, BOOL matchAll) {
  if (text.empty()) return FALSE;
  if (keywords.empty()) return TRUE;
  const std::string haystack = ignoreCase ? AsciiLower(text) : text;
  const std::vector<std::string> words = SplitKeywords(ignoreCase ? AsciiLower(keywords) : keywords);
  if (words.empty()) return TRUE;
  for (const std::string& word : words) {
    const bool found = haystack.find(word) != std::string::npos;
    if (!found && matchAll) return FALSE;
    if (found && !matchAll) return TRUE;
  }
  return matchAll;
}

int CompareFileEntries(const LOCAL_FILE_INFO* a, const LOCAL_FILE_INFO* b, const FILE_LIST_FILTER& filter) {
  for (const FILE_LIST_FILTER::SortKey& key : filter.sortKeys) {
    if (key.key.empty()) return lstrcmpi(a->name, b->name);
    const int result = CompareByKey(*a, *b, key.key);
    if (result != 0) return key.ascending ? result : -result;
  }
  return lstrcmpi(a->name, b->name);
}

// ---------------------------------------------------------------------------------------

CListCtrlBase::CListCtrlBase()
    : m_scanThread(std::make_unique<CPJCircleThread>(&CListCtrlBase::ScanEntry, this)),
      m_thumbThread(std::make_unique<CPJCircleThread>(&CListCtrlBase::ThumbEntry, this)) {
  m_headerHeight = 22;
  m_rowHeight = 60;
}

CListCtrlBase::~CListCtrlBase() {
  m_stopping = true;
  m_scanThread->Stop();
  m_thumbThread->Stop();
}

void CListCtrlBase::SetPictureEditor(PictureEditor editor) { PictureEditorHook() = std::move(editor); }

void CListCtrlBase::ScanEntry(void* self, DWORD generation) {
  static_cast<CListCtrlBase*>(self)->ScanFolders(static_cast<int>(generation));
}

void CListCtrlBase::ThumbEntry(void* self, DWORD generation) {
  static_cast<CListCtrlBase*>(self)->LoadThumbnails(static_cast<int>(generation));
}

BOOL CListCtrlBase::Create(CWnd* parent, UINT id) {
  ZBSkinLoader* skin = GetFileListHost().GetSkin();
  _ZB_IMAGEEX* image = nullptr;
  if (!skin || !skin->GetImage("img_list_video", image) || !skin->GetImage("img_list_pic", image)) return FALSE;
  if (!CPJListCtrl::Create(parent, CRect(0, 0, 0, 0), id, TRUE, TRUE, kReportView)) return FALSE;
  m_rowHeight = 60;
  InsertColumn(0, "0", 200, 140);
  InsertColumn(1, "1", 80, 60);
  InsertColumn(2, "2", 100, 40);
  InsertColumn(3, "3", 170, 40);
  m_selectFillColor = kHighlightColor;
  COLORREF back = 0;
  if (skin->GetColor("list_back", back)) m_bkColor = m_borderColor = back;
  return TRUE;
}

void CListCtrlBase::SetFilter(const FILE_LIST_FILTER& filter) {
  m_filter = filter;
  m_defaultFilter = filter;
}

void CListCtrlBase::SetFolder(const std::string& folders) {
  if (folders == m_folder) return;
  m_folder = folders;
  Refresh(nullptr, std::string());
}

BOOL CListCtrlBase::IsScanCancelled(int generation) const {
  return m_stopping || generation != m_scanGeneration.load() ? TRUE : FALSE;
}

BOOL CListCtrlBase::IsThumbnailCancelled(int generation) const {
  return m_stopping || generation != m_thumbGeneration.load() ? TRUE : FALSE;
}

size_t CListCtrlBase::PendingThumbnails() const {
  std::lock_guard guard(m_queueLock);
  return m_thumbQueue.size();
}

void CListCtrlBase::Refresh(const std::vector<std::string>* selected, const std::string& focused) {
  const int scanGeneration = ++m_scanGeneration;
  const int thumbGeneration = ++m_thumbGeneration;
  {
    std::lock_guard guard(m_queueLock);
    m_thumbQueue.clear();
    m_thumbsQueued = 0;
  }
  HidePreview();
  EndEdit(TRUE);
  DeleteAllItems();
  Repaint();
  SetKeepSelection(selected, focused);
  {
    std::lock_guard guard(m_workLock);
    m_workFolder = m_folder;
    GetSortFilter(m_workFilter);
  }
  m_scanThread->SetArgument(static_cast<DWORD>(scanGeneration));
  m_scanThread->Start();
  m_thumbThread->SetArgument(static_cast<DWORD>(thumbGeneration));
  m_thumbThread->Start();
}

void CListCtrlBase::SetKeepSelection(const std::vector<std::string>* selected, const std::string& focused) {
  m_keepSelected.clear();
  m_keepFocused.clear();
  if (selected) m_keepSelected.insert(selected->begin(), selected->end());
  if (!focused.empty()) {
    m_keepFocused = focused;
    m_keepSelected.insert(focused);
  }
}

void CListCtrlBase::RefreshKeepSelection() {
  std::vector<std::string> paths;
  std::string focused;
  GetSelectedPaths(paths, focused);
  Refresh(&paths, focused);
}

void CListCtrlBase::ScanFolder(const std::string& folder, int generation, const FILE_LIST_FILTER& filter) {
  auto reader = platform::sys::DirectoryReader::Open(folder);
  if (!reader) return;
  std::lock_guard guard(m_scanLock);
  ++m_scanDepth;
  m_scanComplete = FALSE;
  platform::sys::DirectoryEntry found;
  while (!IsScanCancelled(generation) && reader->Next(found)) {
    if (found.hidden) continue;
    LOCAL_FILE_INFO entry;
    entry.name = found.name;
    entry.path = JoinPath(folder, found.name);
    entry.size = static_cast<int64_t>(found.size);
    entry.time = TimeText(found.created);
    if (found.kind == platform::sys::EntryKind::Folder) {
      entry.type = kHcaFolder;
      // A linked folder is listed but never walked, so a loop of links ends.
      if (found.isLink) entry.reserved = 0;
    } else {
      if (IsCacheVideoName(found.name)) continue;
      if (IsVideoFile(entry.path)) {
        entry.type = kHcaVideo;
      } else if (IsPictureFile(entry.path)) {
        entry.type = kHcaPicture;
      } else {
        entry.type = kHcaOther;
      }
    }
    OnFileFound(entry, generation, filter);
  }
  if (--m_scanDepth == 0) m_scanComplete = TRUE;
}

BOOL CListCtrlBase::IsFilteredOut(int type, const std::string& name, const FILE_LIST_FILTER& filter) const {
  if (type == kHcaVideo || type == kHcaPicture || type == kHcaOther) {
    if (!ShowFiles) return TRUE;
    if (!ExtensionFilter.empty()) {
      const size_t dot = name.rfind('.');
      const std::string extension = dot == std::string::npos ? std::string() : AsciiLower(name.substr(dot));
      if (ExtensionFilter.find(extension + ";") == std::string::npos) return TRUE;
    }
  }
  if (filter.type != -1 && filter.type != type) return TRUE;
  return MatchKeywords(name, filter.keyword, TRUE, FALSE) ? FALSE : TRUE;
}

// ---- slots with the base behaviour ----

int CListCtrlBase::OnThumbnailReady(std::unique_ptr<THUMBNAIL_INFO> info) {
  if (!info) return -1;
  const int index = FindItemByPath(info->Path);
  if (index < 0) return -1;
  WrapPixels(*info);
  SetCellData(index, 0, reinterpret_cast<ULONG_PTR>(info.release()), &FreeThumbnailInfo);
  Repaint();
  return index;
}

void CListCtrlBase::LoadThumbnails(int) {}
void CListCtrlBase::ScanFolders(int) {}
int CListCtrlBase::OnFileFound(const LOCAL_FILE_INFO&, int, const FILE_LIST_FILTER&) { return 0; }
BOOL CListCtrlBase::CanRenameItem(int, BOOL) { return FALSE; }
BOOL CListCtrlBase::IsEditing() const { return FALSE; }

void CListCtrlBase::EndEdit(BOOL discard) {
  // No in-place editor is ever made: a discard forgets the rename target.
  if (discard) {
    m_renameItem = -1;
    m_renameColumn = -1;
  }
}

int CListCtrlBase::InsertScannedEntry(std::unique_ptr<LOCAL_FILE_INFO>, int) { return -1; }

FILE_LIST_FILTER& CListCtrlBase::GetSortFilter(FILE_LIST_FILTER& out) {
  out = m_filter;
  if (m_sortKey.empty()) {
    out.AddSortKey(m_timeSortKey, 0);
  } else {
    out.AddSortKey(m_sortKey, m_sortAscending ? 1 : 0);
  }
  return out;
}

std::string CListCtrlBase::GetItemPath(int) const { return {}; }
int CListCtrlBase::FindItemByPath(const std::string&) const { return -1; }
void CListCtrlBase::GetSelectedPaths(std::vector<std::string>&, std::string&) {}

void CListCtrlBase::PostThumbnail(const std::string& path, THUMBNAIL_INFO& info) {
  const HWND window = GetSafeHwnd();
  if (!window || !::IsWindow(window)) return;
  std::unique_ptr<THUMBNAIL_INFO> copy = info.TakeCopy();
  copy->Path = path;
  m_postedThumbnails.Post(window, WM_FILELIST_THUMBNAIL, std::move(copy), PostedRecords<THUMBNAIL_INFO>::As::LParam, 0);
}

void CListCtrlBase::PostEntry(std::unique_ptr<LOCAL_FILE_INFO> entry, int generation) {
  m_postedEntries.Post(GetSafeHwnd(), WM_FILELIST_ENTRY, std::move(entry), PostedRecords<LOCAL_FILE_INFO>::As::WParam,
                       generation);
}

void CListCtrlBase::QueueThumbnailPath(const std::string& path) {
  {
    std::lock_guard guard(m_queueLock);
    m_thumbQueue.push_back(path);
    ++m_thumbsQueued;
  }
  m_thumbThread->SetArgument(static_cast<DWORD>(m_thumbGeneration.load()));
  m_thumbThread->Start();
}

bool CListCtrlBase::TakeQueuedPath(std::string& path) {
  std::lock_guard guard(m_queueLock);
  if (m_thumbQueue.empty()) return false;
  path = std::move(m_thumbQueue.front());
  m_thumbQueue.pop_front();
  return true;
}

void CListCtrlBase::PrioritizeVisible() {
  std::unordered_set<std::string> visible;
  for (int i = m_firstVisibleItem; i >= 0 && i <= m_lastVisibleItem && i < static_cast<int>(m_items.size()); ++i) {
    if (const LOCAL_FILE_INFO* entry = EntryAt(i)) visible.insert(entry->path);
  }
  if (visible.empty()) return;
  std::lock_guard guard(m_queueLock);
  std::stable_partition(m_thumbQueue.begin(), m_thumbQueue.end(),
                        [&](const std::string& path) { return visible.count(path) != 0; });
}

void CListCtrlBase::WrapPixels(THUMBNAIL_INFO& info) {
  if (!info.Image && !info.Pixels.IsEmpty()) {
    info.Image = MakeImageFromPixels(info.Pixels);
    if (info.Image) info.OwnsImage = 1;
  }
  if (!info.Icon && !info.IconPixels.IsEmpty()) {
    info.Icon = MakeIconFromPixels(info.IconPixels);
    if (info.Icon) info.OwnsImage = 1;
  }
  // An icon made here is this record's to destroy, whether or not the cache keeps the pixels.
  if (info.Image || info.Icon) info.OwnsImage = 1;
  info.Pixels = {};
  info.IconPixels = {};
}

THUMBNAIL_INFO* CListCtrlBase::CellThumbnail(int item) const {
  if (item < 0 || item >= static_cast<int>(m_items.size()) || m_columns.empty()) return nullptr;
  const auto& cells = m_items[item].cells;
  const auto found = cells.find(m_columns[0].columnNumber);
  if (found == cells.end() || !found->second.value) return nullptr;
  return reinterpret_cast<THUMBNAIL_INFO*>(found->second.value);
}

const LOCAL_FILE_INFO* CListCtrlBase::EntryAt(int index) const {
  if (index < 0 || index >= static_cast<int>(m_items.size())) return nullptr;
  return reinterpret_cast<const LOCAL_FILE_INFO*>(m_items[index].data);
}

int CListCtrlBase::ItemAt(int x, int y) const {
  for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
    const PJLISTCTRL_DATA_ITEM& item = m_items[i];
    if (!item.visible) continue;
    if (x >= item.rect.left && x < item.rect.right && y >= item.rect.top && y < item.rect.bottom) return i;
  }
  return -1;
}

CWnd* CListCtrlBase::VisibleParent() const {
  CWnd* parent = GetParent();
  if (!parent || !parent->GetSafeHwnd() || !::IsWindow(parent->GetSafeHwnd()) || !parent->IsWindowVisible()) {
    return nullptr;
  }
  return parent;
}

// ---- keys, mouse, clipboard ----

BOOL CListCtrlBase::PreTranslateKey(MSG* msg) {
  if (!msg || !IsWindowVisible()) return FALSE;
  if (msg->message == WM_KEYDOWN) {
    if (msg->wParam == VK_F2) {
      RefreshSelectionCache();
      BeginRename();
      return TRUE;
    }
    if (msg->wParam == VK_F5) {
      RefreshKeepSelection();
      return TRUE;
    }
  }
  return CPJListCtrl::PreTranslateKey(msg);
}

void CListCtrlBase::BeginRename() {
  const int item = m_focusedItem;
  if (item < 0 || item >= static_cast<int>(m_items.size()) || !CanRenameItem(item, FALSE)) return;
  m_renameItem = item;
  m_renameColumn = 0;
  ClearItemStates(PJLIST_STATE_SELECTED | PJLIST_STATE_FOCUSED, -1);
  SetItemState(item, PJLIST_STATE_SELECTED | PJLIST_STATE_FOCUSED);
  EnsureCellVisible(item, -1);
  Repaint();
}

std::string CListCtrlBase::SortKeyOfColumn(int column) const {
  static const char* const kKeys[] = {"NAME", "HCAFILETYPE", "FILESIZE"};
  if (column >= 0 && column < 3) return kKeys[column];
  return column == 3 ? m_timeSortKey : std::string();
}

void CListCtrlBase::SetSortColumn(int column, BOOL ascending) {
  m_sortKey = SortKeyOfColumn(column);
  CPJListCtrl::SetSortColumn(column, ascending);
}

void CListCtrlBase::SortByColumn(int column) {
  m_sortKey = SortKeyOfColumn(column);
  CPJListCtrl::SortByColumn(column);
}

std::string CListCtrlBase::GetCellText(int item, int column, CPoint point) {
  if (item < 0 || item >= static_cast<int>(m_items.size())) return {};
  return CPJListCtrl::GetCellText(item, column, point);
}

void CListCtrlBase::OnDestroyHook() {
  if (m_fileTip) {
    m_fileTip->Hide();
    m_fileTip.reset();
  }
  EndEdit(TRUE);
  m_stopping = true;
  // The workers' messages are handled while they end: with m_stopping set, each handler
  // frees its record without touching the (already emptied) items.
  m_scanThread->Stop(GetSafeHwnd(), FALSE);
  m_thumbThread->Stop(GetSafeHwnd(), FALSE);
  DrainPostedRecords();
  // The workers have ended; messages still queued for this window are dropped with it.
  m_postedEntries.FreeAll();
  m_postedThumbnails.FreeAll();
}

void CListCtrlBase::DrainPostedRecords() {
  MessagePump* pump = GetMessagePump();
  const HWND window = GetSafeHwnd();
  if (!pump || !window) return;
  PumpMessage next;
  while (pump->Peek(window, next)) {
    pump->Remove(window);
    if (next.window == window && next.message == WM_FILELIST_ENTRY) {
      m_postedEntries.Take(reinterpret_cast<LOCAL_FILE_INFO*>(next.wParam));
    } else if (next.window == window && next.message == WM_FILELIST_THUMBNAIL) {
      m_postedThumbnails.Take(reinterpret_cast<THUMBNAIL_INFO*>(next.lParam));
    } else if (next.message == kPumpCloseMessage || next.message == kPumpQuitMessage) {
      continue;  // the window is going anyway
    } else {
      pump->Dispatch(next);
    }
  }
}

void CListCtrlBase::OnFilesDropped(DROPFILES* files, int, int) {
  if (CWnd* parent = VisibleParent()) {
    parent->SendMessage(WM_FILELIST_DROPFILES, reinterpret_cast<WPARAM>(files), GetDlgCtrlID());
  }
}

void CListCtrlBase::OnLButtonUpHook(UINT flags, int x, int y) {
  // The pending click cell is forgotten so that a second click on the same item is not
  // taken for the start of a rename.
  m_clickedItem = -1;
  m_clickedColumn = -1;
  CPJListCtrl::OnLButtonUpHook(flags, x, y);
}

int CListCtrlBase::OnLButtonDblClkHook(UINT, int x, int y) {
  EndEdit(FALSE);
  const int item = ItemAt(x, y);
  if (item >= 0) OpenItem(item);
  return item;
}

void CListCtrlBase::OpenItem(int item) {
  const std::string path = GetItemPath(item);
  if (path.empty()) return;
  FileListHost& host = GetFileListHost();
  if (!IsRegularFile(path) && !std::filesystem::is_directory(path)) {
    host.ShowMessageBox(host.GetSkinText("str_msg_file_notexist"), MB_OK);
    return;
  }
  const PictureEditor& editor = PictureEditorHook();
  if (IsPictureFile(path) && editor) {
    host.SetMainShortcutsSuspended(true);
    const BOOL saved = editor(this, path);
    host.SetMainShortcutsSuspended(false);
    if (saved) QueueThumbnailPath(path);
    return;
  }
  // Opening hands the file to the desktop; a program or script would run instead of opening.
  if (IsProgramFile(path) ||
      !ShellOpenIn(path, "", platform::sys::ProgramFolder())) {
    host.ShowMessageBox(host.GetSkinText("str_msg_NoPlayer"), MB_OK);
  }
}

void CListCtrlBase::OnRButtonUpHook(UINT, int, int) {
  CWnd* parent = VisibleParent();
  if (!parent) return;
  NMHDR header;
  header.hwndFrom = GetSafeHwnd();
  header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  header.code = NM_RCLICK;
  parent->SendMessage(WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&header));
}

void CListCtrlBase::OnMouseMoveHook(UINT flags, int x, int y) {
  CPJListCtrl::OnMouseMoveHook(flags, x, y);
  bool shown = false;
  if (m_captureMode == kCaptureNone) {
    const int item = ItemAt(x, y);
    if (item != m_hotItem) {
      m_hotItem = item;
      m_hotColumn = item >= 0 ? 0 : -1;
      Repaint();
    }
    if (item >= 0) shown = ShowPreview(item, 0, x, y) != FALSE;
  }
  if (shown) {
    // No move arrives once the pointer is outside the list: only the leave can take the preview down.
    skin::TrackMouseLeave(GetSafeHwnd());
  } else {
    HidePreview();
  }
}

void CListCtrlBase::OnMouseLeave() {
  HidePreview();
  CPJListCtrl::OnMouseLeave();
}

void CListCtrlBase::HidePreview() {
  m_previewItem = -1;
  if (m_fileTip) m_fileTip->Hide();
}

BOOL CListCtrlBase::ShowPreview(int item, int column, int x, int y) {
  THUMBNAIL_INFO* info = column == 0 ? CellThumbnail(item) : nullptr;
  if (!info) return FALSE;
  const RECT& r = info->DrawRect;
  if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return FALSE;
  // The picture is read once per hovered item, not on every move.
  if (item == m_previewItem && m_fileTip && m_fileTip->Image()) return TRUE;
  const std::string path = GetItemPath(item);
  if (path.empty() || !IsRegularFile(path)) return FALSE;
  ThumbnailPixels pixels;
  BOOL loaded = FALSE;
  if (IsVideoFile(path)) {
    loaded = LoadVideoPreview(path, &pixels);
  } else if (IsPictureFile(path)) {
    loaded = LoadPicturePreview(path, &pixels);
  }
  if (!loaded || pixels.IsEmpty()) return FALSE;
  int width = 320;
  int height = 320;
  if (pixels.width > pixels.height) height = pixels.height * 320 / pixels.width;
  if (pixels.height > pixels.width) width = pixels.width * 320 / pixels.height;
  CRect place(r.right + 4, (r.top + r.bottom - height) / 2, 0, 0);
  place.right = place.left + width;
  place.bottom = place.top + height;
  ClientToScreen(&place);
  place.InflateRect(2, 2);
  _ZB_IMAGEEX* image = MakeImageFromPixels(pixels);
  if (!image) return FALSE;
  if (!m_fileTip) m_fileTip = std::make_unique<CListCtrlFileTip>();
  m_fileTip->Show(place, image, this);
  m_previewItem = item;
  SetFocus();
  return TRUE;
}

void CListCtrlBase::NotifySelectionChanged() {
  CPJListCtrl::NotifySelectionChanged();
  if (CWnd* parent = VisibleParent()) parent->PostMessage(WM_FILELIST_SELCHANGED, 0, 0);
}

void CListCtrlBase::OnBeforeScroll() {
  HidePreview();
  CPJListCtrl::OnBeforeScroll();
}

BOOL CListCtrlBase::OnCopy() {
  std::list<std::string> files;
  int total = 0;
  GetDragFiles(&files, &total);
  if (files.empty()) return FALSE;
  std::vector<std::filesystem::path> paths(files.begin(), files.end());
  if (!::OpenClipboard(GetSafeHwnd())) return FALSE;
  ::EmptyClipboard();
  const BOOL set = SetClipboardFiles(paths);
  ::CloseClipboard();
  return set;
}

BOOL CListCtrlBase::OnCut() {
  if (!OnCopy()) return FALSE;
  m_copyOrCut = 0;
  return TRUE;
}

BOOL CListCtrlBase::OnPaste() {
  if (CWnd* parent = VisibleParent()) parent->SendMessage(WM_FILELIST_PASTE, 0, GetDlgCtrlID());
  return TRUE;
}

// ---- drawing ----

BOOL CListCtrlBase::DrawReportBackground(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, RGB(255, 255, 255));
  dc->FillSolidRect(0, 0, client.Width(), m_headerHeight, RGB(232, 239, 246));
  dc->FillSolidRect(0, 0, client.Width(), 1, RGB(209, 226, 246));
  dc->FillSolidRect(0, m_headerHeight - 1, client.Width(), 1, RGB(221, 234, 248));
  return TRUE;
}

BOOL CListCtrlBase::DrawIconItemFrame(CDC* dc, int index) {
  if (index < 0 || index >= static_cast<int>(m_items.size())) return FALSE;
  const RECT& rect = m_items[index].rect;
  const bool selected = (m_items[index].state & PJLIST_STATE_SELECTED) != 0;
  const bool hovered = index == m_hotItem && m_hotColumn >= 0;
  if (!selected && !hovered) return TRUE;
  CPen pen(PS_SOLID, selected ? 4 : 1, kFrameColor);
  CBrush brush(m_bkColor);
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&brush);
  dc->Rectangle(&rect);
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
  if (hovered) m_hotFillColor = kFrameColor;
  return TRUE;
}

BOOL CListCtrlBase::DrawIconItem(CDC* dc, int index) {
  if (!DrawIconItemFrame(dc, index)) return FALSE;
  const LOCAL_FILE_INFO* entry = EntryAt(index);
  if (!entry) return TRUE;
  const RECT& cell = m_items[index].rect;
  const int left = cell.left + 4;
  const int top = cell.top + 4;
  const int width = cell.right - cell.left - 8;
  const int pictureBottom = cell.bottom - 32;
  THUMBNAIL_INFO* info = CellThumbnail(index);
  if (info && info->Image && info->Image->image) {
    const RECT& s = info->Image->source;
    const int sw = s.right - s.left;
    const int sh = s.bottom - s.top;
    if (sw > 0 && sh > 0 && width > 0) {
      const int height = std::min(pictureBottom - top, width * sh / sw);
      info->DrawRect = RECT{left, top, left + width, top + height};
      if (!info->Image->image->Draw(dc->GetSafeHdc(), left, top, width, height, s.left, s.top, sw, sh, kNoColor,
                                    kNoColor)) {
        return FALSE;
      }
    }
  } else if (info && info->Icon) {
    // Files without a picture show their type's icon in the middle of the picture area.
    const int side = std::min(48, std::min(width, pictureBottom - top));
    const int x = left + (width - side) / 2;
    const int y = top + (pictureBottom - top - side) / 2;
    info->DrawRect = RECT{x, y, x + side, y + side};
    DrawIconEx(dc->GetSafeHdc(), x, y, info->Icon, side, side, 0, nullptr, DI_NORMAL);
  }
  if (info && info->Broken) {
    ZBSkinLoader* skin = GetFileListHost().GetSkin();
    _ZB_IMAGEEX* mark = nullptr;
    if (skin && skin->GetImage("material_file_not_exists", mark) && mark && mark->image) {
      const RECT& s = mark->source;
      const int mw = s.right - s.left;
      const int mh = s.bottom - s.top;
      mark->image->Draw(dc->GetSafeHdc(), left + width - mw, top, mw, mh, s.left, s.top, mw, mh, mark->minMask,
                        mark->maxMask);
    }
  }
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColor = dc->SetTextColor(RGB(255, 255, 255));
  CFont* nameFont = GetFontCache() ? GetFontCache()->GetFont(FontDesc("黑体", 12, 0, 0, 8)) : nullptr;
  CFont* oldFont = nameFont ? dc->SelectObject(nameFont) : nullptr;
  RECT nameRect{cell.left + 4, cell.bottom - 16, cell.right - 4, cell.bottom - 4};
  dc->DrawText(entry->name, &nameRect, kCellTextFormat);
  if (info && !info->DurationText.empty() && !info->Broken) {
    if (m_font) dc->SelectObject(m_font);
    RECT durationRect{cell.left + 4, cell.bottom - 33, cell.right - 4, cell.bottom - 21};
    dc->DrawText(info->DurationText, &durationRect, kCellTextFormat);
  }
  if (oldFont) dc->SelectObject(oldFont);
  dc->SetTextColor(oldColor);
  dc->SetBkMode(oldMode);
  return TRUE;
}

BOOL CListCtrlBase::DrawIconView(CDC* dc) {
  const BOOL drawn = CPJListCtrl::DrawIconView(dc);
  DrawPendingStrip(dc);
  PrioritizeVisible();
  return drawn;
}

void CListCtrlBase::DrawPendingStrip(CDC* dc) {
  size_t pending = 0;
  size_t queued = 0;
  {
    std::lock_guard guard(m_queueLock);
    pending = m_thumbQueue.size();
    queued = m_thumbsQueued;
  }
  if (pending == 0 || queued == 0) return;
  CRect client;
  GetClientRect(&client);
  // The strip grows as thumbnails arrive, so a long first load shows that it is still working.
  const int done = static_cast<int>(static_cast<long long>(client.Width()) * (queued - pending) / queued);
  dc->FillSolidRect(0, client.bottom - kPendingStripHeight, client.Width(), kPendingStripHeight, RGB(60, 60, 60));
  dc->FillSolidRect(0, client.bottom - kPendingStripHeight, done, kPendingStripHeight, kPendingStripColor);
}

// ---- messages ----

void CListCtrlBase::OnScanDone(int generation) {
  if (IsScanCancelled(generation)) return;
  // The entries were posted before this message, so every one of them is in the list now.
  int index = -1;
  if (!m_keepFocused.empty()) {
    index = FindItemByPath(m_keepFocused);
    if (index < 0) return;
  } else {
    if (m_items.empty()) return;
    index = 0;
  }
  SetItemStateBits(index, PJLIST_STATE_FOCUSED | PJLIST_STATE_SELECTED);
  EnsureCellVisible(index, -1);
  Repaint();
}

LRESULT CListCtrlBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_FILELIST_ENTRY: {
      std::unique_ptr<LOCAL_FILE_INFO> entry = m_postedEntries.Take(reinterpret_cast<LOCAL_FILE_INFO*>(wParam));
      EndEdit(TRUE);
      return InsertScannedEntry(std::move(entry), static_cast<int>(lParam));
    }
    case WM_FILELIST_THUMBNAIL:
      return OnThumbnailReady(m_postedThumbnails.Take(reinterpret_cast<THUMBNAIL_INFO*>(lParam)));
    case WM_FILELIST_SCANDONE:
      OnScanDone(static_cast<int>(wParam));
      return 0;
    case WM_FILELIST_EDITEND:
      return 0;
    case WM_FILELIST_EDITCANCEL:
      EndEdit(TRUE);
      return 0;
    case WM_SETCURSOR:
      ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
      return TRUE;
    default:
      return CPJListCtrl::WindowProc(message, wParam, lParam);
  }
}
