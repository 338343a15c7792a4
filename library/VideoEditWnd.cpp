/*
 * Holds the simple-edit, advanced and upload pages as sibling child windows, shows one at a time,
 * and carries out the commands of the simple-edit page. Toolbar clicks and card commands meet in
 * the same handlers, which check how many videos are selected and hand them to RunJob. RunJob
 * calls the job dialogs and reloads the grid when a job reports success. The advanced page comes
 * from a factory that has to be set before the page is first asked for; it is then kept until the
 * window goes. The pages reach each other only through their m_pPages pointer to CVideoEditWnd.
 */
#include "library/VideoEditWnd.h"

#include "core/db/ConfigKeys.h"
#include "core/Log.h"
#include "core/MediaFileNames.h"
#include "core/ShellOpen.h"
#include "core/db/SqliteDb.h"
#include "library/FileListHost.h"
#include "library/LibraryHost.h"
#include "library/MediaTexts.h"
#include "library/jobs/EditJobDialogs.h"
#include "platform/base/AsciiCase.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/window/WindowClass.h"
#include "skin/BufferedPaint.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

// A static inside the function is built at its first use, so the factory can be set during static
// initialisation of another source file, whatever the order.
AdvancedEditPageFactory& Factory() {
  static AdvancedEditPageFactory factory;
  return factory;
}

void PaintMainBack(CWnd& wnd) {
  PaintBuffered(wnd, [](CDC& dc, const CRect& client) {
    dc.FillSolidRect(&client, LibraryColor("main_back", RGB(0, 0, 0)));
  });
}

}  // namespace

// Affects only pages made afterwards; an advanced page that already exists stays in use.
void SetAdvancedEditPageFactory(AdvancedEditPageFactory factory) { Factory() = std::move(factory); }

// ---- simple-edit page ----

CMainEditWnd::CMainEditWnd() : m_jobs(&DefaultEditJobDialogs()) {}
CMainEditWnd::~CMainEditWnd() = default;

// Null selects the default dialogs, so m_jobs is never null and RunJob uses it without a test. The
// object is not owned here and must outlive its use by the page.
void CMainEditWnd::SetJobDialogs(EditJobDialogs* dialogs) { m_jobs = dialogs ? dialogs : &DefaultEditJobDialogs(); }

BOOL CMainEditWnd::Create(CWnd* parent, UINT id) {
  const char* windowClass = AfxRegisterWndClass(CS_DBLCLKS);
  return CreateEx(0, windowClass, "CMainEditWnd", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 0, 0), parent, id);
}

int CMainEditWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  ZBSkinLoader* skin = GetFileListHost().GetSkin();
  // This page cannot work without its toolbar, so a missing skin or style cancels its creation,
  // whereas the upload page carries on without one.
  if (!skin || !m_toolBar.LoadSkin(skin, "toolbar_video_edit_top") ||
      !m_toolBar.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kToolBarId)) {
    return -1;
  }
  if (!m_search.Create(this, CRect(0, 0, 0, 0))) return -1;
  if (!m_grid.Create(this, CRect(0, 0, 0, 0))) return -1;
  // The grid may have been handed its folders before it had a window.
  if (m_grid.IsLoading()) {
    std::vector<std::string> pending;
    // The selection is read before the folders are loaded again and handed back afterwards, so a
    // selection requested early is not lost.
    m_grid.GetSelectedPaths(pending);
    m_grid.LoadFolders(m_grid.GetFolderText());
    if (!pending.empty()) m_grid.SelectPaths(std::move(pending));
  }
  return 0;
}

void CMainEditWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  CRect R;
  GetClientRect(&R);
  if (R.IsRectEmpty()) return;
  if (m_toolBar.m_hWnd) {
    // At a client width of 1000 the toolbar gets 0 to 810 and the search box the last 190 pixels.
    // Both end at y 48, and the grid starts at 55.
    m_toolBar.MoveWindow(R.left, R.top + 6, R.right - 190 - R.left, 42, TRUE);
    if (m_search.m_hWnd) m_search.MoveWindow(R.right - 190, R.top + 6, 190, 42, TRUE);
  }
  if (m_grid.m_hWnd) m_grid.MoveWindow(R.left, R.top + 55, R.Width(), R.bottom - (R.top + 55), TRUE);
}

void CMainEditWnd::OnPaint() { PaintMainBack(*this); }

std::vector<std::string> CMainEditWnd::GetSelection() const {
  std::vector<std::string> paths;
  m_grid.GetSelectedPaths(paths);
  return paths;
}

void CMainEditWnd::ShowBox(const char* key) {
  FileListHost& host = GetFileListHost();
  host.ShowMessageBox(host.GetSkinText(key), MB_OK | MB_ICONWARNING);
}

