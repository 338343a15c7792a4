#include "library/lists/ListCtrlMaterial.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/MediaFileNames.h"
#include "core/PlainFile.h"
#include "core/ShellOpen.h"
#include "library/FileListHost.h"
#include "library/MediaTexts.h"
#include "library/lists/FillThumbnail.h"
#include "library/lists/ThumbNailCache.h"
#include "platform/base/Tick.h"
#include "platform/sys/Folders.h"
#include "platform/ui/gdi/Icon.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/shell/FileTypeIcon.h"
#include "skin/controls/CPjMenu.h"
#include "skin/FontCache.h"
#include "skin/ZBImage.h"
#include "skin/parse/ZBSkinLoader.h"
#include "skin/parse/ZBSkinRecords.h"

namespace {

constexpr UINT kCellTextFormat = 0x48835;  // centred, one line, ellipsis
constexpr UINT kHeadingFormat = 0x48834;   // left, one line, ellipsis
constexpr COLORREF kFrameColor = RGB(0, 158, 228);
constexpr COLORREF kBorderColor = RGB(0, 161, 233);
constexpr int kRowStep = 110;
constexpr int kHeadingStep = 50;
constexpr int kHeadingHeight = 40;
// Videos this small are fragments a recording left behind, not material.
constexpr uintmax_t kSmallestVideo = 65536;

void FreeMaterialEntry(ULONG_PTR value) { delete reinterpret_cast<MATERIAL_FILE_INFO*>(value); }
void FreeEffectEntry(ULONG_PTR value) { delete reinterpret_cast<EFFECT_ITEM_INFO*>(value); }

std::string Text(const std::string& key) { return GetFileListHost().GetSkinText(key); }

void DrawSkinImage(CDC* dc, _ZB_IMAGEEX* image, int x, int y, int width, int height) {
  if (!image || !image->image || width <= 0 || height <= 0) return;
  const RECT& s = image->source;
  image->image->Draw(dc->GetSafeHdc(), x, y, width, height, s.left, s.top, s.right - s.left, s.bottom - s.top,
                     image->minMask, image->maxMask);
}

void FrameRect(CDC* dc, const RECT& r, COLORREF color, int width) {
  dc->FillSolidRect(r.left, r.top, r.right - r.left, width, color);
  dc->FillSolidRect(r.left, r.bottom - width, r.right - r.left, width, color);
  dc->FillSolidRect(r.left, r.top, width, r.bottom - r.top, color);
  dc->FillSolidRect(r.right - width, r.top, width, r.bottom - r.top, color);
}

// The bin's thumbnail: the library lists' picture, and for audio the length as well.
void FillMaterialThumbnail(const std::string& path, THUMBNAIL_INFO& info) {
  if (!path.empty() && IsAudioFile(path) && IsPlainFile(path)) {
    GetThumbNailCache().GetAudioDuration(path, info.DurationText, &info.DurationMs);
    if (GetThumbNailCache().GetShellIcon(path, info.IconPixels)) info.OwnsImage = 1;
    return;
  }
  FillThumbnail(path, info);
}

void OpenWithDesktop(const std::string& path, bool tellFailure) {
  HCURSOR old = ::SetCursor(LoadCursor(nullptr, IDC_WAIT));
  // Opening hands the file to the desktop; a program would run instead of opening.
  const bool opened = !IsProgramFile(path) && ShellOpenIn(path, "", platform::sys::ProgramFolder());
  ::SetCursor(old);
  if (!opened && tellFailure) GetFileListHost().ShowMessageBox(Text("str_msg_NoPlayer"), MB_OK);
}

}  // namespace

// ---- the bin ----

CListCtrlMaterial::CListCtrlMaterial() : m_worker(std::make_unique<CPJCircleThread>(&CListCtrlMaterial::ThumbEntry, this)) {}

CListCtrlMaterial::~CListCtrlMaterial() { m_worker->Stop(); }

BOOL CListCtrlMaterial::Create(CWnd* parent) {
  if (!CreateAs(parent, kId)) return FALSE;
  AddGroupRows();
  return TRUE;
}

BOOL CListCtrlMaterial::CreateAs(CWnd* parent, UINT id) {
  // A press on a card selects it and arms a drag, so a card is dragged straight to the
  // timeline; with the band selection on, a press on an unselected card would start a band.
  if (!CPJListCtrl::Create(parent, CRect(0, 0, 0, 0), id, TRUE, TRUE, kIconView)) return FALSE;
  InsertColumn(0, "rahmen", 200, 140, 0x48034);
  m_iconWidth = kCellWidth;
  m_iconHeight = kCellHeight;
  m_multiSelect = FALSE;
  m_borderColor = kBorderColor;
  m_itemFrameColor = kFrameColor;
  if (ZBSkinLoader* skin = GetFileListHost().GetSkin()) {
    COLORREF back = 0;
    if (skin->GetColor("list_back", back)) m_bkColor = back;
    HFONT heading = nullptr;
    if (skin->GetFont("font_songti14_normal", heading)) m_headingFont = CFont::FromHandle(heading);
  }
  return TRUE;
}

