// The background program VelmarDog: no window is ever shown, so it runs without a display.
#include "core/ipc/CmdInfo.h"
#include "dog/VelmarDoApp.h"

CVelmarDoApp theApp;

int main(int argc, char** argv) {
  theApp.SetCommandLine(CommandLineFromArgs(argc, argv));
  return AfxWinMain(argc, argv, platform::ui::UiDisplay::None);
}
