// Helpers of the application tests: the program's daily log as text.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/db/ConfigKeys.h"
#include "core/db/SqliteDb.h"
#include "core/TextConvert.h"
#include "tests/support/TestHome.h"

namespace testing_support {

// The program refuses a start within seconds of its last clean exit, and the runs of one test
// process share its data folder: a run that follows another one in the same process forgets
// that exit, so that its start is like any other. A first run finds no store and changes nothing.
inline void ForgetEarlierExit() {
  if (!std::filesystem::exists(GetConfigDbPath()) || !GetSqliteDb().Open()) return;
  SetLastExitTime("");
  GetSqliteDb().Close();
}

// Every line of the logs in "<folder>/log" (all days, in name order), without their line ends.
inline std::vector<std::string> ReadLogLines(const std::filesystem::path& dataFolder) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dataFolder / "log", ec), end; !ec && it != end; it.increment(ec)) {
    files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  std::vector<std::string> lines;
  for (const auto& file : files) {
    const std::string bytes = ReadFileBytes(file);
    if (bytes.size() < 2) continue;
    const std::string all = Utf16LeBytesToUtf8(std::string_view(bytes).substr(2));
    std::size_t start = 0;
    while (start < all.size()) {
      std::size_t end = all.find("\r\n", start);
      if (end == std::string::npos) end = all.size();
      lines.push_back(all.substr(start, end - start));
      start = end + 2;
    }
  }
  return lines;
}

// True when each of `wanted` is contained in a line of `lines`, in this order.
inline bool ContainsInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted,
                            std::string* missing = nullptr) {
  std::size_t next = 0;
  for (const std::string& want : wanted) {
    while (next < lines.size() && lines[next].find(want) == std::string::npos) ++next;
    if (next == lines.size()) {
      if (missing) *missing = want;
      return false;
    }
    ++next;
  }
  return true;
}

}  // namespace testing_support
