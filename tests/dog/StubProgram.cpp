// Stands in for the programs VelmarDog starts (the main program, the recorder stop helper):
// appends "<pid> <arguments...>" to "<own path>.calls" and ends; copied under the name
// "VelmarWeiKe" it stays running for a while, as the main program would.
#include <fstream>
#include <string>

#include "platform/base/Tick.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Processes.h"

int main(int argc, char** argv) {
  const std::filesystem::path self = platform::sys::ProgramPath();
  {
    std::ofstream calls(self.string() + ".calls", std::ios::app);
    calls << platform::sys::CurrentProcessId();
    for (int i = 1; i < argc; ++i) calls << ' ' << argv[i];
    calls << '\n';
  }
  if (self.filename() == "VelmarWeiKe") Sleep(30000);  // the test ends it sooner
  return 0;
}
