#include "library/lists/VideoListCtrl.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "core/MediaFileNames.h"
#include "core/ShellOpen.h"
#include "core/db/SqliteDb.h"
#include "library/DlgVidAttr.h"
#include "library/FileListHost.h"
#include "library/LibraryHost.h"
#include "library/MediaTexts.h"
#include "library/lists/ListCtrlBase.h"
#include "library/lists/ThumbNailCache.h"
#include "platform/base/AsciiCase.h"
#include "platform/sys/Folders.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiConstants.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/window/ScrollInfo.h"
#include "platform/ui/window/WindowClass.h"
#include "skin/BufferedPaint.h"
#include "skin/controls/CPjMenu.h"
#include "skin/FontCache.h"
#include "skin/ZBImage.h"
#include "skin/parse/ZBSkinLoader.h"
#include "skin/parse/ZBSkinRecords.h"

namespace fs = std::filesystem;

void CardImageFree::operator()(_ZB_IMAGEEX* image) const {
  if (!image) return;
  delete image->image;
  delete image;
}

namespace {

constexpr COLORREF kCardFallback = RGB(54, 102, 157);
constexpr COLORREF kMenuHighlight = 0x009906;
constexpr int kThumbSide = 128;
constexpr UINT kCardText = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX;

CFont* CardFont() {
  FontCache* cache = GetFontCache();
  return cache ? cache->GetFont(FontDesc(GetFileListHost().GetSkinText("font_default"), -12, 400, 0, 0, 0, 0, 0, 0,
                                         GB2312_CHARSET))
               : nullptr;
}

std::string AsciiLowered(std::string text) {
  for (char& c : text) c = AsciiLower(c);
  return text;
}

void ScanOne(const fs::path& folder, const std::atomic<bool>& stop, std::vector<VideoScanEntry>& out) {
  std::error_code error;
  // Links to folders are listed as links and never entered: a link loop cannot trap the walk.
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
  if (error) return;
  for (const fs::recursive_directory_iterator end; it != end && !stop; it.increment(error)) {
    if (error) break;
    const fs::path& path = it->path();
    const std::string name = path.filename().string();
    if (!name.empty() && name[0] == '.') {
      if (it->is_directory(error) && !it->is_symlink(error)) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(error)) continue;
    if (!IsListVideoExt(path.extension().string()) || IsCacheVideoName(path.string())) continue;
    const uintmax_t size = it->file_size(error);
    if (error) continue;
    out.push_back({path.string(), name, FormatFileSizeShort(static_cast<int64_t>(size)), GetFileTimeText(path.string())});
  }
}

}  // namespace

std::vector<VideoScanEntry> ScanVideoFolders(const std::string& folderText, const std::atomic<bool>& stop) {
  std::vector<VideoScanEntry> out;
  const size_t bar = folderText.find('|');
  if (bar == std::string::npos) {
    ScanOne(folderText, stop, out);
  } else {
    ScanOne(folderText.substr(0, bar), stop, out);
    ScanOne(folderText.substr(bar + 1), stop, out);
  }
  return out;
}

bool MatchesCardKeyword(const VIDEO_CARD_INFO& record, const std::string& text) {
  if (text.empty()) return true;
  for (const std::string* field : {&record.Name, &record.Author, &record.Subject, &record.Keyword}) {
    if (MatchKeywords(*field, text, TRUE, FALSE)) return true;
  }
  return false;
}

void PlayVideoFile(const std::string& path) {
  if (path.size() < 4) return;
  FileListHost& host = GetFileListHost();
  std::error_code error;
  if (!fs::exists(path, error)) {
    host.ShowMessageBox(host.GetSkinText("str_msg_file_notexist"), MB_OK | MB_ICONWARNING);
    return;
  }
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  const bool opened = ShellOpenIn(path, "", platform::sys::ProgramFolder());
  SetCursor(old);
  if (!opened) host.ShowMessageBox(host.GetSkinText("str_msg_NoPlayer"), MB_OK | MB_ICONWARNING);
}

// ---- card ----

BOOL CVideoInfoWnd::Create(const RECT& rect, CWnd* parent, UINT id) {
  const char* windowClass = AfxRegisterWndClass(CS_DBLCLKS);
  return CreateEx(0, windowClass, "CVideoInfoWnd", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, parent, id);
}

int CVideoInfoWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  ZBSkinLoader* skin = GetFileListHost().GetSkin();
  // Without a skin the card still shows its record; only the box is missing.
  if (skin && m_toolBar.LoadSkin(skin, "toolbar_edit_video_info")) {
    m_toolBar.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kToolBarId);
  }
  return 0;
}

void CVideoInfoWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (m_toolBar.m_hWnd && cy > 228) m_toolBar.MoveWindow(0, 228, cx, cy - 228, TRUE);
}

void CVideoInfoWnd::RefreshCheck() {
  if (!m_toolBar.m_hWnd) return;
  const BOOL selected = m_record && m_record->Selected ? TRUE : FALSE;
  m_toolBar.ShowItem(kItemUncheck, selected);
  m_toolBar.ShowItem(kItemCheck, !selected);
  m_toolBar.Invalidate(FALSE);
}

void CVideoInfoWnd::SetSelected(bool selected) {
  if (!m_record) return;
  m_record->Selected = selected ? 1 : 0;
  RefreshCheck();
  Invalidate(FALSE);
}

void CVideoInfoWnd::Draw(CDC* dc, const CRect& client) {
  COLORREF back = kCardFallback;
  if (m_record) back = LibraryColor(m_record->Selected ? "bottom_isack_checked" : "bottom_isack", kCardFallback);
  dc->FillSolidRect(&client, back);
  if (!m_record) return;
  if (m_record->Image && m_record->Image->image) {
    const RECT& s = m_record->Image->source;
    m_record->Image->image->Draw(dc->GetSafeHdc(), 10, 10, 150, 110, s.left, s.top, s.right - s.left,
                                 s.bottom - s.top, kNoColor, kNoColor);
  }
  CFont* font = CardFont();
  CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(RGB(255, 255, 255));
  const int right = client.right;
  auto text = [&](const std::string& value, CRect rect) {
    if (value.empty()) return;
    rect.DeflateRect(2, 0);
    dc->DrawText(value, &rect, kCardText);
  };
  text(m_record->Name, CRect(170, 10, right, 32));
  text(m_record->SizeText, CRect(170, 98, 220, 120));
  text(m_record->DateText, CRect(220, 98, right, 120));
  FileListHost& host = GetFileListHost();
  const std::pair<const char*, const std::string*> rows[] = {{"str_author", &m_record->Author},
                                                             {"str_subject", &m_record->Subject},
                                                             {"str_keyword", &m_record->Keyword},
                                                             {"str_des", &m_record->Description}};
  // Values start at x 60, or further right where a language's labels are longer.
  std::string labels[4];
  int valueLeft = 60;
  for (int i = 0; i < 4; ++i) {
    labels[i] = host.GetSkinText(rows[i].first);
    if (!labels[i].empty()) valueLeft = std::max(valueLeft, 4 + static_cast<int>(dc->GetTextExtent(labels[i]).cx) + 6);
  }
  valueLeft = std::min(valueLeft, right / 2);
  int top = 124;
  for (int i = 0; i < 4; ++i) {
    if (!labels[i].empty()) {
      CRect labelRect(4, top, valueLeft - 2, top + 22);
      dc->DrawText(labels[i], &labelRect, kCardText);
    }
    text(*rows[i].second, CRect(valueLeft, top, right, top + 22));
    top += 26;
  }
  if (oldFont) dc->SelectObject(oldFont);
}

void CVideoInfoWnd::OnPaint() {
  PaintBuffered(*this, [this](CDC& dc, const CRect& client) { Draw(&dc, client); });
}

void CVideoInfoWnd::OnLButtonDown(UINT flags, CPoint point) {
  CWnd::OnLButtonDown(flags, point);
  if (m_record) SetSelected(!m_record->Selected);
}

void CVideoInfoWnd::OnLButtonDblClk(UINT flags, CPoint point) {
  CWnd::OnLButtonDblClk(flags, point);
  if (!m_record) return;
  SetSelected(true);
  PlayVideoFile(m_record->Path);
}

