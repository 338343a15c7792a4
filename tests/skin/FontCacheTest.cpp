#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/ui/gdi/FontFamilies.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/FontCache.h"
#include "tests/skin/MemoryCanvas.h"
#include "tests/support/TestHome.h"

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

// The pixels of a line of mixed text drawn in a font, saved as a picture when named.
std::vector<COLORREF> Rendered(CFont* font, const std::string& picture = {}) {
  constexpr int kWidth = 260, kHeight = 40;
  testing_support::MemoryCanvas canvas(kWidth, kHeight, RGB(255, 255, 255));
  canvas.Dc().SelectObject(font);
  canvas.Dc().SetTextColor(RGB(0, 0, 0));
  CRect rect(0, 0, kWidth, kHeight);
  canvas.Dc().DrawText("录制微课 Record", &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (!picture.empty()) canvas.Save(testing_support::TestOutputDir("skin") / (picture + ".png"));
  std::vector<COLORREF> pixels;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) pixels.push_back(canvas.At(x, y));
  }
  return pixels;
}

// The skin's Windows faces draw in the CJK faces Debian ships: user-interface text sans, a
// face asked for its brush serif; the English skin's Arial in its metric twin.
TEST_F(FontCacheTest, WindowsFacesDrawInTheInstalledFacesOfTheTable) {
  for (const char* family : {"Noto Sans CJK SC", "Noto Serif CJK SC", "Liberation Sans"}) {
    ASSERT_TRUE(IsFontFamilyInstalled(family)) << family << ": scripts/install-deps installs it";
  }
  EXPECT_TRUE(MissingUiFaceFamilies().empty());
  struct Case {
    const char* face;
    const char* drawnIn;
    const char* picture;
  };
  const Case kCases[] = {
      {"微软雅黑", "Noto Sans CJK SC", "face_yahei"},  {"宋体", "Noto Sans CJK SC", "face_songti"},
      {"", "Noto Sans CJK SC", nullptr},            {"SimSun", "Noto Sans CJK SC", nullptr},
      {"楷体", "Noto Serif CJK SC", "face_kaiti"},     {"Arial", "Liberation Sans", "face_arial"},
  };
  FontCache& cache = *GetFontCache();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.face);
    CFont* font = cache.GetFont(FontDesc(c.face, -16, FW_NORMAL));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(GetResolvedFontFamily(static_cast<HFONT>(font->GetSafeHandle())), c.drawnIn);
    if (c.picture) Rendered(font, c.picture);
  }
  // The interface's Song face draws as 微软雅黑 does, to the pixel, and not as the brush face.
  EXPECT_EQ(Rendered(cache.GetFont(FontDesc("宋体", -16))), Rendered(cache.GetFont(FontDesc("微软雅黑", -16))));
  EXPECT_NE(Rendered(cache.GetFont(FontDesc("宋体", -16))), Rendered(cache.GetFont(FontDesc("楷体", -16))))
      << "the interface's face is not the serif one";
  EXPECT_EQ(MapUiFace("Some Installed Face"), "Some Installed Face");
  EXPECT_EQ(MapUiFace("microsoft yahei"), MapUiFace("微软雅黑")) << "Windows compares faces without case";
}

}  // namespace
