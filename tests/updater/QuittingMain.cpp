// A stand-in main program for the updater's tests: it listens on the command channel of the
// name it is given and ends when told "-x", as the real one does while nothing records. It
// writes the file given once it listens.
//
//   velmar_quitting_main NAME READY-FILE
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "core/ipc/CmdChannel.h"

namespace {

class QuitOnExit final : public CCmdBase {
 public:
  explicit QuitOnExit(const std::string& name) : CCmdBase(CmdChannelNames::ForProgram(name)) {}
  ~QuitOnExit() override { StopReceiver(); }
  std::atomic<bool> quit{false};

 private:
  void OnCommand(const std::string& text) override {
    if (text == "-x") quit = true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  QuitOnExit channel(argv[1]);
  if (channel.Listen() != 0) return 1;
  std::ofstream(argv[2]) << "listening\n";
  while (!channel.quit) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return 0;
}
