// The library's small texts: durations, sizes in two styles, file dates and parent folders.
#include "library/MediaTexts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>

#include "tests/support/TestHome.h"

namespace {

namespace fs = std::filesystem;
using testing_support::MakeTempDir;
using testing_support::WriteFileBytes;

TEST(MediaTextsTest, DurationsKeepTwoDigitsBelowAHundredHours) {
  struct Case {
    const char* name;
    long seconds;
    const char* want;
  };
  const Case kCases[] = {
      {"zero", 0, "00:00:00"},
      {"minute and a second", 61, "00:01:01"},
      {"last two-digit hour", 99 * 3600 + 59 * 60 + 59, "99:59:59"},
      {"a hundred hours", 100 * 3600, "100:00:00"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatDuration(c.seconds), c.want);
  }
}

TEST(MediaTextsTest, SizesDropTrailingZerosOfTheirDecimals) {
  struct Case {
    const char* name;
    uint64_t size;
    const char* want;
  };
  const Case kCases[] = {
      {"bytes", 1023, "1023 B"},
      {"one KB", 1024, "1 KB"},
      {"one and a half KB", 1536, "1.5 KB"},
      {"two KB", 2048, "2 KB"},
      {"two decimals", 1024 + 10, "1.01 KB"},
      {"one MB", 1048576, "1 MB"},
      {"one GB", 1073741824, "1 GB"},
      {"beyond 4 GB", 5ull * 1073741824 + 1073741824 / 4, "5.25 GB"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatFileSize(c.size), c.want);
  }
}

TEST(MediaTextsTest, ShortSizesUseOneLetterUnits) {
  struct Case {
    const char* name;
    int64_t size;
    const char* want;
  };
  const Case kCases[] = {
      {"bytes", 512, "512B"},
      {"one and a half K", 1536, "1.5K"},
      {"two K", 2048, "2K"},
      {"one and a half G", 1610612736, "1.5G"},
      {"beyond 4 GB stays in G", 6442450944, "6G"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatFileSizeShort(c.size), c.want);
  }
}

TEST(MediaTextsTest, FileFactsOfPresentAndMissingFiles) {
  const fs::path folder = MakeTempDir("texts");
  const fs::path file = folder / "课堂.mp4";
  WriteFileBytes(file, std::string(1500, 'x'));
  EXPECT_EQ(GetFileSize64(file.string()), 1500);
  EXPECT_EQ(GetFileSize64((folder / "gone.mp4").string()), 0);
  EXPECT_EQ(GetFileSize64(""), 0);

  const std::string time = GetFileTimeText(file.string());
  EXPECT_TRUE(std::regex_match(time, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})"))) << time;
  EXPECT_EQ(GetFileDateText(file.string()), time.substr(0, 10));
  EXPECT_EQ(GetFileTimeText((folder / "gone.mp4").string()), "");
  EXPECT_EQ(GetFileDateText(""), "");

  // Milliseconds count: a file written a little later has a larger text.
  const fs::path later = folder / "later.mp4";
  WriteFileBytes(later, "x");
  fs::last_write_time(later, fs::last_write_time(file) + std::chrono::milliseconds(5));
  EXPECT_LT(GetFileTimeText(file.string()), GetFileTimeText(later.string()));
}

TEST(MediaTextsTest, ParentFolderDropsTheLastComponent) {
  struct Case {
    const char* name;
    const char* path;
    const char* want;
  };
  const Case kCases[] = {
      {"file", "/home/t/Video/a.mp4", "/home/t/Video"},
      {"folder with slash", "/home/t/Video/", "/home/t"},
      {"top folder", "/a", "/"},
      {"root", "/", "/"},
      {"relative", "a/b.mp4", "a"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetParentFolder(c.path), c.want);
  }
}

}  // namespace
