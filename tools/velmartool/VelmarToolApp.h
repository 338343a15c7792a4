// The diagnostics tool VelmarTool: with the command line "install" it installs the run-time
// packages the suite lacks, without a window; with anything else it shows the check dialog.
// Thread: the UI thread.
#pragma once

#include <string>

#include "platform/ui/window/WinApp.h"

// The whole command line, compared exactly: "Install" or "install " open the dialog.
bool IsInstallCommand(const std::string& commandLine);

// The repairs of "install". What keeps them from running (no pkexec) is said on standard output
// (the tool runs from a terminal or a package script then), and the exit code is then 1; else 0.
int RunInstallRepairs();

class CVelmarToolApp : public CWinApp {
 public:
  CVelmarToolApp();
  // Runs the check dialog modally, then FALSE: the program ends with it.
  BOOL InitInstance() override;
};
