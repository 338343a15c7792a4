#include "tests/support/AvSession.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/TestHome.h"

namespace testing_support {
namespace {

std::string Script() { return std::string(VELMAR_SOURCE_DIR) + "/tests/support/av-session.sh"; }

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

SoundServer::SoundServer() : m_folder(MakeTempDir("sound-server")) {
  const std::string command = Script() + " start " + Quoted(m_folder.string());
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const std::size_t equals = text.find('=');
    if (equals != std::string::npos) setenv(text.substr(0, equals).c_str(), text.substr(equals + 1).c_str(), 1);
  }
  m_running = pclose(pipe) == 0;
}

SoundServer::~SoundServer() {
  const std::string command = Script() + " stop " + Quoted(m_folder.string());
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "av-session stop failed\n");
  unsetenv("PULSE_SERVER");
}

int SoundServer::Pid() const {
  std::ifstream in(m_folder / "pulse.pid");
  int pid = 0;
  in >> pid;
  return m_running ? pid : 0;
}

NoSoundServer::NoSoundServer() {
  const std::filesystem::path nowhere = MakeTempDir("no-sound") / "native";
  setenv("PULSE_SERVER", ("unix:" + nowhere.string()).c_str(), 1);
}

NoSoundServer::~NoSoundServer() { unsetenv("PULSE_SERVER"); }

}  // namespace testing_support