void CVideoInfoWnd::OnRButtonUp(UINT flags, CPoint point) {
  CWnd::OnRButtonUp(flags, point);
  if (!m_record) return;
  SetSelected(true);
  FileListHost& host = GetFileListHost();
  CPjMenu menu;
  if (!menu.CreatePopupMenu()) return;
  menu.m_highlightColor = kMenuHighlight;
  const std::pair<UINT, const char*> items[] = {
      {kCmdWatermark, "str_video_edit_shuiyin"}, {kCmdHeadTail, "str_video_edit_piantou"},
      {kCmdMerge, "str_video_edit_hebing"},      {kCmdConvert, "str_video_edit_zhuanhuan"},
      {kCmdUpload, "str_video_edit_shangchuan"}, {kCmdAdvancedEdit, "str_video_edit_bianji"},
      {kCmdLocate, "str_locate"},                {kCmdPlay, "str_playVideo"},
      {kCmdAttribute, "str_attribute"},          {kCmdDelete, "str_delete"},
  };
  for (const auto& [id, key] : items) {
    menu.AppendItem(0, new CPjMenuText(static_cast<int>(id), host.GetSkinText(key), nullptr));
  }
  CPoint screen = point;
  ClientToScreen(&screen);
  menu.TrackPopupMenu(TPM_LEFTBUTTON, screen.x, screen.y, this);
}

void CVideoInfoWnd::RunCommand(UINT id) {
  if (!m_record) return;
  if (id == kCmdAttribute) {
    ShowAttributes();
    return;
  }
  static const std::map<UINT, WPARAM> kCodes = {
      {kCmdWatermark, 0}, {kCmdHeadTail, 1},     {kCmdConvert, 2}, {kCmdUpload, 3}, {kCmdAdvancedEdit, 4},
      {kCmdLocate, 5},    {kCmdDelete, 6},       {kCmdMerge, 7},   {kCmdPlay, 8},
  };
  const auto code = kCodes.find(id);
  if (code == kCodes.end()) return;
  CWnd* grid = GetParent();
  CWnd* page = grid ? grid->GetParent() : nullptr;
  if (page) page->SendMessage(WM_VIDEO_CARD_COMMAND, code->second, reinterpret_cast<LPARAM>(m_record));
}

BOOL CVideoInfoWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if ((id >= kCmdWatermark && id <= kCmdAttribute) || id == kCmdPlay) {
    RunCommand(id);
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

BOOL CVideoInfoWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == kToolBarId) {
    if (header->code == static_cast<UINT>(kItemCheck)) SetSelected(true);
    if (header->code == static_cast<UINT>(kItemUncheck)) SetSelected(false);
    if (header->code == static_cast<UINT>(kItemInfo)) ShowAttributes();
    return TRUE;
  }
  return CWnd::OnNotify(wParam, lParam, result);
}

void CVideoInfoWnd::ShowAttributes() {
  if (!m_record) return;
  FileListHost& host = GetFileListHost();
  host.SetMainShortcutsSuspended(true);
  CDlgVidAttr dialog(this, *m_record);
  const INT_PTR answer = dialog.DoModal();
  host.SetMainShortcutsSuspended(false);
  if (answer == IDOK) Invalidate(FALSE);
}

// ---- grid ----

// The folder walk and the thumbnail maker. Both post to the grid and never touch a window;
// what they made waits here until the grid takes it on the UI thread.
struct CVideoListCtrl::Workers {
  HWND target = nullptr;

  std::mutex walkLock;
  std::thread walk;
  std::atomic<bool> walkStop{false};
  std::atomic<int> generation{0};
  std::vector<std::unique_ptr<VIDEO_CARD_INFO>> walked;  // guarded by walkLock
  int walkedGeneration = -1;                             // guarded by walkLock

  std::mutex thumbLock;
  std::condition_variable thumbWake;
  std::thread thumbs;
  bool thumbStop = false;                                    // guarded by thumbLock
  std::deque<std::string> thumbTodo;                         // guarded by thumbLock
  std::vector<std::pair<std::string, ThumbnailPixels>> thumbDone;  // guarded by thumbLock

  ~Workers() { Stop(); }

  void StopWalk() {
    walkStop = true;
    if (walk.joinable()) walk.join();
    walkStop = false;
  }

  void Stop() {
    StopWalk();
    {
      std::lock_guard lock(thumbLock);
      thumbStop = true;
      thumbTodo.clear();
    }
    thumbWake.notify_all();
    if (thumbs.joinable()) thumbs.join();
  }

