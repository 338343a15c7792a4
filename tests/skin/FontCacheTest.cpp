#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/ui/testing/UiTestSupport.h"
#include "skin/FontCache.h"

namespace {

// A font maker that cannot make the faces it is told about, and notes what was asked.
struct FakeFonts {
  std::set<std::string> failing;
  std::vector<std::string> asked;
  CFontItem::Creator Creator() {
    return [this](const FontDesc& d) -> HFONT {
      asked.push_back(d.face);
      if (failing.count(d.face)) return nullptr;
      return CreateFont(d.height, 0, 0, 0, d.weight, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    };
  }
};

class FontCacheTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { platform::ui::testing::EnsureUiRuntime(); }
};

TEST_F(FontCacheTest, SharesOneFontPerDescription) {
  FontCache& cache = *GetFontCache();
  CFont* a = cache.GetFont(FontDesc("Arial", -12, 400));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(cache.GetFont(FontDesc("Arial", -12, 400)), a);
  EXPECT_NE(cache.GetFont(FontDesc("arial", -12, 400)), a);  // faces compare with their case
  EXPECT_NE(cache.GetFont(FontDesc("Arial", -12, 700)), a);
  EXPECT_NE(cache.GetFont(FontDesc("Arial", -12, 400, 0, 0, 0, 0, 0, 0, 134)), a);
  EXPECT_EQ(GetFontCache(), &cache);
}

TEST_F(FontCacheTest, FallsBackToOtherFaces) {
  struct Case {
    const char* name;
    std::string face;
    std::set<std::string> failing;
    bool made;
    std::vector<std::string> asked;
  };
  const Case kCases[] = {
      {"a face that works", "Arial", {}, true, {"Arial"}},
      {"unknown face falls back to SongTi", "Missing", {"Missing"}, true, {"Missing", "宋体"}},
      {"SongTi falls back to the system face", "宋体", {"宋体"}, true, {"宋体", "@System"}},
      {"nothing works", "宋体", {"宋体", "@System"}, false, {"宋体", "@System"}},
      {"no second try beyond SongTi", "Missing", {"Missing", "宋体"}, false, {"Missing", "宋体"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeFonts fonts;
    fonts.failing = c.failing;
    FontCache cache(fonts.Creator());
    EXPECT_EQ(cache.GetFont(FontDesc(c.face, -12)) != nullptr, c.made);
    EXPECT_EQ(fonts.asked, c.asked);
    EXPECT_EQ(cache.Size(), c.made ? 1u : 0u);
  }
}

TEST_F(FontCacheTest, DoesNotGrowForAFaceThatFails) {
  FakeFonts fonts;
  fonts.failing = {"Missing"};
  FontCache cache(fonts.Creator());
  CFont* first = cache.GetFont(FontDesc("Missing", -14));
  ASSERT_NE(first, nullptr);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(cache.GetFont(FontDesc("Missing", -14)), first);
  EXPECT_EQ(cache.Size(), 1u);
  EXPECT_EQ(fonts.asked.size(), 2u);  // made once, found afterwards
}

}  // namespace
