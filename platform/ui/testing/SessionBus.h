// A private session bus for tests, and a stand-in desktop file manager on it, so that the
// file-manager call is answered the way a desktop answers it, without the tester's desktop.
// Thread: any; the stand-in answers on the bus library's own thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform::ui::testing {

// Starts a private dbus-daemon once per process and points DBUS_SESSION_BUS_ADDRESS at it.
// Call it before anything of the process uses the session bus: the first use binds the
// process to a bus for good. Answers the bus's address, empty when the daemon did not start.
// The daemon ends with the process.
std::string UsePrivateSessionBus();

// Owns org.freedesktop.FileManager1 on the private session bus and writes down the addresses
// its ShowItems is given, answering each call as a file manager does.
class StandInFileManager {
 public:
  StandInFileManager();
  ~StandInFileManager();
  StandInFileManager(const StandInFileManager&) = delete;
  StandInFileManager& operator=(const StandInFileManager&) = delete;

  // False when the bus or the name could not be had.
  bool IsServing() const;
  // Every address given to ShowItems so far, in call order.
  std::vector<std::string> ShownUris() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace platform::ui::testing
