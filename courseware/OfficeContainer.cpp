#include "courseware/OfficeContainer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Log.h"
#include "courseware/CoursewareHost.h"
#include "courseware/CoursewareSetup.h"
#include "courseware/OfficeProcesses.h"
#include "platform/base/AsciiCase.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/shell/FileDialog.h"
#include "platform/ui/shell/FileTypeIcon.h"
#include "skin/SkinText.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

constexpr int kOpenBarWidth = 200;
constexpr int kOpenBarHeight = 240;

bool IsPresentation(const std::string& path) {
  const auto dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string ext = AsciiLower(path.substr(dot + 1));
  return ext == "ppt" || ext == "pptx" || ext == "dps";
}

std::string TrimText(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Whether the desktop may open a file the view could not: only the document types the view
// itself shows, told by their MIME type as the library tells them, so that a failed open
// never becomes the start of a program, a script or a desktop entry.
bool MayHandToShell(const std::string& path) {
  static const std::vector<std::string> kDocuments = {
      "application/vnd.ms-powerpoint",
      "application/vnd.openxmlformats-officedocument.presentationml.presentation",
      "application/msword",
      "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
      "application/vnd.ms-works",
      "application/vnd.ms-excel",
      "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
      "application/pdf",
  };
  // WPS's own ".et" and ".dps" have no type of their own: their containers are taken under
  // those names only.
  static const std::vector<std::string> kWpsContainers = {"application/x-ole-storage", "application/zip"};
  if (IsProgramFile(path)) return false;
  if (IsFileOfMimeType(path, kDocuments)) return true;
  const auto dot = path.rfind('.');
  const std::string ext = dot == std::string::npos ? std::string() : AsciiLower(path.substr(dot));
  return (ext == ".et" || ext == ".dps" || ext == ".wps") && IsFileOfMimeType(path, kWpsContainers);
}

struct OpenKind {
  const char* filter;
  const char* failure;
};

OpenKind KindOf(int item) {
  switch (item) {
    case COfficeContainer::kOpenPpt: return {"PowerPoint Files (*.ppt;*.pptx)|*.ppt;*.pptx||", "主程序  ：打开PPT失败:%s"};
    case COfficeContainer::kOpenWord: return {"Word Files (*.doc; *.docx)|*.doc;*.docx||", "主程序  ：打开WORD失败:%s"};
    case COfficeContainer::kOpenExcel: return {"Excel Files (*.xls;*.xlsx)|*.xls;*.xlsx||", "主程序  ：打开Excel失败:%s"};
    case COfficeContainer::kOpenPdf: return {"PDF Files (*.pdf)|*.pdf||", "主程序  ：打开PDF失败:%s"};
    default: return {nullptr, nullptr};
  }
}

}  // namespace

COfficeContainer::~COfficeContainer() { DestroyDriver(); }

BOOL COfficeContainer::Create(CWnd* parent, UINT id) {
  return CreateSolid(0, "COfficeContainer", WS_CHILD | WS_CLIPCHILDREN | WS_TABSTOP, CRect(0, 0, 0, 0), parent, id);
}

int COfficeContainer::OnCreate(LPCREATESTRUCT cs) {
  if (CSolidWnd::OnCreate(cs) == -1) return -1;
  CoursewareHost* host = GetCoursewareHost();
  ZBSkinLoader* skin = host ? host->GetSkin() : nullptr;
  // Without a skin (tests of other parts) the view keeps its plain face.
  if (skin && m_openBar.LoadSkin(skin, "kejian_open")) {
    if (!m_openBar.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kOpenBarWidth, kOpenBarHeight), this,
                          kOpenBarId))
      return -1;
  }
  if (m_pCanvas && !m_pCanvas->CreateOverlay(this)) return -1;
  return 0;
}