void CListCtrlMaterial::AddGroupRows() {
  // Each list has its own headings: a panel made again shows them again.
  const std::pair<int, const char*> groups[] = {
      {MATERIAL_FILE_INFO::kVideo, "str_video"}, {MATERIAL_FILE_INFO::kPicture, "str_pic"},
      {MATERIAL_FILE_INFO::kAudio, "layer_yinping"}};
  for (const auto& [type, key] : groups) {
    auto entry = std::make_unique<MATERIAL_FILE_INFO>();
    entry->bTitle = 1;
    entry->FileType = type;
    entry->FileName = Text(key);
    InsertMaterialItem(std::move(entry));
  }
  UpdateIconLayout();
  ClearItemStates(PJLIST_STATE_FOCUSED | PJLIST_STATE_SELECTED, -1);
  if (!m_items.empty()) SetItemState(0, PJLIST_STATE_FOCUSED | PJLIST_STATE_SELECTED);
}

const MATERIAL_FILE_INFO* CListCtrlMaterial::EntryAt(int index) const {
  if (index < 0 || index >= static_cast<int>(m_items.size())) return nullptr;
  return reinterpret_cast<const MATERIAL_FILE_INFO*>(m_items[index].data);
}

const char* CListCtrlMaterial::RefusalKey(Refusal refusal) {
  switch (refusal) {
    case Refusal::Unreadable: return "str_import_unreadable";
    case Refusal::UnknownType: return "str_import_unknown_type";
    case Refusal::TooSmall: return "str_import_too_small";
    case Refusal::Listed: return "str_import_listed";
    case Refusal::None: break;
  }
  return "";
}

int CListCtrlMaterial::AddFile(const std::string& path, Refusal* refusal) {
  const auto refuse = [refusal](Refusal why) {
    if (refusal) *refusal = why;
    return -1;
  };
  if (refusal) *refusal = Refusal::None;
  // A file the editor could not read later is no material: told now, not at the export. The
  // kind is asked first: opening a FIFO or a device to try it would wait for a writer.
  std::error_code kindError;
  if (!std::filesystem::is_regular_file(path, kindError) || !std::ifstream(path, std::ios::binary).is_open()) {
    return refuse(Refusal::Unreadable);
  }
  int type = 0;
  if (IsVideoFile(path)) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return refuse(Refusal::Unreadable);
    if (size <= kSmallestVideo) return refuse(Refusal::TooSmall);
    type = MATERIAL_FILE_INFO::kVideo;
  } else if (IsVideoExt(std::filesystem::path(path).extension().string())) {
    // IsVideoFile already refused it for its size.
    return refuse(Refusal::TooSmall);
  } else if (IsPictureFile(path)) {
    type = MATERIAL_FILE_INFO::kPicture;
  } else if (IsAudioFile(path)) {
    type = MATERIAL_FILE_INFO::kAudio;
  } else if (IsDocumentFile(path)) {
    type = MATERIAL_FILE_INFO::kDocument;
  } else {
    return refuse(Refusal::UnknownType);
  }
  if (FindItemByPath(path)) return refuse(Refusal::Listed);
  auto entry = std::make_unique<MATERIAL_FILE_INFO>();
  entry->FileType = type;
  entry->FilePath = path;
  entry->FileName = std::filesystem::path(path).filename().string();
  // Strictly rising, so that files added within one tick keep the order they came in.
  m_lastTick = std::max(static_cast<uint32_t>(GetTickCount()), m_lastTick + 1);
  entry->CreateTick = m_lastTick;
  return InsertMaterialItem(std::move(entry));
}

int CListCtrlMaterial::InsertMaterialItem(std::unique_ptr<MATERIAL_FILE_INFO> entry) {
  if (!entry) return -1;
  PJLISTCTRL_DATA_ITEM item;
  item.cells[m_columns.empty() ? 0 : m_columns[0].columnNumber].text = entry->FileName;
  const bool file = !entry->bTitle;
  const std::string path = entry->FilePath;
  item.data = reinterpret_cast<ULONG_PTR>(entry.release());
  item.freeData = &FreeMaterialEntry;
  const int index = InsertItemSorted(&item);
  if (file && index >= 0) {
    {
      std::lock_guard guard(m_queueLock);
      m_queue.push_back(path);
    }
    m_worker->Start();
  }
  UpdateIconLayout();
  if (GetSafeHwnd()) Repaint();
  return index;
}

