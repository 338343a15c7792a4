#include "updater/DialogDownloadProgress.h"

#include <cstdio>
#include <thread>

#include "core/Log.h"
#include "platform/ui/dialog/DialogTemplate.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Static.h"
#include "skin/frame/SkinnedMessageBox.h"
#include "updater/DownloadFile.h"
#include "updater/HexwellApp.h"
#include "updater/UpdateTexts.h"

namespace {

// 10 points at 96 dots per inch.
constexpr int kFontPixels = 13;

}  // namespace

void RegisterDownloadDialogTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.rect = RECT{0, 0, 248, 79};
  t.title = GetUpdateText(UpdateText::Title);
  t.fontFace = "宋体";
  t.fontSize = kFontPixels;
  const DWORD label = WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
  t.items = {
      {"Static", IDC_DL_STATUS, RECT{10, 8, 238, 18}, label, 0, GetUpdateText(UpdateText::Downloading)},
      {"Static", IDC_DL_SIZE, RECT{10, 36, 124, 46}, label, 0, ""},
      {"Static", IDC_DL_SPEED, RECT{124, 36, 238, 46}, label, 0, GetUpdateText(UpdateText::SpeedLabel)},
      {"Button", IDCANCEL, RECT{188, 56, 238, 70}, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0,
       GetUpdateText(UpdateText::CancelButton)},
  };
  RegisterDialogTemplate(IDD_DOWNLOAD_PROGRESS, MapDialogTemplate(std::move(t)));
}

CDialogDownloadProgress::CDialogDownloadProgress(CHexwellApp* app, CWnd* owner)
    : CDialog((RegisterDownloadDialogTemplate(), IDD_DOWNLOAD_PROGRESS), owner), m_app(app), m_owner(owner) {}

BOOL CDialogDownloadProgress::OnInitDialog() {
  CDialog::OnInitDialog();
  // The bar is this class's own control object, made here in the template's dialog units.
  RECT bar{10, 21, 238, 31};
  MapDialogRect(&bar);
  m_progress.Create(WS_CHILD | WS_VISIBLE | PBS_SMOOTH, bar, this, IDC_DL_PROGRESS);
  OnShow(TRUE);
  if (m_app) StartDownload();
  return TRUE;
}

void CDialogDownloadProgress::StartDownload() {
  std::filesystem::path temp;
  if (!m_app->GetTempFolder(temp)) {
    EndDialog(IDCANCEL);
    return;
  }
  m_package = temp / "VelmarWeiKe.zip";
  auto* job = new DownloadJob;  // DownloadThreadProc deletes it (freeAfter)
  job->url = m_app->m_downloadUrl;
  job->localPath = m_package;
  job->window = GetSafeHwnd();
  job->freeAfter = TRUE;
  job->caFile = m_app->m_settings.caFile;
  // The worker only posts to this window; it ends with the process when the user gives up.
  std::thread([job] { DownloadThreadProc(job); }).detach();
}

void CDialogDownloadProgress::OnShow(BOOL show) {
  if (!show) {
    if (m_owner) m_owner->EnableWindow(TRUE);
    m_total = 0;
    return;
  }
  if (m_owner) m_owner->EnableWindow(FALSE);
  m_progress.SetRange(0, 100);
  m_progress.SetPos(0);
  if (CWnd* cancel = GetDlgItem(IDCANCEL)) {
    cancel->EnableWindow(TRUE);
    cancel->ShowWindow(SW_SHOW);
  }
  SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  CenterWindow(m_owner);
  Invalidate();
}

BOOL CDialogDownloadProgress::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Progress messages act only while the bar exists.
  if (!m_progress.GetSafeHwnd() && message >= WM_DL_TOTAL && message <= WM_DL_SPEED)
    return CDialog::OnWndMsg(message, wParam, lParam, result);
  char text[128];
  switch (message) {
    case WM_DL_TOTAL: m_total = static_cast<int>(lParam); return TRUE;
    case WM_DL_RESUMED:
      m_resumeBase = static_cast<int>(lParam);
      if (m_total > 0) m_progress.SetPos(static_cast<int>(static_cast<long long>(m_resumeBase) * 100 / m_total));
      return TRUE;
    case WM_DL_PROGRESS: {
      const long long got = static_cast<long long>(lParam) + m_resumeBase;
      // Without a length the bar stays at 0 while the size still counts up.
      if (m_total > 0) m_progress.SetPos(static_cast<int>(static_cast<double>(got) / m_total * 100));
      std::snprintf(text, sizeof text, GetUpdateText(UpdateText::SizeLine), static_cast<double>(got / 1048576),
                    m_total / 1024.0 / 1024.0);
      SetDlgItemText(IDC_DL_SIZE, text);
      return TRUE;
    }
    case WM_DL_SPEED:
      std::snprintf(text, sizeof text, GetUpdateText(UpdateText::SpeedLine), static_cast<double>(lParam));
      SetDlgItemText(IDC_DL_SPEED, text);
      return TRUE;
    case WM_DL_DONE:
      OnDownloadDone(static_cast<int>(wParam), reinterpret_cast<std::string*>(lParam));
      return TRUE;
    case WM_SHOWWINDOW: OnShow(static_cast<BOOL>(wParam)); break;
    default: break;
  }
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}

void CDialogDownloadProgress::OnDownloadDone(int result, std::string* path) {
  std::unique_ptr<std::string> owned(path);  // posted to us on the heap
  m_cancelEnabled = FALSE;
  SetDlgItemText(IDCANCEL, GetUpdateText(UpdateText::ExitButton));
  if (result != kDownloadComplete) {
    LogInfo("update: the package download ended with %d", result);
    SetDlgItemText(IDC_DL_STATUS, GetUpdateText(UpdateText::DownloadFailed));
    return;
  }
  SetDlgItemText(IDC_DL_STATUS, GetUpdateText(UpdateText::DownloadComplete));
  ShowWindow(SW_HIDE);
  if (m_app && owned) m_app->InstallAndExit(*owned);
  EndDialog(IDOK);
}

void CDialogDownloadProgress::OnCancel() {
  if (!m_cancelEnabled) {
    EndDialog(IDCANCEL);
    return;
  }
  const int answer = m_app ? m_app->ShowMessage(GetUpdateText(UpdateText::CancelQuestion), MB_OKCANCEL | MB_ICONQUESTION)
                           : ShowSkinnedMessageBox(GetSafeHwnd(), GetUpdateText(UpdateText::CancelQuestion),
                                                   GetUpdateText(UpdateText::Caption), MB_OKCANCEL | MB_ICONQUESTION, nullptr);
  if (answer != IDOK) return;
  g_downloadCancel = 1;
  m_state = 2;
  EndDialog(IDCANCEL);
}
