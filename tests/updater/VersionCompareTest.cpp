#include <gtest/gtest.h>

#include <string>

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
      {"a build part on one side only says nothing", "3.2.6", "3.2.6.1", false, false, false},
      {"the shown version against the file's", "3.2.6", "V3.2.6.006", false, false, false},
      {"the file's against the shown version", "V3.2.6.006", "3.2.6", false, false, false},
      {"V and the next build", "3.2.6.006", "V3.2.6.007", false, true, true},
      {"V and a newer minor part without a build", "V3.2.6.006", "3.2.7", false, true, true},
      {"a missing minor part is 0", "3.2", "3.2.1", false, true, true},
      {"V and a suffix", "3.2.6_1", "V3.2.6.006_2", false, true, false},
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

// The order itself, both ways round: the sign of a against b and of b against a.
TEST(VersionCompareTest, OrderOfPairs) {
  struct Case {
    const char* a;
    const char* b;
    int order;  // -1: a is older, 0: the same, 1: a is newer
  };
  const Case kCases[] = {
      {"3.2.6", "V3.2.6.006", 0},       {"v3.2.6.006", "V3.2.6.006", 0}, {"3.2.6.006", "3.2.6.6", 0},
      {"V3.2.6.006", "3.2.6.007", -1},  {"3.2.5", "V3.2.6.001", -1},     {"V3.2.10", "3.2.9.999", 1},
      {"3.2.6.006_2", "3.2.6_1", 1},    {"3.2.6", "3.2.6_1", -1},        {"3.2.6.006.1", "3.2.6.006", 0},
      {"3.2.6.006.2", "3.2.6.006.1", 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.a) + " against " + c.b);
    const auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
    EXPECT_EQ(sign(CompareVersionTexts(c.a, c.b)), c.order);
    EXPECT_EQ(sign(CompareVersionTexts(c.b, c.a)), -c.order);
  }
}

}  // namespace
