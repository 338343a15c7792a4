// What the benchmarks that run outside programs share: processor time and a program's output.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <string>
#include <vector>

#include "platform/sys/ChildProcess.h"

namespace bench {

// Processor time (user and system) in seconds of RUSAGE_SELF or RUSAGE_CHILDREN (the children
// waited for).
inline double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the program to its end; what it wrote (output and errors).
inline std::string RunForOutput(const std::vector<std::string>& argv) {
  namespace sys = platform::sys;
  auto child = sys::ChildProcess::Start(argv, {sys::ChildOutput::Pipe, sys::ChildInput::Null, {}});
  if (!child) return {};
  std::string text;
  while (child->ReadOutput(text, INFINITE) == sys::ChildProcess::ReadStatus::Data) {
  }
  child->Wait(INFINITE);
  return text;
}

// A private X and sound server (tests/support/av-session.sh, VELMAR_SOURCE_DIR) in a fresh
// temporary folder, so that nothing of the user's own desktop or sound is measured. Its
// variables (DISPLAY, PULSE_SERVER) are set in this process; it ends with this process, or
// with Stop. An empty display: it did not start.
struct PrivateSession {
  std::filesystem::path folder;
  std::string display;
  void Stop() const {
    RunForOutput({std::string(VELMAR_SOURCE_DIR) + "/tests/support/av-session.sh", "stop", folder.string()});
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};
inline PrivateSession StartPrivateSession(const std::string& stem, const std::string& screen = "1920x1080x24") {
  PrivateSession session;
  std::string folderTemplate = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
  const char* made = mkdtemp(folderTemplate.data());
  if (!made) return session;
  session.folder = made;
  std::istringstream env(RunForOutput({std::string(VELMAR_SOURCE_DIR) + "/tests/support/av-session.sh", "start",
                                       session.folder.string(), screen, std::to_string(getpid())}));
  for (std::string line; std::getline(env, line);) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    setenv(line.substr(0, equals).c_str(), line.substr(equals + 1).c_str(), 1);
    if (line.substr(0, equals) == "DISPLAY") session.display = line.substr(equals + 1);
  }
  return session;
}

}  // namespace bench
