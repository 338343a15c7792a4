// A second instance of a program for the command-channel tests: it does what a program's
// start-up does when it finds another instance running, and reports on standard output.
//
//   cmd_peer send PROGRAM LOCKTAG TEXT   "first" when no other instance holds the mark (and
//                                        nothing is sent), else the result of the send
#include <iostream>
#include <string>

#include "core/ipc/CmdChannel.h"
#include "core/ipc/SingleInstance.h"
#include "tests/core/CmdTestNames.h"

int main(int argc, char** argv) {
  if (argc != 5 || std::string(argv[1]) != "send") {
    std::cout << "usage: cmd_peer send PROGRAM LOCKTAG TEXT" << std::endl;
    return 2;
  }
  const CmdChannelNames names = testing_support::TestChannelNames(argv[2], argv[3]);
  CSingleInstance instance(names.instance);
  if (!instance.IsAnotherRunning()) {
    std::cout << "first" << std::endl;
    return 0;
  }
  CCmdSend sender(names);
  std::cout << sender.Send(argv[4]) << std::endl;
  return 0;
}