  void StartWalk(const std::string& folderText) {
    StopWalk();
    const int gen = ++generation;
    walk = std::thread([this, folderText, gen] {
      std::vector<VideoScanEntry> entries = ScanVideoFolders(folderText, walkStop);
      if (walkStop) return;
      std::vector<FILE_ATTRIBUTE_ROW> rows;
      GetSqliteDb().GetAllFileAttributes(rows);
      std::unordered_map<std::string, const FILE_ATTRIBUTE_ROW*> byPath;
      for (const FILE_ATTRIBUTE_ROW& row : rows) byPath.emplace(AsciiLowered(row.PATH), &row);
      std::vector<std::unique_ptr<VIDEO_CARD_INFO>> records;
      records.reserve(entries.size());
      for (VideoScanEntry& entry : entries) {
        auto record = std::make_unique<VIDEO_CARD_INFO>();
        if (auto row = byPath.find(AsciiLowered(entry.Path)); row != byPath.end()) {
          record->Author = row->second->AUTHOR;
          record->Subject = row->second->SUBJECT;
          record->Keyword = row->second->KEYWORD;
          record->Description = row->second->DESCRIPTION;
        }
        record->Path = std::move(entry.Path);
        record->Name = std::move(entry.Name);
        record->SizeText = std::move(entry.SizeText);
        record->TimeText = std::move(entry.TimeText);
        records.push_back(std::move(record));
      }
      {
        std::lock_guard lock(walkLock);
        walked = std::move(records);
        walkedGeneration = gen;
      }
      ::PostMessage(target, WM_VIDEOGRID_WALKED, static_cast<WPARAM>(gen), 0);
    });
  }

  void AskThumbnail(const std::string& path) {
    {
      std::lock_guard lock(thumbLock);
      thumbTodo.push_back(path);
      if (!thumbs.joinable()) thumbs = std::thread([this] { RunThumbnails(); });
    }
    thumbWake.notify_one();
  }

  void RunThumbnails() {
    std::unique_lock lock(thumbLock);
    for (;;) {
      thumbWake.wait(lock, [this] { return thumbStop || !thumbTodo.empty(); });
      if (thumbStop) return;
      const std::string path = std::move(thumbTodo.front());
      thumbTodo.pop_front();
      lock.unlock();
      ThumbnailPixels pixels;
      int duration = 0, width = 0, height = 0;
      GetThumbNailCache().GetVideoThumbnail(path, kThumbSide, &pixels, &duration, &width, &height);
      lock.lock();
      if (thumbStop) return;
      thumbDone.emplace_back(path, std::move(pixels));
      ::PostMessage(target, WM_VIDEOGRID_THUMBNAIL, 0, 0);
    }
  }
};

CVideoListCtrl::CVideoListCtrl() : m_workers(std::make_unique<Workers>()) {}

CVideoListCtrl::~CVideoListCtrl() { m_workers->Stop(); }

BOOL CVideoListCtrl::Create(CWnd* parent, const RECT& rect) {
  const char* windowClass = AfxRegisterWndClass(CS_DBLCLKS);
  return CreateEx(0, windowClass, "CVideoListCtrl", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, rect, parent,
                  kControlId);
}

int CVideoListCtrl::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  m_workers->target = m_hWnd;
  SetScrollRange(SB_VERT, 0, 0, FALSE);
  for (int i = 0; i < kCardCount; ++i) {
    if (!m_cards[i].Create(CRect(0, 0, kCardWidth, kCardHeight), this, kFirstCardId + i)) return -1;
    m_cards[i].ShowWindow(SW_HIDE);
  }
  return 0;
}

void CVideoListCtrl::OnDestroy() {
  m_workers->Stop();
  ClearRecords();
  CWnd::OnDestroy();
}

void CVideoListCtrl::ClearRecords() {
  for (CVideoInfoWnd& card : m_cards) {
    card.Bind(nullptr);
    if (card.m_hWnd) card.Invalidate(FALSE);
  }
  m_bound = 0;
  m_shown.clear();
  m_records.clear();
}

void CVideoListCtrl::LoadFolders(const std::string& folderText) {
  ClearRecords();
  m_folderText = folderText;
  m_loading = true;
  if (!m_hWnd) return;
  m_workers->StartWalk(folderText);
  Invalidate(FALSE);
}