// `quiet` suspends the main window's shortcuts while the job runs; the toolbar handlers pass true,
// the card commands false. Only Merge receives the whole list, the other jobs get the first path,
// which is empty when Convert runs without a selection.
void CMainEditWnd::RunJob(Job job, const std::vector<std::string>& videos, const std::string& sizeText, bool quiet) {
  FileListHost& host = GetFileListHost();
  if (quiet) host.SetMainShortcutsSuspended(true);
  const std::string first = videos.empty() ? std::string() : videos.front();
  bool done = false;
  switch (job) {
    case Job::Watermark:
      done = m_jobs->Watermark(this, first);
      break;
    case Job::HeadTail:
      done = m_jobs->HeadTail(this, first);
      break;
    case Job::Merge:
      done = m_jobs->Merge(this, videos);
      break;
    case Job::Convert:
      done = m_jobs->Convert(this, first, sizeText);
      break;
  }
  // A job that returns false leaves the grid as it is, without a reload. The shortcuts come back
  // only after the refresh.
  if (done) RefreshEditGrid();
  if (quiet) host.SetMainShortcutsSuspended(false);
}

// Builds the folder list from the configured save path, with "|" between the folders. Trailing
// slashes go first: "/data/" becomes "/data/Video|/data/Output". OnOpenFolder relies on the output
// folder being the second.
void CMainEditWnd::RefreshEditGrid() {
  std::string root = GetSqliteDb().GetConfigValue("TOTAL", kCfgSavePath);
  while (!root.empty() && root.back() == '/') root.pop_back();
  const std::string video = root + "/Video";
  const std::string output = root + "/Output";
  m_grid.LoadFolders(EqualsIgnoringAsciiCase(video, output) ? video : video + "|" + output);
}

void CMainEditWnd::OnBackToMain() {
  LogInfo("普通编辑：返回主界面");
  // With an empty search box the filter is reset too, so the grid lists everything on the next
  // visit.
  if (m_search.GetText().empty()) m_grid.ApplyFilter("");
  LibraryHost* host = GetLibraryHost();
  if (!host) return;
  // m_deleting tells that files were deleted since the page was shown, so the main list is scanned
  // again only when it may have changed. It is read before the editing pages are left.
  if (m_deleting) host->RescanVideoList();
  host->LeaveEditingPages();
}

void CMainEditWnd::OnWatermark() {
  const std::vector<std::string> videos = GetSelection();
  // The job works on exactly one file, so an empty selection is turned away as well as a multiple
  // one.
  if (videos.size() != 1) {
    ShowBox("str_msg_one_vid");
    return;
  }
  LogInfo("普通编辑：水印");
  RunJob(Job::Watermark, videos, {}, true);
}

void CMainEditWnd::OnHeadTail() {
  const std::vector<std::string> videos = GetSelection();
  if (videos.size() != 1) {
    ShowBox("str_msg_one_vid");
    return;
  }
  LogInfo("普通编辑：片头/片尾");
  RunJob(Job::HeadTail, videos, {}, true);
}

void CMainEditWnd::OnMerge() {
  const std::vector<std::string> videos = GetSelection();
  // Merging needs at least two videos; they are passed on in the order in which the grid returns
  // them.
  if (videos.size() < 2) {
    ShowBox("str_msg_chk_two_video");
    return;
  }
  LogInfo("普通编辑：合并");
  RunJob(Job::Merge, videos, {}, true);
}

void CMainEditWnd::OnConvert() {
  const std::vector<std::string> videos = GetSelection();
  // No selection is allowed here: the dialog then opens with an empty path and an empty size text.
  if (videos.size() > 1) {
    ShowBox("str_msg_one_vid_or_0");
    return;
  }
  LogInfo("普通编辑：转换");
  if (videos.empty()) {
    RunJob(Job::Convert, {}, {}, true);
    return;
  }
  // At most one video is selected at this point, so the first selected card is the one whose size
  // text belongs to the path.
  const VIDEO_CARD_INFO* card = m_grid.GetFirstSelected();
  RunJob(Job::Convert, videos, card ? card->SizeText : std::string(), true);
}

void CMainEditWnd::OnUpload() {
  LogInfo("普通编辑：上传");
  RunUploadDialog(this);
}

void CMainEditWnd::OnAdvancedEdit() {
  LogInfo("普通编辑：高级编辑");
  // The selection is taken before the pages are switched and travels to the advanced page as its
  // import list.
  const std::vector<std::string> videos = GetSelection();
  m_deleting = FALSE;
  if (m_pPages) m_pPages->ShowAdvancedPage(videos);
  if (LibraryHost* host = GetLibraryHost()) host->HidePortraitWindow();
}