MATERIAL_FILE_INFO* CListCtrlMaterial::FindItemByPath(const std::string& path) const {
  // Exact: names differing only in letter case are different files here.
  for (int i = static_cast<int>(m_items.size()) - 1; i >= 0; --i) {
    auto* entry = reinterpret_cast<MATERIAL_FILE_INFO*>(m_items[i].data);
    if (entry && !entry->bTitle && entry->FilePath == path) return entry;
  }
  return nullptr;
}

void CListCtrlMaterial::ClearFiles() {
  for (int i = static_cast<int>(m_items.size()) - 1; i >= 0; --i) {
    const MATERIAL_FILE_INFO* entry = EntryAt(i);
    if (entry && !entry->bTitle) DeleteItem(i, TRUE);
  }
  UpdateIconLayout();
  if (GetSafeHwnd()) Repaint();
}

int CListCtrlMaterial::SaveToJson(Json::Value& node) const {
  node["describe"] = "素材信息";
  Json::Value list(Json::arrayValue);
  for (size_t i = 0; i < m_items.size(); ++i) {
    const MATERIAL_FILE_INFO* entry = EntryAt(static_cast<int>(i));
    if (!entry) continue;
    Json::Value object(Json::objectValue);
    object["bTitle"] = entry->bTitle;
    object["FileType"] = entry->FileType;
    object["VideoTimeMs"] = entry->VideoTimeMs;
    object["Width"] = entry->Width;
    object["Height"] = entry->Height;
    object["FilePath"] = entry->FilePath;
    object["FileName"] = entry->FileName;
    list.append(object);
  }
  node["source_info"] = list;
  return 1;
}

BOOL CListCtrlMaterial::LoadFromJson(const Json::Value& node) {
  ClearFiles();
  const Json::Value& list = node.isObject() ? node["source_info"] : Json::Value::null;
  if (list.isNull()) return FALSE;
  if (!list.isArray()) return FALSE;
  for (const Json::Value& element : list) {
    if (!element.isObject()) continue;
    const Json::Value& title = element["bTitle"];
    const bool heading = title.isBool() ? title.asBool() : title.isInt() && title.asInt() != 0;
    const Json::Value& path = element["FilePath"];
    if (!heading && path.isString()) AddFile(path.asString());
  }
  return TRUE;
}

size_t CListCtrlMaterial::PendingThumbnails() const {
  std::lock_guard guard(m_queueLock);
  return m_queue.size();
}

// ---- thumbnails ----

void CListCtrlMaterial::ThumbEntry(void* self, DWORD argument) {
  static_cast<CListCtrlMaterial*>(self)->LoadThumbnails(argument);
}

void CListCtrlMaterial::LoadThumbnails(DWORD) {
  for (;;) {
    const HWND window = GetSafeHwnd();
    if (!window || !::IsWindow(window)) return;
    // A hidden list keeps its queue until it is shown.
    if (!::IsWindowVisible(window)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (!::IsWindow(window) || !::IsWindowVisible(window)) return;
      continue;
    }
    std::string path;
    {
      std::lock_guard guard(m_queueLock);
      if (m_queue.empty()) return;
      path = m_queue.front();
      m_queue.pop_front();
    }
    THUMBNAIL_INFO info;
    FillMaterialThumbnail(path, info);
    if (info.Pixels.IsEmpty() && info.IconPixels.IsEmpty() && info.DurationMs < 0) continue;
    std::unique_ptr<THUMBNAIL_INFO> copy = info.TakeCopy();
    copy->Path = path;
    m_postedThumbnails.Post(window, WM_FILELIST_THUMBNAIL, std::move(copy), PostedRecords<THUMBNAIL_INFO>::As::LParam, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

int CListCtrlMaterial::OnThumbnailReady(std::unique_ptr<THUMBNAIL_INFO> info) {
  if (!info) return -1;
  int found = -1;
  for (int i = static_cast<int>(m_items.size()) - 1; i >= 0; --i) {
    auto* entry = reinterpret_cast<MATERIAL_FILE_INFO*>(m_items[i].data);
    if (!entry || entry->bTitle || entry->FilePath != info->Path) continue;
    found = i;
    break;
  }
  if (found < 0) return -1;
  auto* entry = reinterpret_cast<MATERIAL_FILE_INFO*>(m_items[found].data);
  if (!info->Image && !info->Pixels.IsEmpty()) info->Image = MakeImageFromPixels(info->Pixels);
  if (!info->Icon && !info->IconPixels.IsEmpty()) info->Icon = MakeIconFromPixels(info->IconPixels);
  if (info->Image || info->Icon) info->OwnsImage = 1;
  info->Pixels = {};
  info->IconPixels = {};
  entry->VideoTimeMs = info->DurationMs;
  entry->Width = info->Width;
  entry->Height = info->Height;
  SetCellData(found, 0, reinterpret_cast<ULONG_PTR>(info.release()), &FreeThumbnailInfo);
  if (GetSafeHwnd()) Repaint();
  return 0;
}

THUMBNAIL_INFO* CListCtrlMaterial::CellThumbnail(int index) const {
  if (index < 0 || index >= static_cast<int>(m_items.size()) || m_columns.empty()) return nullptr;
  auto it = m_items[index].cells.find(m_columns[0].columnNumber);
  return it == m_items[index].cells.end() ? nullptr : reinterpret_cast<THUMBNAIL_INFO*>(it->second.value);
}

void CListCtrlMaterial::OnDestroyHook() {
  m_worker->Stop(GetSafeHwnd(), TRUE);
  m_postedThumbnails.FreeAll();
  CPJListCtrl::OnDestroyHook();
}

LRESULT CListCtrlMaterial::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_FILELIST_THUMBNAIL:
      return OnThumbnailReady(m_postedThumbnails.Take(reinterpret_cast<THUMBNAIL_INFO*>(lParam)));
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kCmdOpen: OnOpen(); return 0;
        case kCmdRemove: OnRemove(); return 0;
        case kCmdLocate: OnLocate(); return 0;
        default: break;
      }
      break;
    default: break;
  }
  return CPJListCtrl::WindowProc(message, wParam, lParam);
}

