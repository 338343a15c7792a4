// What the simple-edit page's tests share: a save folder of named stand-in videos with
// distinct write times, and an xdg-open of ours first in PATH that writes down what it was
// asked to open.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/TestHome.h"

namespace librarytest {

// A file that only looks like a video by its name, `age` minutes old.
inline std::filesystem::path StandInVideo(const std::filesystem::path& folder, const std::string& name, int age = 0) {
  const std::filesystem::path path = folder / name;
  std::filesystem::create_directories(folder);
  testing_support::WriteFileBytes(path, std::string(1024, 'v'));
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(age));
  return path;
}

class StubOpener {
 public:
  StubOpener() {
    static const std::filesystem::path bin = [] {
      const std::filesystem::path folder = testing_support::MakeTempDir("stub-bin");
      setenv("PATH", (folder.string() + ":" + std::getenv("PATH")).c_str(), 1);
      return folder;
    }();
    m_record = bin / "opened.txt";
    testing_support::WriteFileBytes(bin / "xdg-open",
                                    "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done >> '" + m_record.string() + "'\n");
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    std::filesystem::remove(m_record);
  }
  // What was opened so far, one argument a line; waits a little for `want` to show.
  std::string Opened(const std::string& want = {}) const {
    for (int i = 0; i < 60; ++i) {
      const std::string now = Read();
      if (!want.empty() ? now == want : !now.empty()) return now;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return Read();
  }
  std::string Read() const {
    std::error_code error;
    return std::filesystem::exists(m_record, error) ? testing_support::ReadFileBytes(m_record) : std::string();
  }

 private:
  std::filesystem::path m_record;
};

}  // namespace librarytest
