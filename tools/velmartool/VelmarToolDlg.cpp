#include "tools/velmartool/VelmarToolDlg.h"

#include "platform/ui/dialog/DialogTemplate.h"
#include "platform/ui/gdi/Icon.h"
#include "platform/ui/menu/Menu.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/window/WinStyles.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/Static.h"
#include "skin/frame/SkinnedMessageBox.h"
#include "tools/velmartool/DiagnosticsReport.h"
#include "tools/velmartool/Repairs.h"

namespace {

constexpr const char* kFontFace = "MS Shell Dlg";
constexpr int kFontPixels = 12;  // 9 points
// The Aero switch existed on Windows 7 alone; no system here is that one.
constexpr const char* kAeroSystem = "Microsoft Windows 7";

DialogItemTemplate Item(const char* className, int id, RECT rect, DWORD style, const char* text) {
  return {className, id, rect, WS_VISIBLE | style, 0, text};
}

// Rectangles as left, top, right, bottom in dialog units. Registered at each construction: the
// language may differ between two dialogs of one test run.
void RegisterToolTemplates(ToolLanguage language) {
  auto text = [language](ToolText id) { return GetToolText(id, language); };
  const DWORD button = WS_TABSTOP | BS_PUSHBUTTON;
  DialogTemplate main;
  main.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  main.exStyle = WS_EX_APPWINDOW;
  main.rect = RECT{0, 0, 304, 295};
  main.title = text(ToolText::DialogTitle);
  main.fontFace = kFontFace;
  main.fontSize = kFontPixels;
  main.items = {
      Item("Button", IDC_CHECK, RECT{15, 18, 65, 32}, button, text(ToolText::CheckButton)),
      Item("Button", IDC_RESTART, RECT{133, 18, 183, 32}, button, text(ToolText::RestartButton)),
      Item("Button", IDC_AERO_ON, RECT{185, 18, 235, 32}, button, text(ToolText::AeroOnButton)),
      Item("Button", IDC_AERO_OFF, RECT{236, 18, 286, 32}, button, text(ToolText::AeroOffButton)),
      Item("Edit", IDC_REPORT, RECT{15, 37, 288, 288},
           WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL, ""),
  };
  RegisterDialogTemplate(IDD_VELMARTOOL_DIALOG, MapDialogTemplate(std::move(main)));

  DialogTemplate about;
  about.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  about.rect = RECT{0, 0, 170, 62};
  about.title = text(ToolText::AboutTitle);
  about.fontFace = kFontFace;
  about.fontSize = kFontPixels;
  about.items = {
      Item("Static", -1, RECT{14, 14, 35, 34}, SS_ICON, "#128"),
      Item("Static", -1, RECT{42, 14, 156, 22}, SS_NOPREFIX, text(ToolText::AboutVersion)),
      Item("Button", IDOK, RECT{113, 41, 163, 55}, WS_TABSTOP | BS_DEFPUSHBUTTON, text(ToolText::AboutOk)),
  };
  RegisterDialogTemplate(IDD_ABOUTBOX, MapDialogTemplate(std::move(about)));
}

UINT TemplateFor(UINT id, ToolLanguage language) {
  RegisterToolTemplates(language);
  return id;
}

}  // namespace

CAboutDlg::CAboutDlg(ToolLanguage language, CWnd* parent) : CDialog(TemplateFor(IDD_ABOUTBOX, language), parent) {}

CVelmarToolDlg::CVelmarToolDlg(DiagnosticsProbes& probes, std::filesystem::path programFolder, ToolLanguage language,
                               CWnd* parent)
    : CDialog(TemplateFor(IDD_VELMARTOOL_DIALOG, language), parent),
      m_probes(probes),
      m_programFolder(std::move(programFolder)),
      m_language(language),
      m_hIcon(LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME))) {}

BOOL CVelmarToolDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (HMENU systemMenu = GetSystemMenu(GetSafeHwnd(), FALSE)) {
    const char* about = GetToolText(ToolText::AboutMenuItem, m_language);
    if (*about) {
      AppendMenu(systemMenu, MF_SEPARATOR, 0, nullptr);
      AppendMenu(systemMenu, MF_STRING, IDM_ABOUTBOX, about);
    }
  }
  // The task bar and the window switcher show it.
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  return TRUE;
}

void CVelmarToolDlg::OnSysCommand(UINT id, LPARAM lParam) {
  if ((id & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg about(m_language, this);
    about.DoModal();
    return;
  }
  CDialog::OnSysCommand(id, lParam);
}

BOOL CVelmarToolDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_CHECK: RunCheck(); return TRUE;
      case IDC_AERO_OFF: OnAeroOff(); return TRUE;
      case IDC_AERO_ON: OnAeroOn(); return TRUE;
      case IDC_RESTART: OnRestart(); return TRUE;
      default: break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CVelmarToolDlg::RunCheck() {
  m_report = BuildDiagnosticsReport(m_probes, m_language);
  SetDlgItemText(IDC_REPORT, m_report);
  ShowText(GetToolText(ToolText::CheckDone, m_language));
}

void CVelmarToolDlg::OnAeroOff() {
  if (m_probes.GetOsName() != kAeroSystem) ShowText(GetToolText(ToolText::NotWindows7, m_language));
}

void CVelmarToolDlg::OnAeroOn() {
  if (m_probes.GetOsName() != kAeroSystem) ShowText(GetToolText(ToolText::NotWindows7, m_language));
}

void CVelmarToolDlg::OnRestart() {
  std::string error;
  if (!RestartMainProgram(m_programFolder, m_language, error)) ShowText(error);
}

void CVelmarToolDlg::ShowText(const std::string& text) {
  if (m_messageBox) return m_messageBox(this, text);
  ShowSkinnedMessageBox(GetSafeHwnd(), text.c_str(), GetToolText(ToolText::Caption, m_language), MB_OK, nullptr);
}