// ---- order and layout ----

int CListCtrlMaterial::CompareItems(const PJLISTCTRL_DATA_ITEM& a, const PJLISTCTRL_DATA_ITEM& b, int, BOOL) {
  const auto* x = reinterpret_cast<const MATERIAL_FILE_INFO*>(a.data);
  const auto* y = reinterpret_cast<const MATERIAL_FILE_INFO*>(b.data);
  if (!x || !y) return -1;
  if (x->FileType != y->FileType) return x->FileType < y->FileType ? -1 : 1;
  if (x->bTitle != y->bTitle) return x->bTitle ? -1 : 1;
  if (x->CreateTick != y->CreateTick) return x->CreateTick < y->CreateTick ? -1 : 1;
  return 0;
}

void CListCtrlMaterial::UpdateIconLayout() {
  int counts[5] = {};
  int headings = 0;
  for (size_t i = 0; i < m_items.size(); ++i) {
    const MATERIAL_FILE_INFO* entry = EntryAt(static_cast<int>(i));
    if (!entry) continue;
    if (entry->bTitle) {
      ++headings;
    } else if (entry->FileType >= 2 && entry->FileType <= 4) {
      ++counts[entry->FileType];
    }
  }
  const int range = ((counts[2] + 1) / 2 + (counts[3] + 1) / 2 + (counts[4] + 1) / 2) * kRowStep + headings * kHeadingStep;
  CRect client;
  if (GetSafeHwnd()) GetClientRect(&client);
  SetIconScrollRange(range, m_listRect.Height());
  m_listRect = client;
  m_listRect.DeflateRect(1, 1);
}

BOOL CListCtrlMaterial::DrawIconItems(CDC* dc) {
  if (m_items.empty() && DrawEmpty(dc)) return TRUE;
  const int x0 = m_listRect.left - HScroll().pos;
  int y = m_listRect.top - VScroll().pos;
  int c = 0;
  m_firstVisibleItem = m_lastVisibleItem = m_focusedItem = -1;
  m_selection.clear();
  for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
    PJLISTCTRL_DATA_ITEM& item = m_items[i];
    const MATERIAL_FILE_INFO* entry = EntryAt(i);
    if (!entry) continue;
    if (entry->bTitle) {
      if (c == 1) y += kRowStep;
      item.rect = RECT{x0, y, x0 + kCellWidth, y + kHeadingHeight};
      c = 0;
      y += kHeadingStep;
    } else {
      const int left = x0 + 10 + c * 120;
      item.rect = RECT{left, y, left + kCellWidth, y + kCellHeight};
      c = (c + 1) % 2;
      if (c == 0) y += kRowStep;
    }
    if (!NoteAndDraw(dc, i)) return FALSE;
  }
  return TRUE;
}

BOOL CListCtrlMaterial::NoteAndDraw(CDC* dc, int i) {
  PJLISTCTRL_DATA_ITEM& item = m_items[i];
  if ((item.state & PJLIST_STATE_FOCUSED) && m_focusedItem < 0) m_focusedItem = i;
  if (item.state & PJLIST_STATE_SELECTED) m_selection.push_back(static_cast<UINT>(i));
  item.visible = 0;
  if (!CRect().IntersectRect(item.rect, m_listRect)) return TRUE;
  if (m_firstVisibleItem < 0) m_firstVisibleItem = i;
  m_lastVisibleItem = i;
  item.visible = 1;
  return DrawIconItem(dc, i);
}