void CVideoListCtrl::OnWalked(WPARAM generation) {
  {
    std::lock_guard lock(m_workers->walkLock);
    if (static_cast<int>(generation) != m_workers->generation || m_workers->walkedGeneration != m_workers->generation) {
      return;  // an older walk: a newer one is under way
    }
    m_records = std::move(m_workers->walked);
    m_workers->walked.clear();
  }
  if (m_workers->walk.joinable()) m_workers->walk.join();
  m_loading = false;
  std::stable_sort(m_records.begin(), m_records.end(), [](const auto& a, const auto& b) {
    return AsciiLowered(a->TimeText) > AsciiLowered(b->TimeText);
  });
  ApplyFilter(m_searchText);
  if (!m_pendingSelect.empty()) {
    ApplySelectPaths(m_pendingSelect);
    m_pendingSelect.clear();
  }
}

void CVideoListCtrl::ApplyFilter(const std::string& text) {
  m_searchText = text;
  m_shown.clear();
  bool changed = false;
  for (const auto& record : m_records) {
    record->Selected = 0;
    const int matched = MatchesCardKeyword(*record, text) ? 1 : 0;
    if (matched != record->Matched) {
      record->Matched = matched;
      changed = true;
    }
    if (matched) m_shown.push_back(record.get());
  }
  if (changed || m_shown.empty()) {
    UpdateScrollInfo();
    if (m_hWnd) SetScrollPos(SB_VERT, 0, TRUE);
    BindCards(0);
  } else {
    for (int i = 0; i < m_bound; ++i) m_cards[i].RefreshCheck();
    if (m_hWnd) Invalidate(FALSE);
    for (int i = 0; i < m_bound; ++i) m_cards[i].Invalidate(FALSE);
  }
}

void CVideoListCtrl::GetSelectedPaths(std::vector<std::string>& out) const {
  out.clear();
  if (m_loading) {
    out = m_pendingSelect;
    return;
  }
  for (const VIDEO_CARD_INFO* record : m_shown) {
    if (record->Selected && record->Matched) out.push_back(record->Path);
  }
}

VIDEO_CARD_INFO* CVideoListCtrl::GetFirstSelected() const {
  for (VIDEO_CARD_INFO* record : m_shown) {
    if (record->Selected && record->Matched) return record;
  }
  return nullptr;
}

void CVideoListCtrl::SelectAll(BOOL select) {
  for (VIDEO_CARD_INFO* record : m_shown) record->Selected = select ? 1 : 0;
  for (int i = 0; i < m_bound; ++i) {
    m_cards[i].RefreshCheck();
    m_cards[i].Invalidate(FALSE);
  }
}

void CVideoListCtrl::SelectPaths(std::vector<std::string> paths) {
  if (m_loading) {
    m_pendingSelect = std::move(paths);
    return;
  }
  ApplySelectPaths(paths);
}

void CVideoListCtrl::ApplySelectPaths(const std::vector<std::string>& paths) {
  for (int i = 0; i < m_bound; ++i) {
    VIDEO_CARD_INFO* record = m_cards[i].GetRecord();
    if (!record || std::find(paths.begin(), paths.end(), record->Path) == paths.end()) continue;
    record->Selected = 1;
    m_cards[i].RefreshCheck();
    m_cards[i].Invalidate(FALSE);
  }
}

void CVideoListCtrl::UpdateScrollInfo() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  m_perRow = std::max(1, static_cast<int>(client.Width()) / kStepX);
  const int shown = static_cast<int>(m_shown.size());
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE;
  if (shown > m_perRow) {
    const int rowsPerPage = client.Height() / kStepY;
    const int rows = (shown + m_perRow - 1) / m_perRow;
    info.nMin = 0;
    info.nMax = rows - 1;
    info.nPage = static_cast<UINT>(std::max(0, rowsPerPage));
    m_perPage = std::max(1, m_perRow * rowsPerPage);
  } else {
    info.nMin = 0;
    info.nMax = 0;
    info.nPage = 0;
    m_perPage = 0;
  }
  SetScrollInfo(SB_VERT, &info, TRUE);
}

void CVideoListCtrl::LoadDetails(VIDEO_CARD_INFO& record) {
  if (!record.Loaded) {
    record.DateText = GetFileDateText(record.Path);
    record.Loaded = 1;
  }
  if (!record.ThumbAsked && m_hWnd) {
    record.ThumbAsked = 1;
    m_workers->AskThumbnail(record.Path);
  }
}

