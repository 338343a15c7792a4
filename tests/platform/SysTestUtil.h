// Small helpers shared by the tests of the system layer and of its callers in core.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "platform/sys/ChildProcess.h"
#include "platform/sys/Processes.h"
#include "tests/support/TestHome.h"

namespace testing_support {

// A name no other test process running at the same time uses (tests end processes by name).
inline std::string UniqueName(const std::string& stem) {
  std::random_device rd;
  std::ostringstream name;
  name << stem << std::hex << rd();
  return name.str();
}

// An executable shell script.
inline std::filesystem::path WriteScript(const std::filesystem::path& folder, const std::string& name,
                                         const std::string& body) {
  const std::filesystem::path path = folder / name;
  WriteFileBytes(path, "#!/bin/sh\n" + body);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                         std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                         std::filesystem::perms::others_exec);
  return path;
}

// True once `done` says so, looked at every 50 ms; false when `limitMs` passed first.
inline bool WaitUntil(const std::function<bool()>& done, DWORD limitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// True once the process is no longer running (gone, or a zombie nobody collected yet).
inline bool WaitUntilGone(DWORD pid, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (platform::sys::ReadProcess(pid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Starts a copy of sleep named `name` for 30 s as the "nobody" account (needs root), from a
// folder every user may enter. Returns once the process runs the copy, so that its name and
// owner show in /proc; nothing when that does not happen.
inline std::optional<platform::sys::ChildProcess> StartSleeperAsNobody(const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path folder = MakeTempDir("other-user");
  fs::permissions(folder, fs::perms::all);
  fs::copy_file("/bin/sleep", folder / name);
  fs::permissions(folder / name, fs::perms::all);
  auto child = platform::sys::ChildProcess::Start(
      {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", (folder / name).string(), "30"});
  if (!child) return std::nullopt;
  for (int i = 0; i < 500; ++i) {
    const auto entry = platform::sys::ReadProcess(child->Pid());
    if (entry && entry->exeName == name && entry->uid == 65534u) return std::move(*child);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  child->Kill();
  child->Wait(INFINITE);
  return std::nullopt;
}

}  // namespace testing_support