BOOL CListCtrlMaterial::DrawIconBackground(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, m_bkColor);
  dc->FillSolidRect(client.left, client.top, 1, client.Height(), m_borderColor);
  dc->FillSolidRect(client.left, client.bottom - 1, client.Width(), 1, m_borderColor);
  dc->FillSolidRect(client.right - 1, client.top, 1, client.Height(), m_borderColor);
  return TRUE;
}

BOOL CListCtrlMaterial::DrawIconItemFrame(CDC* dc, int index) {
  const MATERIAL_FILE_INFO* entry = EntryAt(index);
  if (!entry || entry->bTitle) return TRUE;
  const RECT& r = m_items[index].rect;
  if (m_items[index].mark) FrameRect(dc, r, kFrameColor, 4);
  if (index == m_hoverItem) FrameRect(dc, r, kFrameColor, 1);
  return TRUE;
}

BOOL CListCtrlMaterial::DrawPlainFrame(CDC* dc, int index, bool frameEntryless) {
  if (index < 0 || index >= static_cast<int>(m_items.size())) return TRUE;
  if (!frameEntryless && !m_items[index].data) return TRUE;
  const RECT& r = m_items[index].rect;
  if (m_items[index].state & PJLIST_STATE_SELECTED) {
    FrameRect(dc, r, kFrameColor, 1);
  } else if (index == m_hoverItem || (m_hoverItem < 0 && (m_items[index].state & PJLIST_STATE_FOCUSED))) {
    FrameRect(dc, r, m_itemFrameColor, 1);
  }
  return TRUE;
}

BOOL CListCtrlMaterial::DrawIconItem(CDC* dc, int index) {
  if (!DrawIconItemFrame(dc, index)) return FALSE;
  const MATERIAL_FILE_INFO* entry = EntryAt(index);
  if (!entry) return TRUE;
  const RECT& cell = m_items[index].rect;
  RECT r{cell.left + 4, cell.top + 4, cell.right - 4, cell.bottom - 4};
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColor = dc->SetTextColor(RGB(255, 255, 255));
  if (entry->bTitle) {
    CFont* old = m_headingFont ? dc->SelectObject(m_headingFont) : nullptr;
    dc->DrawText(entry->FileName, &r, kHeadingFormat);
    if (old) dc->SelectObject(old);
  } else {
    const int width = r.right - r.left;
    const int height = cell.bottom - 32 - r.top;
    THUMBNAIL_INFO* info = CellThumbnail(index);
    if (info && info->Icon) {
      const int side = std::min(width, height);
      info->DrawRect = RECT{r.left, r.top, r.left + width, r.top + side};
      DrawIconEx(dc->GetSafeHdc(), r.left, r.top, info->Icon, width, side, 0, nullptr, DI_NORMAL);
    } else if (info && info->Image && info->Image->image) {
      const RECT& s = info->Image->source;
      const int sw = s.right - s.left;
      const int sh = s.bottom - s.top;
      if (sw > 0 && sh > 0) {
        const int h = std::min(width * sh / sw, height);
        info->DrawRect = RECT{r.left, r.top, r.left + width, r.top + h};
        DrawSkinImage(dc, info->Image, r.left, r.top, width, h);
      }
    }
    CFont* nameFont = GetFontCache() ? GetFontCache()->GetFont(FontDesc("黑体", 12, 0, 0, 8)) : nullptr;
    CFont* old = nameFont ? dc->SelectObject(nameFont) : nullptr;
    RECT name{r.left, cell.bottom - 16, r.right, cell.bottom - 4};
    dc->DrawText(entry->FileName, &name, kCellTextFormat);
    if (info && !info->DurationText.empty()) {
      if (m_font) dc->SelectObject(m_font);
      RECT duration{r.left, cell.bottom - 33, r.right, cell.bottom - 21};
      dc->DrawText(info->DurationText, &duration, kCellTextFormat);
    }
    if (old) dc->SelectObject(old);
  }
  dc->SetTextColor(oldColor);
  dc->SetBkMode(oldMode);
  return TRUE;
}

// ---- mouse and commands ----

int CListCtrlMaterial::ItemAtPoint(int x, int y) {
  for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
    if (m_items[i].visible && CRect(m_items[i].rect).PtInRect(CPoint(x, y))) return i;
  }
  return -1;
}