void COfficeContainer::OnDestroy() {
  CloseCourseware();
  // The view goes with the main window: what it started in the background ends now.
  CoursewareSetup::Get().Shutdown();
  // A pop-up owned by the view: it must not outlive it.
  if (m_pCanvas) m_pCanvas->Destroy();
  CSolidWnd::OnDestroy();
}

void COfficeContainer::DestroyDriver() {
  delete m_pOfficeApp;
  m_pOfficeApp = nullptr;
}

void COfficeContainer::ShowOpenBar(BOOL show) {
  if (!m_openBar.m_hWnd) return;
  if (show) {
    CRect client;
    GetClientRect(&client);
    CRect bar;
    m_openBar.GetWindowRect(&bar);
    const int left = (client.Width() - bar.Width()) / 2;
    const int top = (client.Height() - bar.Height()) / 2;
    m_openBar.SetWindowPos(nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  m_openBar.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

BOOL COfficeContainer::OpenCourseware(const std::string& path) {
  LogInfo("主程序  ：打开课件:%s", path.c_str());
  const auto start = std::chrono::steady_clock::now();
  HCURSOR oldCursor = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  ShowOpenBar(FALSE);
  CoursewareHost* host = GetCoursewareHost();
  if (host) host->SelectMouseTool();
  if (m_pOfficeApp) {
    m_pOfficeApp->Close();  // its exe name is not kept: the new open ends what it left
    DestroyDriver();
  }
  if (!m_rememberedExe.empty()) {
    courseware::KillOfficeProcess(m_rememberedExe);
    m_rememberedExe.clear();
  }
  SetAutoPage(0);
  std::string errorText;
  COfficeApplication* driver = CreateOfficeApplication(path, errorText);
  const BOOL opened = driver && driver->Open(path, m_hWnd, errorText);
  if (opened) {
    m_pOfficeApp = driver;
    if (m_pTip) {
      m_pTip->ShowCloseBar(TRUE);
      m_pTip->ShowTip(TRUE, IsPresentation(path));
    }
    m_canvasShown = TRUE;
    m_pOfficeApp->Resize();
    PlaceCanvas();
  } else {
    delete driver;
    m_canvasShown = FALSE;
    if (m_pCanvas) m_pCanvas->Show(FALSE);
    if (m_pTip) m_pTip->HideAll();
    ShowOpenBar(TRUE);
  }
  ::SetCursor(oldCursor);
  ArmRefitTimer();
  std::string lower = AsciiLower(path);
  if (lower.find(".ppt") == std::string::npos) {
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    LogInfo("主程序  ：打开课件:%s,用时：%d ms", path.c_str(), static_cast<int>(spent.count()));
  }
  if (!opened) {
    m_failedPath = path;
    Failed(errorText, true);
  }
  return opened;
}

void COfficeContainer::Failed(const std::string& driverText, bool handToShell) {
  const std::string text = TrimText(driverText);
  CoursewareHost* host = GetCoursewareHost();
  if (!host) return;
  if (!text.empty()) {
    host->ShowError(text);
    return;
  }
  const std::string failed = CoursewareText("str_msg_openfailed", "Open failed!");
  if (handToShell && !MayHandToShell(m_failedPath)) {
    LogInfo("主程序  ：课件类型不符，未交给系统打开:%s", m_failedPath.c_str());
    std::string refusal = CoursewareText("str_msg_not_courseware",
                                        "This file is not a courseware document, so it is not handed to another program: %s");
    if (const auto at = refusal.find("%s"); at != std::string::npos) refusal.replace(at, 2, m_failedPath);
    host->ShowError(failed + "\n" + refusal);
    return;
  }
  host->ShowError(failed);
  if (handToShell) host->ShellOpen(m_failedPath);
}

void COfficeContainer::OpenEnded(BOOL opened) {
  if (!m_pOfficeApp) return;
  m_pOfficeApp->OnOpenEnded(opened);
  if (opened) return;
  const std::string path = m_pOfficeApp->GetFilePath();
  CloseCourseware();
  m_failedPath = path;
  // A presentation's own program would only fail the same way.
  Failed({}, !IsPresentation(path));
}

void COfficeContainer::CloseCourseware() {
  if (m_hWnd) KillTimer(kAutoPageTimer);
  m_autoPageMs = 0;
  if (CoursewareHost* host = GetCoursewareHost()) host->SelectMouseTool();
  if (m_pTip) m_pTip->HideAll();
  // Annotations belong to the document they were drawn over.
  if (m_pCanvas) m_pCanvas->ClearAll();
  if (m_pOfficeApp) {
    LogInfo("关闭课件：%s", m_pOfficeApp->GetFilePath().c_str());
    m_rememberedExe = m_pOfficeApp->Close();
    DestroyDriver();
  }
  if (!m_hWnd) return;
  ShowOpenBar(TRUE);
  m_canvasShown = FALSE;
  if (m_pCanvas) m_pCanvas->Show(FALSE);
  Invalidate(FALSE);
}

void COfficeContainer::ShowCanvas(BOOL show) {
  m_canvasShown = show;
  PlaceCanvas();
}

void COfficeContainer::PlaceCanvas() {
  if (!m_pCanvas || !m_pCanvas->Exists() || !m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  const bool wanted = m_canvasShown && m_pOfficeApp && IsWindowVisible() && !client.IsRectEmpty();
  if (!client.IsRectEmpty()) {
    ClientToScreen(&client);
    m_pCanvas->Place(client);
  }
  m_pCanvas->Show(wanted ? TRUE : FALSE);
}

void COfficeContainer::PageUp() {
  if (m_pOfficeApp) m_pOfficeApp->PageUp();
}

void COfficeContainer::PageDown() {
  if (m_pOfficeApp) m_pOfficeApp->PageDown();
}

void COfficeContainer::SetAutoPage(UINT periodMs) {
  m_autoPageMs = periodMs;
  if (!m_hWnd) return;
  KillTimer(kAutoPageTimer);
  if (periodMs) SetTimer(kAutoPageTimer, periodMs);
}

void COfficeContainer::OnAutoPageTick() {
  CDocumentView* view = m_pOfficeApp ? m_pOfficeApp->GetView() : nullptr;
  // Paging on past the last page would only repeat it: automatic paging ends there.
  if (!view || !view->PageDown()) {
    if (view && view->GetState() == CDocumentView::State::Converting) return;
    SetAutoPage(0);
    if (m_pTip) m_pTip->OnPageItem(CKeJianParaTip::kPlayNotCheck);
  }
}

void COfficeContainer::RecalcLayout() {
  ++m_layouts;
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  if (IsWindowVisible()) CoursewareSetup::Get().PrepareProfileInBackground();
  if (m_pOfficeApp && IsWindowVisible()) {
    ShowOpenBar(FALSE);
    m_pOfficeApp->Resize();
  } else {
    ShowOpenBar(IsWindowVisible());
  }
  PlaceCanvas();
}

void COfficeContainer::OnSize(UINT type, int cx, int cy) {
  CSolidWnd::OnSize(type, cx, cy);
  RecalcLayout();
}

void COfficeContainer::OnMove(int x, int y) {
  CSolidWnd::OnMove(x, y);
  PlaceCanvas();
}

void COfficeContainer::OnShowWindow(BOOL show, UINT status) {
  CSolidWnd::OnShowWindow(show, status);
  // The view becomes visible only after this message.
  if (show) {
    PostMessage(WM_PLACE_CANVAS, 0, 0);
  } else if (m_pCanvas) {
    m_pCanvas->Show(FALSE);
  }
}

void COfficeContainer::OnTimer(UINT_PTR id) {
  if (id == kAutoPageTimer) return OnAutoPageTick();
  if (id != kRefitTimer) return CSolidWnd::OnTimer(id);
  KillTimer(kRefitTimer);
  ++m_refits;
  if (m_pOfficeApp) m_pOfficeApp->Resize();
  RecalcLayout();
}

void COfficeContainer::OnOpenButton(int item) {
  const OpenKind kind = KindOf(item);
  if (!kind.filter) return;
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kind.filter, this);
  if (dialog.DoModal() != IDOK) return;
  const std::string path = dialog.GetPathName();
  if (!OpenCourseware(path)) Log(kLogError, kind.failure, path.c_str());
}

BOOL COfficeContainer::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == kOpenBarId) {
    OnOpenButton(static_cast<int>(header->code));
    return TRUE;
  }
  return CSolidWnd::OnNotify(wParam, lParam, result);
}

LRESULT COfficeContainer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_OFFICE_CLOSE_TIMEOUT) {
    if (!m_rememberedExe.empty()) {
      courseware::KillOfficeProcess(m_rememberedExe);
      m_rememberedExe.clear();
    }
    return 0;
  }
  if (message == WM_DOCVIEW_OPENED) {
    OpenEnded(static_cast<BOOL>(wParam));
    return 0;
  }
  if (message == WM_PLACE_CANVAS) {
    PlaceCanvas();
    return 0;
  }
  return CSolidWnd::WindowProc(message, wParam, lParam);
}

