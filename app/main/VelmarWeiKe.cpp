// The main program VelmarWeiKe.
#include "app/VelmarWeiKeApp.h"
#include "core/ipc/CmdInfo.h"

CVelmarWeiKeApp theApp;

int main(int argc, char** argv) {
  theApp.SetCommandLine(CommandLineFromArgs(argc, argv));
  return AfxWinMain(argc, argv);
}