void CMainEditWnd::OnOpenFolder() {
  LogInfo("普通编辑：文件夹");
  const std::string& folders = m_grid.GetFolderText();
  // For "/data/Video|/data/Output" the part after the bar is opened, so the user lands in the
  // output folder. A single folder without a bar is opened as it is.
  const size_t bar = folders.find('|');
  ShellOpen(bar == std::string::npos ? folders : folders.substr(bar + 1), "");
}

void CMainEditWnd::OnDelete() {
  const std::vector<std::string> videos = GetSelection();
  if (videos.empty()) {
    ShowBox("str_msg_one_file_or_more");
    return;
  }
  LogInfo("普通编辑：删除");
  FileListHost& host = GetFileListHost();
  // One question covers the whole selection; any answer but Yes leaves the files and m_deleting
  // untouched.
  if (host.ShowMessageBox(host.GetSkinText("str_msg_whether_del"), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // `videos` is a copy of the paths, so it does not depend on the grid, which is reloaded once
  // after the loop.
  for (const std::string& path : videos) {
    m_deleting = TRUE;
    LogInfo("          视频：%s", path.c_str());
    DeleteMediaFile(path);
  }
  m_grid.LoadFolders(m_grid.GetFolderText());
}

// The two toolbar items take turns: after selecting all, only the "none" item is visible, and the
// reverse. The grid is updated even when the toolbar has no window.
void CMainEditWnd::ShowSelectBox(BOOL selectAll) {
  if (m_toolBar.m_hWnd) {
    m_toolBar.ShowItem(kItemSelectNone, selectAll);
    m_toolBar.ShowItem(kItemSelectAll, !selectAll);
    m_toolBar.Invalidate(FALSE);
  }
  m_grid.SelectAll(selectAll);
}

void CMainEditWnd::OnSelectAll() { ShowSelectBox(TRUE); }

void CMainEditWnd::OnSelectNone() { ShowSelectBox(FALSE); }

void CMainEditWnd::OnCardCommand(WPARAM command, const VIDEO_CARD_INFO* card) {
  if (!card) return;
  // The path is copied, because a successful job reloads the grid and the card should not be
  // relied on after that.
  const std::vector<std::string> one{card->Path};
  // Commands 0, 1, 2, 5 and 8 act on the card itself. 4, 6 and 7 go to the toolbar handlers, which
  // read the grid's selection and apply their own checks, so they may cover more than this card. 3
  // opens the upload dialog without passing a file.
  switch (command) {
    case 0:
      RunJob(Job::Watermark, one, {}, false);
      break;
    case 1:
      RunJob(Job::HeadTail, one, {}, false);
      break;
    case 2:
      RunJob(Job::Convert, one, card->SizeText, false);
      break;
    case 3:
      OnUpload();
      break;
    case 4:
      OnAdvancedEdit();
      break;
    case 5: {
      HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
      ExplorePath(card->Path);
      SetCursor(old);
      break;
    }
    case 6:
      OnDelete();
      break;
    case 7:
      OnMerge();
      break;
    case 8:
      PlayVideoFile(card->Path);
      break;
    default:
      break;
  }
}

BOOL CMainEditWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (!header || header->idFrom != kToolBarId) return CWnd::OnNotify(wParam, lParam, result);
  // The header's code is unsigned while the item constants are compared as int, hence the cast.
  // Codes without a case are still consumed with TRUE.
  switch (static_cast<int>(header->code)) {
    case kItemBack: OnBackToMain(); break;
    case kItemWatermark: OnWatermark(); break;
    case kItemHeadTail: OnHeadTail(); break;
    case kItemMerge: OnMerge(); break;
    case kItemConvert: OnConvert(); break;
    case kItemUpload: OnUpload(); break;
    case kItemAdvancedEdit: OnAdvancedEdit(); break;
    case kItemOpenFolder: OnOpenFolder(); break;
    case kItemDelete: OnDelete(); break;
    case kItemSelectAll: OnSelectAll(); break;
    case kItemSelectNone: OnSelectNone(); break;
    default: break;
  }
  return TRUE;
}

LRESULT CMainEditWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_VIDEO_SEARCH:
      // lParam carries a pointer to the search text, which is copied into a string at once; null
      // counts as an empty filter.
      m_grid.ApplyFilter(lParam ? std::string(reinterpret_cast<const char*>(lParam)) : std::string());
      return 0;
    case WM_VIDEO_CARD_COMMAND:
      OnCardCommand(wParam, reinterpret_cast<const VIDEO_CARD_INFO*>(lParam));
      return 0;
    case WM_TOOLBAR_HOTITEM:
      return 0;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

// ---- the pages ----

CVideoEditWnd::CVideoEditWnd() : CSolidWnd(RGB(0, 0, 0)) {
  // The back pointers are set before either page has a window, so their handlers can use them from
  // the first message on. Both pages are members of this object, so the pointers stay valid as
  // long as the pages do.
  m_mainEditWnd.m_pPages = this;
  m_upVideoWnd.m_pPages = this;
}

CVideoEditWnd::~CVideoEditWnd() {
  // The page is a child window: it goes before this window's own handle does.
  m_advanceEditWnd.reset();
}

BOOL CVideoEditWnd::Create(CWnd* parent, UINT id) {
  return CreateSolid(0, "CVideoEditWnd", WS_CHILD | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent, id);
}

// The upload page is created only if the simple-edit page was. A failure of either does not cancel
// this window; the other methods test m_hWnd before they touch a page.
int CVideoEditWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CSolidWnd::OnCreate(cs) == -1) return -1;
  // The advanced editor is made when first asked for (ShowAdvancedPage): it is the heaviest.
  if (m_mainEditWnd.Create(this, kSimplePageId)) m_upVideoWnd.Create(this, kUploadPageId);
  ShowPage(kSimplePage);
  return 0;
}