// ---- the page-turn tip ----

BOOL CKeJianParaTip::Create(CWnd* parent, UINT id) {
  return CreateEx(0, nullptr, "CKeJianParaTip", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 0, 0), parent, id);
}

int CKeJianParaTip::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  CoursewareHost* host = GetCoursewareHost();
  ZBSkinLoader* skin = host ? host->GetSkin() : nullptr;
  m_bAutoPage = FALSE;
  if (skin) {
    // A bar that cannot be made leaves the tip without it; the tip itself still stands.
    if (m_pageBar.LoadSkin(skin, "toolbar_kejianpara"))
      m_pageBar.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kPageBarId);
    if (m_closeBar.LoadSkin(skin, "toolbar_close"))
      m_closeBar.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 0, 0), this, kCloseBarId);
  }
  ShowPlayAnchors(FALSE);
  m_interval.Create(WS_CHILD | WS_VSCROLL | WS_TABSTOP | CBS_HASSTRINGS | CBS_DROPDOWNLIST, CRect(60, 8, 140, 40),
                    this, kIntervalId);
  const std::string second = CoursewareText("str_time_second", "S");
  for (int i = 1; i <= 10; ++i) {
    char text[64];
    std::snprintf(text, sizeof text, " %d %s", i, second.c_str());
    m_interval.AddString(text);
  }
  m_interval.SetCurSel(kDefaultInterval);
  // In the skin's face, as the other tips' boxes are; the system face stands out on the bar.
  HFONT font = nullptr;
  if (skin && skin->GetFont("common_txt", font) && font)
    m_interval.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  m_interval.ShowWindow(SW_HIDE);
  if (m_pageBar.m_hWnd) m_pageBar.ShowWindow(SW_HIDE);
  return 0;
}

