/*
 * Checks the conversions between UTF-8, UTF-16 and wide strings, with valid text in both
 * directions and with malformed text, and the cutting of UTF-8 to a byte limit.
 */
#include <gtest/gtest.h>

#include "platform/base/Utf.h"

using namespace platform;

TEST(Utf, RoundTripsThroughUtf16AndWide) {
  struct Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
  };
  // A character beyond the BMP takes four bytes in UTF-8 and a surrogate pair in UTF-16. The NUL
  // case passes its length, because a bare literal would end at the NUL.
  const Case kCases[] = {
      {"empty", "", u""},
      {"ascii", "VelmarWeiKe", u"VelmarWeiKe"},
      {"chinese", "主程序  ：初始化皮肤", u"主程序  ：初始化皮肤"},
      {"beyond BMP", "\xF0\x9F\x8E\x93 \xF0\xA0\x80\x80", u"\U0001F393 \U00020000"},
      {"embedded NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
    EXPECT_EQ(WideToUtf8(Utf8ToWide(c.utf8)), c.utf8);
  }
}

TEST(Utf, MalformedInputBecomesReplacementCharacters) {
  struct Case {
    const char* name;
    std::string utf8;
    std::u16string want;
  };
  // Each undecodable byte gives one U+FFFD: the cut-off E4 B8 gives two, not one for the sequence.
  const Case kCases[] = {
      {"lone continuation", "a\x80z", u"a\uFFFDz"},
      {"truncated sequence at end", "a\xE4\xB8", u"a\uFFFD\uFFFD"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.want);
  }
  // A high surrogate without its partner becomes U+FFFD, which is EF BF BD in UTF-8.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Utf, PrefixNeverSplitsACharacter) {
  const std::string text = "ab中文";  // 2 + 3 + 3 bytes
  struct Case {
    std::size_t max;
    std::string want;
  };
  // The first Chinese character fills bytes 2 to 4, so a limit of 4 falls back to "ab" and 5 takes
  // it in.
  const Case kCases[] = {{0, ""}, {2, "ab"}, {3, "ab"}, {4, "ab"}, {5, "ab中"}, {7, "ab中"}, {8, text}, {100, text}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.max);
    EXPECT_EQ(Utf8Prefix(text, c.max), c.want);
  }
}