void CListCtrlMaterial::OnMouseMoveHook(UINT flags, int x, int y) {
  if (!(flags & MK_LBUTTON)) {
    if (CWnd::GetCapture() == this) ::ReleaseCapture();
  } else if (CPoint(x, y) != m_pressPoint) {
    CPJListCtrl::OnMouseMoveHook(flags, x, y);
  }
  ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
  if (m_captureMode == kCaptureRubberBand || m_captureMode == kCaptureResize) return;
  const int hover = ItemAtPoint(x, y);
  if (hover != m_hoverItem) {
    m_hoverItem = hover;
    if (GetSafeHwnd()) Repaint();
  }
}

int CListCtrlMaterial::OnLButtonDblClkHook(UINT, int x, int y) {
  const MATERIAL_FILE_INFO* entry = EntryAt(ItemAtPoint(x, y));
  if (!entry || entry->bTitle || entry->FilePath.empty()) return 0;
  if (!IsRegularFile(entry->FilePath)) {
    GetFileListHost().ShowMessageBox(Text("str_msg_file_notexist"), MB_OK);
    return 0;
  }
  OpenWithDesktop(entry->FilePath, true);
  return 0;
}

void CListCtrlMaterial::OnRButtonUpHook(UINT, int x, int y) {
  RefreshSelectionCache();
  bool file = false;
  if (m_focusedItem >= 0) {
    const MATERIAL_FILE_INFO* entry = EntryAt(m_focusedItem);
    file = entry && !entry->bTitle;
  } else {
    for (UINT index : m_selection) {
      const MATERIAL_FILE_INFO* entry = EntryAt(static_cast<int>(index));
      file = file || (entry && !entry->bTitle);
    }
  }
  if (!file) return;
  CPjMenu menu;
  if (!menu.CreatePopupMenu()) return;
  menu.m_highlightColor = RGB(6, 153, 0);
  menu.AppendItem(MF_STRING, new CPjMenuText(kCmdOpen, Text("str_open"), nullptr));
  menu.AppendItem(MF_STRING, new CPjMenuText(kCmdRemove, Text("str_msg_YiChu"), nullptr));
  menu.AppendItem(MF_STRING, new CPjMenuText(kCmdLocate, Text("str_locate"), nullptr));
  CPoint screen(x, y);
  ClientToScreen(&screen);
  menu.TrackPopupMenu(TPM_LEFTBUTTON, screen.x, screen.y, this);
}

void CListCtrlMaterial::OnOpen() {
  RefreshSelectionCache();
  const MATERIAL_FILE_INFO* entry = EntryAt(m_focusedItem);
  if (entry && !entry->bTitle && !entry->FilePath.empty()) OpenWithDesktop(entry->FilePath, false);
}

void CListCtrlMaterial::OnRemove() {
  for (int i = static_cast<int>(m_items.size()) - 1; i >= 0; --i) {
    const MATERIAL_FILE_INFO* entry = EntryAt(i);
    if (!entry || entry->bTitle || !m_items[i].mark) continue;
    DeleteItem(i, TRUE);
    UpdateIconLayout();
    if (GetSafeHwnd()) Repaint();
  }
  m_hoverItem = -1;
}

void CListCtrlMaterial::OnLocate() {
  RefreshSelectionCache();
  const MATERIAL_FILE_INFO* entry = EntryAt(m_focusedItem);
  if (!entry || entry->bTitle) return;
  HCURSOR old = ::SetCursor(LoadCursor(nullptr, IDC_WAIT));
  ExplorePath(entry->FilePath);
  ::SetCursor(old);
}

void CListCtrlMaterial::GetDragFiles(std::list<std::string>* files, int* totalCharacters) {
  RefreshSelectionCache();
  for (UINT index : m_selection) {
    const MATERIAL_FILE_INFO* entry = EntryAt(static_cast<int>(index));
    if (!entry || entry->bTitle) continue;
    bool ready = false;
    switch (entry->FileType) {
      case MATERIAL_FILE_INFO::kVideo: ready = entry->Width > 0 && entry->Height > 0 && entry->VideoTimeMs > 0; break;
      case MATERIAL_FILE_INFO::kPicture: ready = entry->Width > 0 && entry->Height > 0; break;
      case MATERIAL_FILE_INFO::kAudio: ready = entry->VideoTimeMs > 0; break;
      default: ready = true; break;
    }
    if (!ready) continue;
    files->push_back(entry->FilePath);
    *totalCharacters += static_cast<int>(entry->FilePath.size()) + 1;
  }
}

// ---- the template list ----

BOOL CListCtrlMaterialTemplate::Create(CWnd* parent) {
  if (!CreateAs(parent, kId)) return FALSE;
  AddGroupRows();
  return TRUE;
}

