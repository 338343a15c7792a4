// CDialogDownloadProgress: the updater's download dialog (template 129). It starts the package
// download on a worker thread, shows progress, size and speed from the worker's messages, asks
// before cancelling, and hands the arrived package to the install step. Thread: the UI thread.
#pragma once

#include <filesystem>
#include <string>

#include "platform/ui/dialog/Dialog.h"
#include "platform/ui/controls/ProgressCtrl.h"

class CHexwellApp;

inline constexpr UINT IDD_DOWNLOAD_PROGRESS = 129;
inline constexpr int IDC_DL_PROGRESS = 1000;
inline constexpr int IDC_DL_STATUS = 1001;
inline constexpr int IDC_DL_SPEED = 1004;
inline constexpr int IDC_DL_SIZE = 1005;

// Registers template 129 (248 x 79 dialog units in 宋体 10 pt) once.
void RegisterDownloadDialogTemplate();

class CDialogDownloadProgress : public CDialog {
 public:
  // app: whose download URL is fetched and whose install step runs; null in tests that feed
  // the dialog its messages themselves.
  explicit CDialogDownloadProgress(CHexwellApp* app, CWnd* owner = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override {}  // Enter does nothing
  void OnCancel() override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // Starts the download (OnInitDialog does, unless the dialog was made without an app).
  void StartDownload();

  int Total() const { return m_total; }
  BOOL CancelEnabled() const { return m_cancelEnabled; }
  int State() const { return m_state; }
  CProgressCtrl& Progress() { return m_progress; }

 private:
  void OnDownloadDone(int result, std::string* path);
  void OnShow(BOOL show);

  CHexwellApp* m_app = nullptr;
  CWnd* m_owner = nullptr;
  CProgressCtrl m_progress;
  std::filesystem::path m_package;
  int m_total = 0;
  int m_resumeBase = 0;
  BOOL m_cancelEnabled = TRUE;
  int m_state = 1;  // 2 after the user cancelled
};