void CVideoListCtrl::BindCards(int first) {
  m_first = first;
  int i = 0;
  for (; i < kCardCount && first + i < static_cast<int>(m_shown.size()); ++i) {
    VIDEO_CARD_INFO& record = *m_shown[first + i];
    LoadDetails(record);
    m_cards[i].Bind(&record);
    m_cards[i].RefreshCheck();
    if (m_cards[i].m_hWnd) m_cards[i].Invalidate(FALSE);
  }
  m_bound = i;
  for (; i < kCardCount; ++i) m_cards[i].Bind(nullptr);
  if (m_hWnd) Invalidate(FALSE);
}

void CVideoListCtrl::OnThumbnails() {
  std::vector<std::pair<std::string, ThumbnailPixels>> done;
  {
    std::lock_guard lock(m_workers->thumbLock);
    done.swap(m_workers->thumbDone);
  }
  bool changed = false;
  for (auto& [path, pixels] : done) {
    if (pixels.IsEmpty()) continue;
    for (const auto& record : m_records) {
      if (record->Path != path || record->Image) continue;
      record->Image.reset(MakeImageFromPixels(pixels));
      changed = true;
    }
  }
  if (!changed) return;
  // Answers come one by one while the user pages: repainting every card for each of them
  // kept the UI thread busy, so only the cards that gained a picture are drawn again.
  for (int i = 0; i < m_bound; ++i) {
    const VIDEO_CARD_INFO* record = m_cards[i].GetRecord();
    if (record && record->Image && std::any_of(done.begin(), done.end(), [&](const auto& d) {
          return !d.second.IsEmpty() && d.first == record->Path;
        })) {
      m_cards[i].Invalidate(FALSE);
    }
  }
}

void CVideoListCtrl::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  UpdateScrollInfo();
  Invalidate(FALSE);
}

void CVideoListCtrl::OnPaint() {
  PaintBuffered(*this, [](CDC& dc, const CRect& client) {
    dc.FillSolidRect(&client, LibraryColor("main_back", RGB(0, 0, 0)));
  });
  const int perRow = std::max(1, m_perRow);
  for (int i = 0; i < kCardCount; ++i) {
    CVideoInfoWnd& card = m_cards[i];
    if (!card.m_hWnd) continue;
    if (i < m_bound) {
      card.MoveWindow((i % perRow) * kStepX, (i / perRow) * kStepY, kCardWidth, kCardHeight, TRUE);
      if (!card.IsWindowVisible()) card.ShowWindow(SW_SHOW);
    } else if (card.IsWindowVisible()) {
      card.ShowWindow(SW_HIDE);
    }
  }
}

void CVideoListCtrl::OnVScroll(UINT code, UINT pos, CWnd* scrollBar) {
  (void)scrollBar;
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  GetScrollInfo(SB_VERT, &info, SIF_ALL);
  const int shown = static_cast<int>(m_shown.size());
  const int perRow = std::max(1, m_perRow);
  const int page = m_perPage;
  int first = m_first;
  int position = info.nPos;
  bool redraw = true;
  switch (code) {
    case SB_LINEUP:
      if (first < perRow) return;
      position -= 1;
      first -= perRow;
      break;
    case SB_LINEDOWN:
      if (first + page >= shown) return;
      position += 1;
      first += perRow;
      break;
    case SB_PAGEUP:
      if (first < page) {
        position = info.nMin;
        first = 0;
      } else {
        position -= static_cast<int>(info.nPage);
        first -= page;
      }
      break;
    case SB_PAGEDOWN: {
      int rows = 0;
      for (int below = shown - page - first; below > 0 && rows < static_cast<int>(info.nPage); below -= perRow) ++rows;
      if (rows > 0) {
        first += rows * perRow;
        position += rows;
      } else {
        position = info.nMax;
      }
      break;
    }
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      position = static_cast<int>(pos);
      first = perRow * position;
      redraw = code == SB_THUMBPOSITION;
      break;
    default:
      return;
  }
  if (position != info.nPos) SetScrollPos(SB_VERT, position, redraw ? TRUE : FALSE);
  BindCards(std::max(0, first));
}

LRESULT CVideoListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_VIDEOGRID_WALKED:
      OnWalked(wParam);
      return 0;
    case WM_VIDEOGRID_THUMBNAIL:
      OnThumbnails();
      return 0;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}
