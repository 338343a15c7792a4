#include <gtest/gtest.h>

#include "updater/VersionCompare.h"

namespace {

TEST(VersionCompareTest, DueAndMainNewer) {
  struct Case {
    const char* name;
    const char* installed;
    const char* newest;
    bool custom;
    bool due;
    bool mainNewer;
  };
  const Case kCases[] = {
      {"next build", "3.2.6.006", "3.2.6.007", false, true, true},
      {"numbers, not text", "3.2.9", "3.2.10", false, true, true},
      {"text order would say newer", "3.2.10", "3.2.9", false, false, false},
      {"leading zeros", "3.2.6.006", "3.2.6.6", false, false, false},
      {"missing part is 0", "3.2.6", "3.2.6.0", false, false, false},
      {"extra part", "3.2.6", "3.2.6.1", false, true, true},
      {"newer suffix is a patch", "3.2.6.006_1", "3.2.6.006_2", false, true, false},
      {"suffix 10 after 9", "3.2.6.006_9", "3.2.6.006_10", false, true, false},
      {"any suffix above none", "3.2.6.006", "3.2.6.006_1", false, true, false},
      {"empty suffix is below", "3.2.6.006_2", "3.2.6.006", false, false, false},
      {"same version", "3.2.6.006", "3.2.6.006", false, false, false},
      {"same version, custom server: patch", "3.2.6.006", "3.2.6.006", true, true, false},
      {"older version, custom server: never", "3.2.6.007", "3.2.6.006", true, false, false},
      {"older suffix, custom server: never", "3.2.6.006_2", "3.2.6.006_1", true, false, false},
      {"newer from custom server", "3.2.6.006", "3.2.7", true, true, true},
      {"case of a suffix", "3.2.6_RC", "3.2.6_rc", false, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const UpdateDue due = CompareVersions(c.installed, c.newest, c.custom);
    EXPECT_EQ(due.due, c.due);
    EXPECT_EQ(due.mainNewer, c.mainNewer);
  }
}

}  // namespace
