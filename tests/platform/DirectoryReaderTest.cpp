// Reading a folder entry by entry: kinds, hidden names, sizes, times, links, and the codes of
// folders that cannot be read.
#include "platform/sys/DirectoryReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>

#include "platform/base/WinTypes.h"
#include "tests/support/TestHome.h"

namespace {

namespace fs = std::filesystem;
using platform::sys::DirectoryEntry;
using platform::sys::DirectoryReader;
using platform::sys::EntryKind;
using testing_support::MakeTempDir;
using testing_support::WriteFileBytes;

std::map<std::string, DirectoryEntry> ReadAll(const fs::path& folder) {
  auto reader = DirectoryReader::Open(folder);
  EXPECT_TRUE(reader.has_value());
  std::map<std::string, DirectoryEntry> entries;
  DirectoryEntry entry;
  while (reader && reader->Next(entry)) entries[entry.name] = entry;
  return entries;
}

TEST(DirectoryReaderTest, EntriesCarryKindHiddenSizeAndTimes) {
  const fs::path folder = MakeTempDir("reader");
  WriteFileBytes(folder / "课件.mp4", std::string(1234, 'x'));
  WriteFileBytes(folder / ".secret", "s");
  fs::create_directory(folder / "sub");
  fs::create_directory_symlink(folder, folder / "loop");
  fs::create_symlink(folder / "课件.mp4", folder / "alias.mp4");
  fs::create_symlink(folder / "nowhere", folder / "dangling");
  const auto written = std::chrono::file_clock::to_sys(fs::last_write_time(folder / "课件.mp4"));

  const auto entries = ReadAll(folder);
  ASSERT_EQ(entries.size(), 5u);  // ".", ".." and the dangling link are left out
  const DirectoryEntry& file = entries.at("课件.mp4");
  EXPECT_EQ(file.kind, EntryKind::File);
  EXPECT_EQ(file.size, 1234u);
  EXPECT_FALSE(file.hidden);
  EXPECT_FALSE(file.isLink);
  EXPECT_LT(std::chrono::abs(file.lastWrite - written), std::chrono::milliseconds(1));
  // Birth time where the file system keeps one; never after the last write.
  EXPECT_LE(file.created, file.lastWrite + std::chrono::milliseconds(1));
  EXPECT_TRUE(entries.at(".secret").hidden);
  EXPECT_EQ(entries.at("sub").kind, EntryKind::Folder);
  EXPECT_EQ(entries.at("sub").size, 0u);
  EXPECT_EQ(entries.at("loop").kind, EntryKind::Folder);
  EXPECT_TRUE(entries.at("loop").isLink);
  EXPECT_EQ(entries.at("alias.mp4").size, 1234u);
  EXPECT_TRUE(entries.at("alias.mp4").isLink);
}

TEST(DirectoryReaderTest, UnreadableFoldersGiveTheirCodes) {
  const fs::path folder = MakeTempDir("reader-codes");
  WriteFileBytes(folder / "file", "f");
  struct Case {
    const char* name;
    fs::path path;
    int code;
  };
  const Case kCases[] = {
      {"missing", folder / "missing", static_cast<int>(ERROR_PATH_NOT_FOUND)},
      {"a file", folder / "file", 267},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto reader = DirectoryReader::Open(c.path);
    ASSERT_FALSE(reader.has_value());
    EXPECT_EQ(reader.error().code, c.code);
  }
}

}  // namespace
