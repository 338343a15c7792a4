/*
 * Shows video files as rows with a check box, their size, length, resolution and frame rate, and
 * tracks which ones are checked. Adding a file probes it into a heap record that travels with its
 * row as item data. Painting stores where each box landed in the record or the header rectangle,
 * and the mouse handlers hit-test against those rectangles, so a box must be painted before it can
 * be clicked. Adding, toggling and removing rows keep one checked count in step with the records'
 * flags; the header box is drawn from it.
 */
#include "library/lists/ListCtrlCombineVideo.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "library/FileListHost.h"
#include "library/LibraryHost.h"
#include "library/MediaTexts.h"
#include "library/jobs/EditJobFiles.h"
#include "library/lists/ThumbNailCache.h"
#include "media/Tramino.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/input/Cursor.h"
#include "skin/ZBImage.h"
#include "skin/parse/ZBSkinLoader.h"
#include "skin/parse/ZBSkinRecords.h"

namespace {

constexpr COLORREF kBackground = RGB(34, 34, 34);
constexpr COLORREF kLines = RGB(114, 114, 114);
constexpr COLORREF kHeaderText = RGB(102, 102, 102);
constexpr UINT kCellFormat = 0x48835;

// Handed to SetItemData with each record, so it must match the plain new in AddFile.
void FreeEntry(ULONG_PTR data) { delete reinterpret_cast<COMBINE_VIDEO_INFO*>(data); }

// Null covers a missing skin, a missing entry and an entry without a picture, so callers need only
// one test.
_ZB_IMAGEEX* CheckImage(bool checked) {
  ZBSkinLoader* skin = GetFileListHost().GetSkin();
  _ZB_IMAGEEX* image = nullptr;
  if (!skin || !skin->GetImage(checked ? "img_check" : "img_uncheck", image)) return nullptr;
  return image && image->image ? image : nullptr;
}

// Right and bottom edges lie outside, so a rectangle of zero width or height holds no point.
bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

// Opens the file in a temporary exporter instance. TRUE needs every call to return 0; the instance
// is freed after a failed step too, and only once the clip has been queried.
BOOL GetMediaFramePeriod(const std::string& path, int* width, int* height, int* framePeriod, int* bitRate) {
  void* instance = nullptr;
  int r = Tramino_GetNewInstance(TRAMINO_EXPORTER, &instance);
  if (r == 0) {
    CClip* clip = nullptr;
    r = Tramino_AddVFile(instance, path.c_str(), 3, 50, &clip, 0, 1, 0);
    if (r == 0) r = Tramino_GetCMediaInfo(instance, clip, width, height, framePeriod, bitRate);
  }
  if (instance) Tramino_FreeInstance(&instance);
  return r == 0;
}

void FillCombineVideoInfo(COMBINE_VIDEO_INFO* entry, const std::string& path) {
  int width = 0, height = 0, period = 0, bitRate = 0;
  // A failed probe may have left something in the period; zero selects the fallback rate below.
  if (!GetMediaFramePeriod(path, &width, &height, &period, &bitRate)) period = 0;
  // The period is in milliseconds and the division drops the fraction: 40 gives 25, 33 gives 30,
  // and 0 gives the fallback 15.
  entry->FrameRate = period < 1 ? 15 : 1000 / period;
  entry->Path = path;
  entry->Name = std::filesystem::path(path).filename().string();
  entry->FileSize = GetFileSize64(path);
  // The size is signed. Without the clamp, -1 would turn into an enormous unsigned number in the
  // text.
  entry->SizeText = FormatFileSize(static_cast<uint64_t>(std::max<int64_t>(entry->FileSize, 0)));
  int duration = 0, w = 0, h = 0;
  // When this fails, the record keeps its initial duration and dimensions, and the texts below are
  // built from those.
  if (GetThumbNailCache().GetVideoInfo(path, &duration, &w, &h)) {
    entry->DurationMs = duration;
    entry->Width = w;
    entry->Height = h;
  }
  entry->DurationText = FormatDuration(entry->DurationMs / 1000);
  char resolution[48];
  std::snprintf(resolution, sizeof resolution, "%d*%d", entry->Width, entry->Height);
  entry->ResolutionText = resolution;
}

CListCtrlCombineVideo::CListCtrlCombineVideo() {
  m_headerHeight = 22;
  m_rowHeight = 40;
}

BOOL CListCtrlCombineVideo::Create(CWnd* parent) {
  // Tested before the window is made, so a skin without both box pictures leaves no window behind.
  if (!CheckImage(true) || !CheckImage(false)) return FALSE;
  if (!CPJListCtrl::Create(parent, CRect(0, 0, 0, 0), kId, FALSE, FALSE, kReportView)) return FALSE;
  m_multiSelect = FALSE;
  m_bkColor = kBackground;
  // Selection, hover and frame all take the background colour, so only the checked fill from
  // DrawItemBackground sets a row apart.
  m_selectFillColor = kBackground;
  m_hotFillColor = kBackground;
  m_itemFrameColor = kBackground;
  // The column numbers are fixed by use: AddEntry fills 1 to 5 by index, and the drawing code
  // treats 0 as the box.
  InsertColumn(0, "", 50, 50);
  InsertColumn(1, LibraryText("str_videoname"), 250, 200);
  InsertColumn(2, LibraryText("str_size"), 100, 100);
  InsertColumn(3, LibraryText("str_videotime"), 100, 80);
  InsertColumn(4, LibraryText("str_resolution"), 100, 80);
  InsertColumn(5, LibraryText("str_zhenlv"), 100, 80);
  return TRUE;
}

int CListCtrlCombineVideo::AddFile(const std::string& path, int checked) {
  auto* entry = new COMBINE_VIDEO_INFO;
  entry->Checked = checked ? 1 : 0;
  FillCombineVideoInfo(entry, path);
  return AddEntry(entry);
}

// Takes the record over. If no row can be inserted it is deleted here, so the caller must not
// touch it after -1.
int CListCtrlCombineVideo::AddEntry(COMBINE_VIDEO_INFO* entry) {
  const int row = InsertItem(-1, "", m_rowHeight);
  if (row < 0) {
    delete entry;
    return -1;
  }
  SetItemText(row, 1, entry->Name);
  SetItemText(row, 2, entry->SizeText);
  SetItemText(row, 3, entry->DurationText);
  SetItemText(row, 4, entry->ResolutionText);
  SetItemText(row, 5, std::to_string(entry->FrameRate));
  SetItemData(row, reinterpret_cast<ULONG_PTR>(entry), FreeEntry);
  if (entry->Checked) ++m_checkedCount;
  return row;
}

// Null for any row out of range, including the -1 and -2 that HitTestCheck returns.
COMBINE_VIDEO_INFO* CListCtrlCombineVideo::EntryAt(int row) const {
  if (row < 0 || row >= static_cast<int>(m_items.size())) return nullptr;
  return reinterpret_cast<COMBINE_VIDEO_INFO*>(m_items[row].data);
}

// Appends row numbers in ascending order and does not clear the vector first.
void CListCtrlCombineVideo::GetCheckedItems(std::vector<int>& items) const {
  for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
    if (const COMBINE_VIDEO_INFO* entry = EntryAt(i); entry && entry->Checked) items.push_back(i);
  }
}