void CListCtrlMaterialTemplate::OnRButtonUpHook(UINT flags, int x, int y) {
  RefreshSelectionCache();
  const MATERIAL_FILE_INFO* entry = EntryAt(m_focusedItem);
  if (!entry || entry->bTitle) return;
  CListCtrlMaterial::OnRButtonUpHook(flags, x, y);
}

BOOL CListCtrlMaterialTemplate::DrawIconItemFrame(CDC* dc, int index) {
  const MATERIAL_FILE_INFO* entry = EntryAt(index);
  if (!entry || entry->bTitle) return TRUE;
  return DrawPlainFrame(dc, index, false);
}

// ---- the transition list ----

BOOL CListCtrlSpecialEffect::Create(CWnd* parent) {
  // Pressed and dragged like the bin's cards.
  if (!CPJListCtrl::Create(parent, CRect(0, 0, 0, 0), kId, FALSE, TRUE, kIconView)) return FALSE;
  InsertColumn(0, "rahmen", 200, 140, 0x48034);
  m_iconWidth = kCellWidth;
  m_iconHeight = kCellHeight;
  m_multiSelect = FALSE;
  m_borderColor = kBorderColor;
  if (ZBSkinLoader* skin = GetFileListHost().GetSkin()) {
    COLORREF back = 0;
    if (skin->GetColor("list_back", back)) m_bkColor = back;
  }
  AddEffects();
  return TRUE;
}

void CListCtrlSpecialEffect::AddEffects() {
  const std::filesystem::path folder = platform::sys::ProgramFolder();
  const struct {
    int id;
    const char* clip;
    const char* text;
    const char* image;
  } effects[] = {{1, "msk.mp4", "str_msk", "img_list_msk"}, {2, "drdc.mp4", "str_drdc", "img_list_drdc"}};
  ZBSkinLoader* skin = GetFileListHost().GetSkin();
  for (const auto& e : effects) {
    auto entry = std::make_unique<EFFECT_ITEM_INFO>();
    entry->Id = e.id;
    entry->ClipPath = (folder / e.clip).string();
    entry->Text = Text(e.text);
    if (skin) skin->GetImage(e.image, entry->Image);
    PJLISTCTRL_DATA_ITEM item;
    item.cells[m_columns[0].columnNumber].text = entry->Text;
    item.data = reinterpret_cast<ULONG_PTR>(entry.release());
    item.freeData = &FreeEffectEntry;
    AppendItem(item);
  }
  UpdateIconLayout();
}

const EFFECT_ITEM_INFO* CListCtrlSpecialEffect::EffectAt(int index) const {
  if (index < 0 || index >= static_cast<int>(m_items.size())) return nullptr;
  return reinterpret_cast<const EFFECT_ITEM_INFO*>(m_items[index].data);
}

EFFECT_ITEM_INFO* CListCtrlSpecialEffect::FindItemByPath(const std::string& path) const {
  for (int i = static_cast<int>(m_items.size()) - 1; i >= 0; --i) {
    auto* entry = reinterpret_cast<EFFECT_ITEM_INFO*>(m_items[i].data);
    if (entry && entry->ClipPath == path) return entry;
  }
  return nullptr;
}

void CListCtrlSpecialEffect::UpdateIconLayout() {
  const int rows = (static_cast<int>(m_items.size()) + 1) / 2;
  CRect client;
  if (GetSafeHwnd()) GetClientRect(&client);
  m_listRect = client;
  m_listRect.DeflateRect(1, 1);
  SetIconScrollRange(rows * kRowStep + 4, m_listRect.Height());
}

BOOL CListCtrlSpecialEffect::DrawIconItems(CDC* dc) {
  const int x0 = m_listRect.left - HScroll().pos;
  const int y0 = m_listRect.top - VScroll().pos + 4;
  m_firstVisibleItem = m_lastVisibleItem = m_focusedItem = -1;
  m_selection.clear();
  for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
    PJLISTCTRL_DATA_ITEM& item = m_items[i];
    const int left = x0 + 10 + (i % 2) * 120;
    const int top = y0 + (i / 2) * kRowStep;
    item.rect = RECT{left, top, left + kCellWidth, top + kCellHeight};
    if (!NoteAndDraw(dc, i)) return FALSE;
  }
  return TRUE;
}

BOOL CListCtrlSpecialEffect::DrawIconItemFrame(CDC* dc, int index) { return DrawPlainFrame(dc, index, false); }

