// A private sound server for the length of a test (tests/support/av-session.sh): started in a
// fresh folder below the test HOME, reached through PULSE_SERVER in this process's
// environment, ended (and the variable removed) by the destructor.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

class SoundServer {
 public:
  SoundServer();
  ~SoundServer();
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  bool Running() const { return m_running; }
  // The server's process id (for tests that stop and continue it), 0 when not running.
  int Pid() const;
  const std::filesystem::path& Folder() const { return m_folder; }

 private:
  std::filesystem::path m_folder;
  bool m_running = false;
};

// Removes PULSE_SERVER for its lifetime and points the client at a socket that does not
// exist, so that sound output finds no server.
class NoSoundServer {
 public:
  NoSoundServer();
  ~NoSoundServer();
};

}  // namespace testing_support