// Returns the row whose box holds the point, -1 for the header box, -2 for neither.
int CListCtrlCombineVideo::HitTestCheck(int x, int y) const {
  if (Inside(m_headerCheckRect, x, y)) return -1;
  // Only rows on screen count: a row scrolled away still holds the rectangle of its last painting,
  // which another row's box may now cover.
  for (int i = std::max(m_firstVisibleItem, 0); i <= m_lastVisibleItem && i < static_cast<int>(m_items.size()); ++i) {
    if (const COMBINE_VIDEO_INFO* entry = EntryAt(i); entry && Inside(entry->CheckRect, x, y)) return i;
  }
  return -2;
}

void CListCtrlCombineVideo::ToggleCheck(int row) {
  if (row == -1) {
    // Any checked row makes the header clear them all; only a list without one checks all.
    const int set = m_checkedCount > 0 ? 0 : 1;
    // Recounted from zero while the flags are set. With 2 of 5 rows checked, a header click leaves
    // 0; the next one leaves 5.
    m_checkedCount = 0;
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
      if (COMBINE_VIDEO_INFO* entry = EntryAt(i)) {
        entry->Checked = set;
        m_checkedCount += set;
      }
    }
  } else if (COMBINE_VIDEO_INFO* entry = EntryAt(row)) {
    entry->Checked = !entry->Checked;
    m_checkedCount += entry->Checked ? 1 : -1;
  } else {
    return;
  }
  Repaint();
}

void CListCtrlCombineVideo::RemoveRow(int row) {
  const COMBINE_VIDEO_INFO* entry = EntryAt(row);
  if (!entry) return;
  // The flag has to be read before DeleteItem, since the record goes with its row.
  if (entry->Checked) --m_checkedCount;
  DeleteItem(row, FALSE);
  UpdateReportLayout();
}

// The box column has no text of its own and answers with the file's full path.
std::string CListCtrlCombineVideo::GetCellText(int item, int column, CPoint point) {
  if (column == 0) {
    const COMBINE_VIDEO_INFO* entry = EntryAt(item);
    return entry ? entry->Path : std::string();
  }
  return CPJListCtrl::GetCellText(item, column, point);
}

void CListCtrlCombineVideo::OnLButtonDownHook(UINT flags, int x, int y) {
  m_downPoint = CPoint(x, y);
  CPJListCtrl::OnLButtonDownHook(flags, x, y);
}

