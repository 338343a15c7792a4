#include "library/LeftWnd.h"

#include <memory>
#include <vector>

#include "core/db/ConfigKeys.h"
#include "core/Log.h"
#include "core/db/SqliteDb.h"
#include "skin/BufferedPaint.h"
#include "library/FileListHost.h"
#include "library/LibraryHost.h"
#include "library/VideoEditWnd.h"
#include "platform/base/AsciiCase.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/window/WindowClass.h"

namespace {

constexpr int kBannerHeight = 30;
constexpr int kListTop = 32;
constexpr int kPanelHeight = 240;
// The list leaves room for the banner, its gap and the panel, plus a 6-pixel seam.
constexpr int kListHeightLess = 278;
// One column of cells: the cell leaves room for the spacing and the scroll bar.
constexpr int kCellWidthLess = 35;

std::string SaveFolderText() {
  std::string root = GetSqliteDb().GetConfigValue("TOTAL", kCfgSavePath);
  while (!root.empty() && root.back() == '/') root.pop_back();
  return root;
}

}  // namespace

CLeftWnd::CLeftWnd() = default;
CLeftWnd::~CLeftWnd() = default;

BOOL CLeftWnd::Create(CWnd* parent, UINT id) {
  const char* windowClass = AfxRegisterWndClass(CS_DBLCLKS);
  return CreateEx(0, windowClass, "CLeftWnd", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 0, 0), parent, id);
}

int CLeftWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  ZBSkinLoader* skin = GetFileListHost().GetSkin();
  // Without its banner the pane stays an empty black column (a program without skin).
  if (!skin || !m_banner.LoadSkin(skin, "lzbaner") ||
      !m_banner.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kBannerId)) {
    return 0;
  }
  if (!m_attri.Create(this, CRect(0, 0, 0, 0), kAttriId)) return -1;
  m_attri.SetRenamedHook(
      [this](const std::string& oldPath, const std::string& newPath) { m_list.RenameItemPath(oldPath, newPath); });
  if (!m_list.Create(this, kListId)) return -1;
  m_list.SetViewMode(CPJListCtrl::kIconView);
  m_list.ShowEditItem = TRUE;
  m_list.MinSizeFilter = TRUE;
  FILE_LIST_FILTER filter;
  filter.type = kHcaVideo;
  filter.AddSortKey("CREATETIME", 0);
  m_list.SetFilter(filter);
  m_list.SetFolder(SaveFolderText() + "/Video");
  return 0;
}

void CLeftWnd::OnDestroy() {
  m_gate.Stop();
  CWnd::OnDestroy();
}

void CLeftWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  CRect R;
  GetClientRect(&R);
  if (R.IsRectEmpty()) return;
  const int width = R.Width();
  if (m_banner.m_hWnd) m_banner.MoveWindow(R.left, R.top, width, kBannerHeight, TRUE);
  if (m_list.m_hWnd) {
    if (width > kCellWidthLess) {
      m_list.m_iconWidth = width - kCellWidthLess;
      m_list.UpdateIconLayout();
    }
    m_list.MoveWindow(R.left, R.top + kListTop, width, R.Height() - kListHeightLess, TRUE);
  }
  if (m_attri.m_hWnd) m_attri.MoveWindow(R.left, R.bottom - kPanelHeight, width, kPanelHeight, TRUE);
}

void CLeftWnd::OnPaint() {
  // The children paint themselves; only the seams between them are black.
  PaintBuffered(*this, [](CDC& dc, const CRect& client) { dc.FillSolidRect(&client, RGB(0, 0, 0)); });
}

BOOL CLeftWnd::IsListLoaded() {
  {
    std::lock_guard lock(m_loadedLock);
    if (!m_listLoaded) return FALSE;
  }
  if (!m_list.m_hWnd) return TRUE;
  // A walk holds the scan lock from its start until it has finished: a lock we cannot take
  // now is a walk under way.
  const auto scan = m_list.TryLockScan();
  return scan.owns_lock() && m_list.IsScanCompleteLocked() ? TRUE : FALSE;
}

std::string CLeftWnd::EditFolderText() const {
  const std::string output = SaveFolderText() + "/Output";
  const std::string& folder = m_list.GetFolder();
  if (EqualsIgnoringAsciiCase(folder, output)) return folder;
  return folder + "|" + output;
}

void CLeftWnd::OnNormalEdit() { (void)OpenSimpleEdit(); }

CVideoEditWnd* CLeftWnd::OpenSimpleEdit() {
  LibraryHost* host = GetLibraryHost();
  if (host) host->ConfirmCustomRegion(FALSE);
  if (!IsListLoaded()) {
    LibraryShowError(LibraryText("str_VideoListLoad"));
    return nullptr;
  }
  if (host && host->IsPortraitCameraStarting()) {
    LibraryShowError(LibraryText("str_headplaying"));
    return nullptr;
  }
  LogInfo("主界面  ：普通编辑");
  CVideoEditWnd* pages = host ? host->ShowEditingPages() : nullptr;
  if (pages) pages->ShowSimpleEditPage(EditFolderText());
  if (host) {
    host->SetMainViewActive(FALSE);
    host->HidePortraitWindow();
  }
  return pages;
}

void CLeftWnd::OnSelectionChanged() {
  m_list.RefreshSelectionCache();
  m_attri.ShowFile(m_list.GetItemPath(m_list.m_focusedItem));
}

void CLeftWnd::OnDeleteState(WPARAM state) {
  if (state > 1) return;
  GateWriteScope writer(m_gate.m_gate);
  m_gate.m_stop = state == 0 ? TRUE : FALSE;
}

BOOL CLeftWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == kBannerId && header->code == kBannerEditItem) {
    OnNormalEdit();
    return TRUE;
  }
  return CWnd::OnNotify(wParam, lParam, result);
}

LRESULT CLeftWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_FILELIST_SELCHANGED:
      OnSelectionChanged();
      return 0;
    case WM_RECORD_STATE:
      m_attri.ShowRecordedFile(m_lastRecordFile);
      return 0;
    case WM_FILELIST_DELETESTATE:
      OnDeleteState(wParam);
      return 0;
    case WM_LEFTWND_REMOVEPATH:
      if (lParam) m_list.RemoveItemsByPath(reinterpret_cast<const char*>(lParam));
      return 0;
    case WM_FILELIST_EDITFILES: {
      // The sender allocated the paths and hands them over with the message.
      std::unique_ptr<std::vector<std::string>> paths(reinterpret_cast<std::vector<std::string>*>(lParam));
      CVideoEditWnd* pages = OpenSimpleEdit();
      if (pages && paths) pages->m_mainEditWnd.SelectPaths(std::move(*paths));
      return 0;
    }
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}
