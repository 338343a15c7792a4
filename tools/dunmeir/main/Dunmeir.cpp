// The help launcher Dunmeir. No window, no display needed.
#include "platform/sys/Folders.h"
#include "tools/dunmeir/HelpLauncher.h"

int main() {
  OpenHelpFile(platform::sys::ProgramFolder());
  return 0;
}