void CListCtrlCombineVideo::OnLButtonUpHook(UINT flags, int x, int y) {
  CPJListCtrl::OnLButtonUpHook(flags, x, y);
  // A press that wandered off is no click on a box.
  if (CPoint(x, y) != m_downPoint) return;
  const int hit = HitTestCheck(x, y);
  if (hit != -2) ToggleCheck(hit);
}

void CListCtrlCombineVideo::OnMouseMoveHook(UINT flags, int x, int y) {
  CPJListCtrl::OnMouseMoveHook(flags, x, y);
  int item = -2, column = -1;
  // The capture test keeps the resize cursor while a drag has moved off the column border.
  if (m_captureMode == kCaptureResize || HitTest(x, y, &item, &column)) {
    HCURSOR resize = LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(326));
    ::SetCursor(resize ? resize : LoadCursor(nullptr, IDC_SIZEWE));
    return;
  }
  ::SetCursor(LoadCursor(nullptr, HitTestCheck(x, y) != -2 ? IDC_HAND : IDC_ARROW));
}

// Sort requests leave the rows alone, so GetCheckedItems keeps reporting them in the same order.
void CListCtrlCombineVideo::SortByColumn(int) {}

// Centres the box vertically and reports its place for hit-testing: a 16-pixel picture in a
// 40-pixel cell starts 12 below the top. Without a picture, the previous rectangle stays.
BOOL CListCtrlCombineVideo::DrawCheckImage(CDC* dc, bool checked, const RECT& cell, RECT* drawn) {
  _ZB_IMAGEEX* image = CheckImage(checked);
  if (!image) return TRUE;
  const RECT& s = image->source;
  const int w = s.right - s.left;
  const int h = s.bottom - s.top;
  const int x = cell.left + 14;
  const int y = cell.top + (cell.bottom - cell.top - h) / 2;
  *drawn = RECT{x, y, x + w, y + h};
  return image->image->Draw(dc->GetSafeHdc(), x, y, w, h, s.left, s.top, w, h, image->minMask, image->maxMask);
}

BOOL CListCtrlCombineVideo::DrawHeaderColumn(CDC* dc, int column, const RECT& rect,
                                             const PJLISTCTRL_DATA_COL& record) {
  if (column == 0) return DrawCheckImage(dc, m_checkedCount > 0, rect, &m_headerCheckRect);
  CFont* old = m_font ? dc->SelectObject(m_font) : nullptr;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColor = dc->SetTextColor(kHeaderText);
  RECT text = rect;
  dc->DrawText(record.title, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  // Measured while the list's font is still selected; restoring the old one first would give a
  // wrong width.
  UpdateBestColumnWidth(column, (record.title.empty() ? 0 : dc->GetTextExtent(record.title).cx) + 14);
  dc->SetTextColor(oldColor);
  dc->SetBkMode(oldMode);
  if (old) dc->SelectObject(old);
  return TRUE;
}

BOOL CListCtrlCombineVideo::DrawItemBackground(CDC* dc, int index, const RECT& rect) {
  const COMBINE_VIDEO_INFO* entry = EntryAt(index);
  if (!entry || !entry->Checked || m_columns.empty()) return TRUE;
  // The fill spans the first to the last column and follows their widths. A first column 50 wide
  // ending at 50 starts it at 2.
  const int left = m_columns.front().rightEdge - std::max(m_columns.front().width, 2) + 2;
  const int right = m_columns.back().rightEdge - 1;
  const CRect fill(left, rect.top + 1, right, rect.bottom - 1);
  dc->FillSolidRect(&fill, kCheckedFill);
  return TRUE;
}

BOOL CListCtrlCombineVideo::DrawCell(CDC* dc, int item, int column, const RECT& rect, const std::string& text,
                                     ULONG_PTR data) {
  auto* entry = reinterpret_cast<COMBINE_VIDEO_INFO*>(data);
  if (column == 0) return entry ? DrawCheckImage(dc, entry->Checked != 0, rect, &entry->CheckRect) : TRUE;
  if (text.empty()) return TRUE;
  CFont* old = m_font ? dc->SelectObject(m_font) : nullptr;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColor = dc->SetTextColor(RGB(255, 255, 255));
  RECT r{rect.left + 10, rect.top, rect.right - 2, rect.bottom};
  dc->DrawText(text, &r, kCellFormat);
  // The 14 covers the 12 pixels of side margins above plus 2 to spare, so text 100 wide asks for
  // 114.
  UpdateBestColumnWidth(column, dc->GetTextExtent(text).cx + 14);
  dc->SetTextColor(oldColor);
  dc->SetBkMode(oldMode);
  if (old) dc->SelectObject(old);
  (void)item;
  return TRUE;
}

BOOL CListCtrlCombineVideo::DrawReportBackground(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, kBackground);
  dc->FillSolidRect(0, 0, client.Width(), 1, kLines);
  // With the header height of 22 this line lies at y 20, just above the rows.
  dc->FillSolidRect(0, m_headerHeight - 2, client.Width(), 1, kLines);
  return TRUE;
}
