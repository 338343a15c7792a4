#include "core/TextConvert.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextConvertTest, WideTextSurvivesTheWayThroughUtf8) {
  const wchar_t* wide = L"主程序 abc \U0001F600";
  const std::string utf8 = "主程序 abc \U0001F600";
  EXPECT_EQ(WideToAnsi(wide), utf8);
  EXPECT_EQ(WideToUtf8(wide), utf8);
  EXPECT_EQ(Utf8ToWide(utf8.c_str()), wide);
  EXPECT_EQ(WideToAnsi(nullptr), "");
  EXPECT_EQ(WideToUtf8(nullptr), "");
  EXPECT_EQ(Utf8ToWide(nullptr), L"");
  EXPECT_EQ(FromUtf8String(nullptr), "");
}

TEST(TextConvertTest, MultiByteBufferTakesWholeTextOrNothing) {
  struct Case {
    const char* name;
    const wchar_t* text;
    std::size_t size;
    bool fits;
    std::string want;
  };
  const Case kCases[] = {
      {"exact fit with the terminator", L"中a", 5, true, "中a"},
      {"one byte short", L"中a", 4, false, ""},
      {"end would fall inside a character", L"a中", 3, false, ""},
      {"empty text needs its terminator", L"", 1, true, ""},
      {"no room at all", L"", 0, false, "untouched"},
      {"null text", nullptr, 8, false, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    char buffer[16] = "untouched";
    char* result = WideToMultiByteBuffer(buffer, c.text, c.size);
    EXPECT_EQ(result, c.fits ? buffer : nullptr);
    EXPECT_EQ(std::string(buffer), c.want);
  }
  EXPECT_EQ(WideToMultiByteBuffer(nullptr, L"a", 8), nullptr);
}

TEST(TextConvertTest, Utf16LeBytes) {
  EXPECT_EQ(Utf8ToUtf16LeBytes("{中\U0001F600"), std::string("{\0\x2D\x4E\x3D\xD8\x00\xDE", 8));
  EXPECT_EQ(Utf16LeBytesToUtf8(std::string("{\0\x2D\x4E\x3D\xD8\x00\xDE", 8)), "{中\U0001F600");
  EXPECT_EQ(Utf16LeBytesToUtf8(std::string("a\0b", 3)), "a") << "a last odd byte is no character";
}

}  // namespace
