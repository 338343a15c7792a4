// The background program VelmarDog: no window is ever shown, so it runs without a display.
#include <string>

#include "dog/VelmarDoApp.h"

CVelmarDoApp theApp;

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  theApp.SetCommandLine(commandLine);
  return AfxWinMain(argc, argv, platform::ui::UiDisplay::None);
}