void CKeJianParaTip::OnDestroy() {
  if (m_pContainer && m_pContainer->m_hWnd) m_pContainer->CloseCourseware();
  CWnd::OnDestroy();
}

void CKeJianParaTip::ShowPlayAnchors(BOOL playing) {
  if (!m_pageBar.m_hWnd) return;
  m_pageBar.ShowItem(kPlayCheck, !playing);
  m_pageBar.ShowItem(kPlayNotCheck, playing);
  m_pageBar.Invalidate(FALSE);
}

void CKeJianParaTip::StartAutoPage() {
  const int selection = m_interval.m_hWnd ? m_interval.GetCurSel() : -1;
  if (selection < 0) return;
  m_bAutoPage = TRUE;
  ShowPlayAnchors(TRUE);
  if (m_pContainer) m_pContainer->SetAutoPage(static_cast<UINT>(selection + 1) * 1000);
}

void CKeJianParaTip::OnPageItem(int item) {
  switch (item) {
    case kPrev:
      if (m_pContainer) m_pContainer->PageUp();
      break;
    case kNext:
      if (m_pContainer) m_pContainer->PageDown();
      break;
    case kPlayCheck:
      StartAutoPage();
      break;
    case kPlayNotCheck:
      m_bAutoPage = FALSE;
      ShowPlayAnchors(FALSE);
      if (m_pContainer) m_pContainer->SetAutoPage(0);
      break;
    default:
      break;
  }
}

