// A second process for the tests of named objects and local sockets. Each command does one
// thing the test cannot do from inside its own process, reports on standard output (one line
// per event, flushed at once) and, where it holds something, keeps holding it until its
// standard input closes.
//
//   ipc_peer [--uid N] hold-mutex NAME          lock and hold
//   ipc_peer [--uid N] claim NAME               "ours" (then hold) or "another"
//   ipc_peer [--uid N] write-shm NAME SIZE TEXT "created"/"existing", write, hold
//   ipc_peer [--uid N] read-shm NAME SIZE       print the text found
//   ipc_peer [--uid N] set-event NAME           set once and end
//   ipc_peer [--uid N] raw-send PORT NAME TEXT  connect without any check of our own, send
//                                               two frames (name, text), report "sent", hold
//   ipc_peer [--uid N] serve                    run a server, print its port, echo texts
//
// --uid drops to that user (and its group) first; only root can.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "platform/net/SocketServer.h"
#include "platform/net/TextFrames.h"
#include "platform/sys/NamedEvent.h"
#include "platform/sys/NamedMutex.h"
#include "platform/sys/SharedMemory.h"
#include "platform/sys/SingleInstanceGuard.h"

using namespace platform::sys;

namespace {

void Say(const std::string& line) {
  std::cout << line << std::endl;
}

void HoldUntilInputCloses() {
  char c;
  while (read(STDIN_FILENO, &c, 1) > 0) {
  }
}

int Fail(const std::string& what) {
  Say("error " + what);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 2 && args[0] == "--uid") {
    const uid_t uid = static_cast<uid_t>(std::stoul(args[1]));
    if (setgid(uid) != 0 || setuid(uid) != 0) return Fail("cannot become user " + args[1]);
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) return Fail("no command");
  const std::string& command = args[0];

  if (command == "hold-mutex" && args.size() == 2) {
    auto mutex = NamedMutex::Open(args[1]);
    if (!mutex) return Fail(mutex.error().text);
    mutex->Lock();
    Say("held");
    HoldUntilInputCloses();
    return 0;
  }
  if (command == "claim" && args.size() == 2) {
    SingleInstanceGuard guard;
    auto claim = guard.TryClaim(args[1]);
    if (!claim) return Fail(claim.error().text);
    if (*claim == InstanceClaim::HeldByAnother) {
      Say("another");
      return 0;
    }
    Say("ours");
    HoldUntilInputCloses();
    return 0;
  }
  if (command == "write-shm" && args.size() == 4) {
    auto memory = SharedMemory::Open(args[1], std::stoul(args[2]));
    if (!memory) return Fail(memory.error().text);
    Say(memory->Created() ? "created" : "existing");
    std::memcpy(memory->Data(), args[3].c_str(), std::min(args[3].size() + 1, memory->Size()));
    Say("written");
    HoldUntilInputCloses();
    return 0;
  }
  if (command == "read-shm" && args.size() == 3) {
    auto memory = SharedMemory::Open(args[1], std::stoul(args[2]));
    if (!memory) return Fail(memory.error().text);
    Say(std::string(static_cast<const char*>(memory->Data()), strnlen(static_cast<const char*>(memory->Data()), memory->Size())));
    return 0;
  }
  if (command == "set-event" && args.size() == 2) {
    auto event = NamedEvent::Open(args[1]);
    if (!event) return Fail(event.error().text);
    event->Set();
    Say("set");
    return 0;
  }
  if (command == "raw-send" && args.size() == 4) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(std::stoul(args[1])));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return Fail("connect");
    const std::string bytes = platform::net::EncodeFrame(args[2]) + platform::net::EncodeFrame(args[3]);
    if (send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) Say("send failed");
    Say("sent");
    HoldUntilInputCloses();
    close(fd);
    return 0;
  }
  if (command == "serve" && args.size() == 1) {
    platform::net::SocketServer server;
    server.SetReceiver([&server](std::string_view, std::string_view text) { server.Send(text); });
    auto started = server.Start(0);
    if (!started) return Fail(started.error().text);
    Say(std::to_string(server.Port()));
    HoldUntilInputCloses();
    return 0;
  }
  return Fail("unknown command " + command);
}
