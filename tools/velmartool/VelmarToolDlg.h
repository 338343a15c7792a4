// The diagnostics tool's windows: the check dialog (template 102) with its report box, the
// restart and Aero buttons and the about item in its system menu, and the about box
// (template 100). Thread: the UI thread.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/ui/dialog/Dialog.h"
#include "tools/velmartool/DiagnosticsProbes.h"
#include "tools/velmartool/ToolTexts.h"

inline constexpr UINT IDD_ABOUTBOX = 100;
inline constexpr UINT IDD_VELMARTOOL_DIALOG = 102;
inline constexpr int IDC_CHECK = 1000;
inline constexpr int IDC_REPORT = 1001;
inline constexpr int IDC_AERO_OFF = 1002;
inline constexpr int IDC_AERO_ON = 1003;
inline constexpr int IDC_RESTART = 1004;
inline constexpr UINT IDM_ABOUTBOX = 0x0010;
inline constexpr int IDR_MAINFRAME = 128;  // the tool's icon

class CAboutDlg : public CDialog {
 public:
  explicit CAboutDlg(ToolLanguage language, CWnd* parent = nullptr);
};

class CVelmarToolDlg : public CDialog {
 public:
  // Shows a text with an OK button over the dialog; the plain message box unless a test
  // puts its own in place.
  using MessageBoxFunction = std::function<void(CWnd* owner, const std::string& text)>;

  CVelmarToolDlg(DiagnosticsProbes& probes, std::filesystem::path programFolder, ToolLanguage language,
                 CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void OnSysCommand(UINT id, LPARAM lParam) override;

  // The check button: runs every probe again and replaces the report, then says so.
  void RunCheck();
  void OnAeroOff();
  void OnAeroOn();
  void OnRestart();

  const std::string& Report() const { return m_report; }
  void SetMessageBox(MessageBoxFunction messageBox) { m_messageBox = std::move(messageBox); }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowText(const std::string& text);

  DiagnosticsProbes& m_probes;
  std::filesystem::path m_programFolder;
  ToolLanguage m_language;
  std::string m_report;
  HICON m_hIcon = nullptr;
  MessageBoxFunction m_messageBox;
};