void CKeJianParaTip::OnCloseItem(int item) {
  if (item != kCloseEx) return;
  m_bAutoPage = FALSE;
  ShowPlayAnchors(FALSE);
  if (m_pContainer) m_pContainer->CloseCourseware();
  ShowCloseBar(FALSE);
}

void CKeJianParaTip::OnIntervalChanged() {
  if (!m_bAutoPage) return;
  StartAutoPage();
}

void CKeJianParaTip::ShowTip(BOOL show, BOOL presentation) {
  if (!m_interval.m_hWnd) return;
  if (!show) {
    m_interval.ShowWindow(SW_HIDE);
    if (m_pageBar.m_hWnd) m_pageBar.ShowWindow(SW_HIDE);
    return;
  }
  if (m_pageBar.m_hWnd) m_pageBar.ShowWindow(SW_SHOW);
  if (presentation) {
    ShowPlayAnchors(m_bAutoPage);
    m_interval.ShowWindow(SW_SHOW);
  } else {
    if (m_pageBar.m_hWnd) {
      m_pageBar.ShowItem(kPlayCheck, FALSE);
      m_pageBar.ShowItem(kPlayNotCheck, FALSE);
    }
    m_interval.ShowWindow(SW_HIDE);
  }
}

void CKeJianParaTip::ShowCloseBar(BOOL show) {
  if (m_closeBar.m_hWnd) m_closeBar.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CKeJianParaTip::HideAll() {
  m_bAutoPage = FALSE;
  ShowPlayAnchors(FALSE);
  ShowCloseBar(FALSE);
  if (m_interval.m_hWnd) m_interval.ShowWindow(SW_HIDE);
  if (m_pageBar.m_hWnd) m_pageBar.ShowWindow(SW_HIDE);
}

void CKeJianParaTip::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (m_pageBar.m_hWnd) m_pageBar.MoveWindow(cx / 2 - 97, 1, 194, std::max(0, cy - 2), TRUE);
  if (m_closeBar.m_hWnd) m_closeBar.MoveWindow(cx - 100, 0, 100, cy, TRUE);
  if (m_interval.m_hWnd) {
    CRect box;
    m_interval.GetWindowRect(&box);
    const int left = m_pageBar.m_hWnd ? cx / 2 - 97 + 194 + 10 : cx / 2 + 107;
    m_interval.MoveWindow(left, (cy - box.Height()) / 2 - 5, box.Width(), box.Height(), TRUE);
  }
}

void CKeJianParaTip::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  COLORREF back = kNoColor;
  CoursewareHost* host = GetCoursewareHost();
  ZBSkinLoader* skin = host ? host->GetSkin() : nullptr;
  if (!skin || !skin->GetColor("bottom_isack", back) || back == kNoColor) back = RGB(0x22, 0x22, 0x22);
  dc.FillSolidRect(&client, back);
}

BOOL CKeJianParaTip::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == kPageBarId) {
    OnPageItem(static_cast<int>(header->code));
    return TRUE;
  }
  if (header && header->idFrom == kCloseBarId) {
    OnCloseItem(static_cast<int>(header->code));
    return TRUE;
  }
  return CWnd::OnNotify(wParam, lParam, result);
}

BOOL CKeJianParaTip::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kIntervalId && HIWORD(wParam) == CBN_SELCHANGE) {
    OnIntervalChanged();
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}
