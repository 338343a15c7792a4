// The updater VelmarUpdate.
#include <string>

#include "updater/HexwellApp.h"

CHexwellApp theApp;

int main(int argc, char** argv) {
  std::string commandLine;
  // The program name is left out; arguments "x" and "y" give "x y", without quotes.
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  // Stored before AfxWinMain, which returns only when the application ends.
  theApp.SetCommandLine(commandLine);
  return AfxWinMain(argc, argv);
}
