#include "core/TextConvert.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/Utf.h"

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

// The file writer's conversion makes its room up front and fills it in place: every kind of
// sequence, bad ones among them, must give the same units as the character-wise conversion,
// and what the buffer held before must stay.
TEST(TextConvertTest, Utf16LeBytesAppendedInPlaceMatchTheCharacterWiseConversion) {
  struct Case {
    const char* name;
    std::string text;
  } const kCases[] = {
      {"empty", ""},
      {"ASCII", "{\n   \"Dur\" : 3000\n}\n"},
      {"Chinese", "第1段字幕 课程"},
      {"four-byte sequences only", "\U0001F600\U0001F601\U0010FFFF"},
      {"stray continuation bytes", "\x80\xBF\x80" "a"},
      {"cut sequence at the end", "ab\xE4\xB8"},
      {"overlong slash", "\xC0\xAF/"},
      {"encoded surrogate", "\xED\xA0\x80x"},
      {"bytes no sequence starts with", "\xF8\xFF\xFEz"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string want = "\xFF\xFE";
    for (char16_t unit : platform::Utf8ToUtf16(c.text)) {
      want.push_back(static_cast<char>(unit & 0xFF));
      want.push_back(static_cast<char>(unit >> 8));
    }
    std::string got = "\xFF\xFE";
    AppendUtf16LeBytes(got, c.text);
    EXPECT_EQ(got, want);
    EXPECT_EQ(Utf8ToUtf16LeBytes(c.text), want.substr(2));
  }
}

}  // namespace
