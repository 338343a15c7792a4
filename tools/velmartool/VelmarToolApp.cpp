#include "tools/velmartool/VelmarToolApp.h"

#include "platform/sys/Folders.h"
#include "tools/velmartool/DiagnosticsProbes.h"
#include "tools/velmartool/Repairs.h"
#include "tools/velmartool/VelmarToolDlg.h"

bool IsInstallCommand(const std::string& commandLine) { return commandLine == "install"; }

void RunInstallRepairs() {
  RepairDirectX();
  RepairVcRuntimes(platform::sys::ProgramFolder());
}

CVelmarToolApp::CVelmarToolApp() : CWinApp("VelmarTool") {}

BOOL CVelmarToolApp::InitInstance() {
  SystemProbes probes(platform::sys::ProgramFolder());
  CVelmarToolDlg dialog(probes, platform::sys::ProgramFolder(), CurrentToolLanguage());
  m_pMainWnd = &dialog;
  dialog.DoModal();
  m_pMainWnd = nullptr;
  return FALSE;
}