BOOL CListCtrlSpecialEffect::DrawIconItem(CDC* dc, int index) {
  if (!DrawIconItemFrame(dc, index)) return FALSE;
  const EFFECT_ITEM_INFO* entry = EffectAt(index);
  if (!entry) return TRUE;
  const RECT& cell = m_items[index].rect;
  const int width = cell.right - cell.left - 8;
  if (entry->Image && entry->Image->image) {
    const RECT& s = entry->Image->source;
    const int sw = s.right - s.left;
    const int sh = s.bottom - s.top;
    if (sw > 0 && sh > 0) DrawSkinImage(dc, entry->Image, cell.left + 4, cell.top + 4, width,
                                        std::min(cell.bottom - cell.top - 36, width * sh / sw));
  }
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColor = dc->SetTextColor(RGB(255, 255, 255));
  CFont* old = m_font ? dc->SelectObject(m_font) : nullptr;
  RECT text{cell.left + 4, cell.bottom - 16, cell.right - 4, cell.bottom - 4};
  dc->DrawText(entry->Text, &text, kCellTextFormat);
  if (old) dc->SelectObject(old);
  dc->SetTextColor(oldColor);
  dc->SetBkMode(oldMode);
  return TRUE;
}

int CListCtrlSpecialEffect::OnLButtonDblClkHook(UINT, int x, int y) {
  const EFFECT_ITEM_INFO* entry = EffectAt(ItemAtPoint(x, y));
  // The preview belongs to the editor: its panel hears the clip and plays it.
  if (entry && !entry->ClipPath.empty() && GetParent()) {
    GetParent()->SendMessage(WM_EFFECT_PREVIEW, 0, reinterpret_cast<LPARAM>(entry->ClipPath.c_str()));
  }
  return 0;
}

void CListCtrlSpecialEffect::GetDragFiles(std::list<std::string>* files, int* totalCharacters) {
  RefreshSelectionCache();
  for (UINT index : m_selection) {
    const EFFECT_ITEM_INFO* entry = EffectAt(static_cast<int>(index));
    if (!entry) continue;
    files->push_back(entry->ClipPath);
    *totalCharacters += static_cast<int>(entry->ClipPath.size()) + 1;
  }
}

// ---- the photo-frame list ----

BOOL CListCtrlRahmen::Create(CWnd* parent) {
  if (!CPJListCtrl::Create(parent, CRect(0, 0, 0, 0), kId, FALSE, FALSE, kIconView)) return FALSE;
  InsertColumn(0, "rahmen", 200, 140, 0x48034);
  m_iconWidth = 128;
  m_iconHeight = 128;
  m_multiSelect = FALSE;
  if (ZBSkinLoader* skin = GetFileListHost().GetSkin()) {
    COLORREF back = 0;
    if (skin->GetColor("list_back", back)) m_bkColor = m_borderColor = back;
  }
  return TRUE;
}

int CListCtrlRahmen::FillFrames(const std::vector<Frame>& frames) {
  if (m_filled) return 1;
  m_filled = true;
  m_frames = frames;
  InsertItem(static_cast<int>(m_items.size()), Text("str_effcient_none"));
  for (size_t i = 0; i < m_frames.size(); ++i) {
    const int index = InsertItem(static_cast<int>(m_items.size()), m_frames[i].name);
    // The item's data is the frame's number plus one, so that "none" (0) has no entry.
    if (index >= 0) SetItemData(index, static_cast<ULONG_PTR>(i + 1), nullptr);
  }
  UpdateIconLayout();
  if (GetSafeHwnd()) Repaint();
  return 1;
}

void CListCtrlRahmen::OnFocusItemChanged() {
  RefreshSelectionCache();
  if (m_focusedItem >= 0 && m_chooser) m_chooser(m_focusedItem - 1);
}

BOOL CListCtrlRahmen::DrawIconItemFrame(CDC* dc, int index) {
  if (index < 0 || index >= static_cast<int>(m_items.size())) return TRUE;
  const RECT& r = m_items[index].rect;
  if (m_items[index].state & PJLIST_STATE_SELECTED) {
    FrameRect(dc, r, kFrameColor, 1);
  } else if (m_items[index].state & PJLIST_STATE_FOCUSED) {
    FrameRect(dc, r, m_itemFrameColor, 1);
  }
  return TRUE;
}

BOOL CListCtrlRahmen::DrawIconItem(CDC* dc, int index) {
  if (!DrawIconItemFrame(dc, index)) return FALSE;
  const RECT& cell = m_items[index].rect;
  const RECT inner{cell.left + 4, cell.top + 4, cell.right - 4, cell.bottom - 4};
  const size_t frame = m_items[index].data;
  if (frame == 0) {
    dc->FillSolidRect(&inner, RGB(255, 255, 255));
  } else if (frame <= m_frames.size()) {
    DrawSkinImage(dc, m_frames[frame - 1].picture, inner.left, inner.top, inner.right - inner.left,
                  inner.bottom - inner.top);
  }
  return TRUE;
}
