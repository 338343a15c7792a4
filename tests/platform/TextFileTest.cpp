#include <gtest/gtest.h>

#include "platform/sys/TextFile.h"
#include "tests/support/TestHome.h"

using platform::sys::ReadWholeFile;

// A read that fails after the open (a folder here; a /proc entry of a process that ends
// meanwhile in real use) must end the text, never throw out of a process listing.
TEST(TextFile, ReadFailuresGiveWhatWasReadWithoutThrowing) {
  const auto dir = testing_support::MakeTempDir("text");
  testing_support::WriteFileBytes(dir / "a.txt", std::string("line 1\nline 2\0tail", 18));
  struct Case {
    const char* name;
    std::filesystem::path path;
    std::string want;
  };
  const Case kCases[] = {
      {"whole file with a NUL", dir / "a.txt", std::string("line 1\nline 2\0tail", 18)},
      {"folder", dir, ""},
      {"missing", dir / "missing", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string text;
    EXPECT_NO_THROW(text = ReadWholeFile(c.path));
    EXPECT_EQ(text, c.want);
  }
  EXPECT_FALSE(ReadWholeFile("/proc/self/status").empty());
}
