#include "tools/velmartool/VelmarToolApp.h"

#include <cstdio>

#include "platform/sys/Folders.h"
#include "tools/velmartool/DiagnosticsProbes.h"
#include "tools/velmartool/Repairs.h"
#include "tools/velmartool/VelmarToolDlg.h"

bool IsInstallCommand(const std::string& commandLine) { return commandLine == "install"; }

int RunInstallRepairs() {
  RepairDirectX();
  std::string problem;
  RepairVcRuntimes(platform::sys::ProgramFolder(), &problem, CurrentToolLanguage());
  if (problem.empty()) return 0;
  std::printf("%s\n", problem.c_str());
  std::fflush(stdout);
  return 1;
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
