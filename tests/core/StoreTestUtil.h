// Helpers shared by the tests of the process lock and the configuration store.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/db/SqliteDb.h"
#include "platform/sys/ChildProcess.h"
#include "tests/support/TestHome.h"

namespace testing_support {

// Starts the test helper program with its arguments, output and input piped.
inline Result<platform::sys::ChildProcess> StartStoreChild(std::vector<std::string> args) {
  args.insert(args.begin(), (BinDir() / "store_child").string());
  platform::sys::StartOptions options;
  options.output = platform::sys::ChildOutput::Pipe;
  options.input = platform::sys::ChildInput::Pipe;
  return platform::sys::ChildProcess::Start(args, options);
}

// Reads the child's output until it holds `line` followed by a line feed; false when the
// child ends or stays silent for ten seconds first.
inline bool WaitForLine(platform::sys::ChildProcess& child, const std::string& line) {
  std::string output;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (output.find(line + "\n") == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (child.ReadOutput(output, 100) == platform::sys::ChildProcess::ReadStatus::Closed) {
      return output.find(line + "\n") != std::string::npos;
    }
  }
  return true;
}

// A connection of the test's own to a database file, to look at it as it is on disk and to
// lay out older forms of it.
class RawDb {
 public:
  explicit RawDb(const std::filesystem::path& path) { sqlite3_open(path.c_str(), &m_db); }
  ~RawDb() { sqlite3_close(m_db); }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  bool Exec(const std::string& sql) { return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }

  // Every row, each cell as text ("<null>" for NULL).
  std::vector<std::vector<std::string>> Rows(const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) return rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        const auto* text = sqlite3_column_text(statement, i);
        row.push_back(text ? std::string(reinterpret_cast<const char*>(text),
                                         static_cast<std::size_t>(sqlite3_column_bytes(statement, i)))
                           : "<null>");
      }
      rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    return rows;
  }

  // The first cell of the first row as a number; -1 without rows.
  long long Int(const std::string& sql) {
    const auto rows = Rows(sql);
    return rows.empty() || rows[0].empty() ? -1 : std::stoll(rows[0][0]);
  }

  // Changes whenever another connection commits a write.
  long long DataVersion() { return Int("PRAGMA data_version"); }

 private:
  sqlite3* m_db = nullptr;
};

// Each test starts with a new, empty config.db in the test HOME and the store open on it.
class FreshStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_db.Close());
    std::filesystem::remove(GetConfigDbPath());
    ASSERT_TRUE(m_db.Open());
  }
  void TearDown() override { m_db.Close(); }

  CSqliteDb& m_db = GetSqliteDb();
};

}  // namespace testing_support
