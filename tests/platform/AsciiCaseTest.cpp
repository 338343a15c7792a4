#include "platform/base/AsciiCase.h"

#include <gtest/gtest.h>

namespace {

TEST(AsciiCase, FoldsAsciiLettersOnly) {
  EXPECT_EQ(AsciiLower("Obs32.EXE"), "obs32.exe");
  // UTF-8 bytes and the characters around the letters stay as they are.
  EXPECT_EQ(AsciiLower("\xC3\x84Z@[`{"), "\xC3\x84z@[`{");
}

TEST(AsciiCase, ComparesAndFinds) {
  struct Case {
    const char* name;
    std::string_view text, what;
    bool equal;
    std::size_t found;
  };
  constexpr std::size_t npos = std::string_view::npos;
  const Case kCases[] = {
      {"same letters", "WindowSkin", "windowskin", true, 0},
      {"longer", "Skin", "Skins", false, npos},
      {"inside", "Label|PushDown", "pushdown", false, 6},
      {"not ASCII", "\xC3\x84", "\xC3\xA4", false, npos},
      {"empty word", "text", "", false, 0},
      {"both empty", "", "", true, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EqualsIgnoringAsciiCase(c.text, c.what), c.equal);
    EXPECT_EQ(FindIgnoringAsciiCase(c.text, c.what), c.found);
    EXPECT_EQ(ContainsIgnoringAsciiCase(c.text, c.what), c.found != npos);
  }
}

}  // namespace
