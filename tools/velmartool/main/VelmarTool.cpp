// The diagnostics tool VelmarTool.
#include <string>

#include "tools/velmartool/VelmarToolApp.h"

CVelmarToolApp theApp;

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  // The repairs need no display: a package script may run them.
  if (IsInstallCommand(commandLine)) return RunInstallRepairs();
  return AfxWinMain(argc, argv);
}
