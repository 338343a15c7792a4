// Quorbel: stops every running recording of the recorder program cleanly, then ends. Reads no
// command line, shows nothing.
#include "tools/quorbel/RecorderStop.h"

int main() {
  StopRecorderConsoles();
  return 0;
}