// The single place where pages are switched. It also clears m_deleting, so that flag covers just
// the time since the last switch. An index that matches no page hides them all.
void CVideoEditWnd::ShowPage(int index) {
  m_mainEditWnd.m_deleting = FALSE;
  m_mainEditWnd.m_visible = index == kSimplePage ? TRUE : FALSE;
  if (m_mainEditWnd.m_hWnd) m_mainEditWnd.ShowWindow(index == kSimplePage ? SW_SHOW : SW_HIDE);
  if (CWnd* page = m_advanceEditWnd ? m_advanceEditWnd->PageWindow() : nullptr; page && page->m_hWnd) {
    page->ShowWindow(index == kAdvancedPage ? SW_SHOW : SW_HIDE);
  }
  if (m_upVideoWnd.m_hWnd) m_upVideoWnd.ShowWindow(index == kUploadPage ? SW_SHOW : SW_HIDE);
}

void CVideoEditWnd::ShowSimpleEditPage(const std::string& folders) {
  BringSimpleEditPage();
  m_mainEditWnd.LoadFolders(folders);
}

void CVideoEditWnd::BringSimpleEditPage() { ShowPage(kSimplePage); }

AdvancedEditPage* CVideoEditWnd::ShowAdvancedPage(const std::vector<std::string>& paths) {
  // The page is built on the first request, once this window exists and a factory is set. If the
  // page cannot be created it is dropped, so the next request tries again with a new one.
  if (!m_advanceEditWnd && m_hWnd && Factory()) {
    m_advanceEditWnd = Factory()();
    if (m_advanceEditWnd && !m_advanceEditWnd->CreatePage(this, kAdvancedPageId)) m_advanceEditWnd.reset();
  }
  if (!m_advanceEditWnd) return nullptr;
  CWnd* page = m_advanceEditWnd->PageWindow();
  CRect client;
  GetClientRect(&client);
  // A page made just now has missed the earlier size messages, so it gets the client area here
  // before it is shown.
  page->MoveWindow(&client, TRUE);
  ShowPage(kAdvancedPage);
  m_advanceEditWnd->ImportFiles(paths);
  // The page stays owned by this window; the pointer is good only until OnDestroy or the
  // destructor releases it.
  return m_advanceEditWnd.get();
}

bool CVideoEditWnd::IsAdvancedPageVisible() const {
  CWnd* page = m_advanceEditWnd ? m_advanceEditWnd->PageWindow() : nullptr;
  // IsWindowVisible also looks at the parent windows, so the result is false while this window
  // itself is hidden, even with the advanced page chosen.
  return page && page->m_hWnd && page->IsWindowVisible();
}

void CVideoEditWnd::OnSize(UINT type, int cx, int cy) {
  CSolidWnd::OnSize(type, cx, cy);
  // A window that is minimised or has no size yet reports zero, and the pages then keep their last
  // layout.
  if (cx <= 0 || cy <= 0) return;
  if (m_mainEditWnd.m_hWnd) m_mainEditWnd.MoveWindow(0, 0, cx, cy, TRUE);
  if (m_upVideoWnd.m_hWnd) m_upVideoWnd.MoveWindow(0, 0, cx, cy, TRUE);
  if (CWnd* page = m_advanceEditWnd ? m_advanceEditWnd->PageWindow() : nullptr; page && page->m_hWnd) {
    page->MoveWindow(0, 0, cx, cy, TRUE);
  }
}

void CVideoEditWnd::OnDestroy() {
  // WM_DESTROY reaches the parent before its children are destroyed, so the page is released while
  // its window still exists. The reset in the destructor then finds an empty pointer and does
  // nothing.
  m_advanceEditWnd.reset();
  CSolidWnd::OnDestroy();
}
