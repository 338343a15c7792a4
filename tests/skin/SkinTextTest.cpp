#include <gtest/gtest.h>

#include <array>
#include <climits>

#include "skin/SkinText.h"

namespace {

TEST(SkinText, ScansIntegerListsLikePercentI) {
  struct Case {
    const char* name;
    const char* text;
    int converted;
    std::array<int, 4> want;  // unconverted fields stay 7
  };
  const Case kCases[] = {
      {"four decimals", "1,2,3,4", 4, {1, 2, 3, 4}},
      {"signs", "-30,+5,20,20", 4, {-30, 5, 20, 20}},
      {"hexadecimal and octal", "0x10,010,0,0X1f", 4, {16, 8, 0, 31}},
      {"blank after a comma is skipped", "1, 2,3,4", 4, {1, 2, 3, 4}},
      {"blank before a comma stops", "1 ,2,3,4", 1, {1, 7, 7, 7}},
      {"letters stop", "1,2,x,4", 2, {1, 2, 7, 7}},
      {"short list", "5,6", 2, {5, 6, 7, 7}},
      {"nothing", "", 0, {7, 7, 7, 7}},
      {"0x without digits reads zero", "0x,1", 1, {0, 7, 7, 7}},
      {"saturates", "99999999999,-99999999999", 2, {INT_MAX, INT_MIN, 7, 7}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::array<int, 4> got{7, 7, 7, 7};
    EXPECT_EQ(skin::ScanIntList(c.text, got.data(), 4), c.converted);
    EXPECT_EQ(got, c.want);
  }
}

TEST(SkinText, ReadsLikeAtoi) {
  EXPECT_EQ(skin::ToInt("  42abc"), 42);
  EXPECT_EQ(skin::ToInt("-7"), -7);
  EXPECT_EQ(skin::ToInt("0x10"), 0);
  EXPECT_EQ(skin::ToInt("abc"), 0);
  EXPECT_EQ(skin::ToInt(""), 0);
}

TEST(SkinText, TrimsBlanks) {
  EXPECT_EQ(skin::TrimBlanks(" \t[x]\r\n"), "[x]");
}

}  // namespace
