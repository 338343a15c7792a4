/*
 * Checks the lookup of values in os-release text against a fixed sample, and loosely what the
 * running Linux machine reports about itself.
 */
#include <gtest/gtest.h>

#include "platform/sys/SystemFacts.h"

using namespace platform::sys;

TEST(SystemFacts, OsReleaseValuesFollowShellQuoting) {
  const char* text =
      "NAME=\"Debian GNU/Linux\"\n"
      "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
      "ID=debian\n"
      "VERSION='12 (bookworm)'\n"
      "HOME_URL=\"https://example.org/\\\"x\\\"\"\n"
      "PRETTY_NAME_EXTRA=\"not this\"\n";
  struct Case {
    const char* key;
    const char* want;
  };
  // HOME_URL holds an escaped quote inside double quotes, which must come back as a plain one.
  // VERSION_ID is absent and gives an empty string, not the value of VERSION.
  const Case kCases[] = {
      {"PRETTY_NAME", "Debian GNU/Linux 12 (bookworm)"},
      {"ID", "debian"},
      {"VERSION", "12 (bookworm)"},
      {"HOME_URL", "https://example.org/\"x\""},
      {"VERSION_ID", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(OsReleaseValue(text, c.key), c.want);
  }
}

TEST(SystemFacts, DescribeThisComputer) {
  // Evaluated while compiling, so IsWindows10 has to stay constexpr.
  static_assert(!IsWindows10());
  EXPECT_TRUE(KernelDescription().starts_with("Linux ")) << KernelDescription();
  EXPECT_GE(CpuCount(), 1);
  EXPECT_FALSE(DistributionName().empty());
}
